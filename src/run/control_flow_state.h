// The state of the control-flow statements for a whole run: the If results,
// the procedure call stack with the If results and selectors saved per call,
// the While stack, the scripts that LoadScript added, and what a nested run
// (ExecuteScript, a bound key's procedure) saves and restores. The installer
// holds one; nothing here is reset between scripts.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/script_line.h"

namespace qm {

// At most this many procedure calls are active at once (the 51st is error 45).
inline constexpr std::size_t kCallStackLimit = 50;
// At most this many While loops are active at once.
inline constexpr std::size_t kWhileStackLimit = 49;
// At most this many nested runs are in progress at once (level save area
// records 1 to 9).
inline constexpr int kNestedRunLimit = 9;

// One active procedure call.
struct CallFrame {
  StatementList* list = nullptr;       // the list the call was made in
  std::size_t returnStatement = 0;     // the Do statement (or the statement a bound key interrupted)
  std::bitset<256> ifResults;          // the If results when the call was made
  std::bitset<256> selectors;          // the SelectorTable when the call was made
};

// One active While loop.
struct WhileEntry {
  StatementList* list = nullptr;
  std::size_t statement = 0;           // the While statement
  std::size_t endStatement = 0;        // its EndWhile
  std::string condition;               // unexpanded: each evaluation sees the current values
  std::size_t callDepth = 0;           // the call depth the loop runs at
};

// A ScriptTable entry after entry 0 (the main script, held by the sources).
struct LoadedScript {
  std::string name;                    // file name with extension, as LoadScript found it
  StatementList statements;
};

// Saves one subsystem's settings when a nested run starts and returns what
// puts them back when it ends.
using NestedRunSaver = std::function<std::function<void()>()>;

struct ControlFlowState {
  std::array<std::uint8_t, 256> ifResults{};   // by If depth: 1 true or being evaluated, 0 false
  std::vector<CallFrame> calls;                // the call stack; its size is the call depth
  bool callInProgress = false;                 // set by every call, cleared by every return
  // The calls below this depth belong to the run that started the nested
  // run in progress: its EndProcedure and Exit cannot return from them.
  std::size_t callFloor = 0;
  std::vector<WhileEntry> whileStack;          // the top is the innermost active loop
  // ScriptTable entries 1 onward, in the order they were added.
  std::vector<std::unique_ptr<LoadedScript>> scripts;
  // Entries removed by UnLoadScript while a nested run may still stand in
  // them; freed when no nested run is in progress.
  std::vector<std::unique_ptr<LoadedScript>> retiredScripts;
  int executedScripts = 0;                     // ExecuteScript runs in progress
  // Counts the runs ended by EndCurrentRun, so that a handler whose report
  // abandoned a nested run leaves the current statement where it was put.
  std::uint32_t endedRuns = 0;
  // The settings of the other subsystems that a nested run saves and
  // restores (display, prompts, installation target ...); each registers its own.
  std::vector<NestedRunSaver> nestedRunSavers;
};

}  // namespace qm
