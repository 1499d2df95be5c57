// Helpers the control-flow statements share: walking the statement list,
// the words of a stored statement text, the call level the variable store
// sees, and the guard of a nested run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/installer.h"
#include "statements/control_flow.h"

namespace qm::control_flow {

// Where the loop stands when a jump finds no target: the last statement of
// the list, so the run in progress ends after it.
std::size_t LastStatement(const StatementList& list);

// The first index after from (or from itself when inclusive) whose record
// satisfies match; nullopt when there is none.
std::optional<std::size_t> FindForward(const StatementList& list, std::size_t from,
                                       const std::function<bool(const ScriptLine&)>& match);

// A stored statement text without its InCase selector prefix ("=3:") and
// the blanks after it.
std::string_view WithoutSelector(std::string_view text);
// The text after a statement's keyword and the blanks after it.
std::string_view AfterKeyword(std::string_view text);
std::string_view FirstWordOf(std::string_view text);

// Reports code on the current line.
void Report(Installer& installer, int code);

// The variable store's call level follows the procedure calls and the
// executed scripts in progress.
void SyncCallLevel(Installer& installer);

// Drops the While entries of loops that were left by a return from the
// procedure calls above depth.
void DropLoopsAboveDepth(Installer& installer, std::size_t depth);

// Drops the procedure calls a nested run left active above depth, as if
// they had returned, without moving the current statement.
void EndCallsOfNestedRun(Installer& installer, std::size_t depth);

// A nested run in progress: raises HotKeyDepth (unless the caller did) and
// saves the settings of this level when made; restores them and lowers
// HotKeyDepth again when it ends, also when the run ends by RunEnd. The run
// returns only from the calls above callFloor.
class NestedRun {
 public:
  NestedRun(Installer& installer, bool raiseDepth, std::size_t callFloor);
  ~NestedRun();
  NestedRun(const NestedRun&) = delete;
  NestedRun& operator=(const NestedRun&) = delete;

 private:
  Installer& installer_;
  bool raiseDepth_;
  // The interpreter settings and built-in values of this level.
  bool positionWordsEnabled_;
  std::string installationDirectory_;
  char installationDrive_;
  std::int32_t additionalSpaceRequired_;
  char bootDrive_;
  // The If results of the caller: the nested run's Ifs have depths of their own.
  std::array<std::uint8_t, 256> ifResults_;
  std::size_t callFloor_;
  std::size_t whileDepth_;
  std::vector<std::function<void()>> restores_;
};

// Whether another nested run may start; reports the refusal when not.
bool MayStartNestedRun(Installer& installer);

// Runs the statements of the current list from first on through the
// interpreter until the list ends, the current statement becomes none or
// stop answers true after a statement.
void RunStatementsFrom(Installer& installer, std::size_t first, const std::function<bool()>& stop);

}  // namespace qm::control_flow
