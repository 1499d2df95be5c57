// The statement keywords of the script language, by opcode, with the block
// code that pairs block openers with their closers, and the subsystem that
// executes each statement.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "script/opcodes.h"

namespace qm {

inline constexpr int kKeywordCount = 214;

// Which subsystem executes a statement; the interpreter dispatches by it.
enum class StatementOwner : std::uint8_t {
  kControlFlow,          // If, While, procedures, InCase, labels, scripts
  kTextAndCounters,      // text lines, Beep, Delay, counters, built-in value assignments
  kSettings,             // Set... statements
  kErrorReporting,       // ForceError
  kLanguageModule,       // Speak
  kVariableStore,        // DefineVariables, [WorkingDirectory], user assignments
  kMachineSurvey,        // DefineDrive
  kBootFiles,            // Modify... blocks
  kTextFileQuestions,    // ExamineTextFile, ForgetTextFile
  kLibraryAccess,        // SetCurrentMediaTo
  kFileQueue,            // Que... and UnQue...
  kCopyEngine,           // copy window, replacement inquiry
  kMediaPrompts,         // InstallSeries, VerifyCorrectMedia
  kInstallationTarget,   // drive and directory choice
  kFileStatements,       // file and directory statements
  kLogFile,              // Logging
  kPlainCopy,            // CopyFiles, CopyTree
  kScreen,               // ClearScreen
  kMenus,                // GetMenuChoice
  kDialogs,              // Dialog
  kPrompts,              // PopUp, TextBox, GoToXY, PressAnyKey, SetOneMoment
  kPrograms,             // DOSCommand, Run, Reboot ...
  kNotAvailable,         // reports error 134 at run time
  kCompileMarker,        // DelayScreenDraw, TestMode: read by the compiler only
  kNoAction,             // accepted and ignored (block closers among them)
};

struct KeywordEntry {
  char blockCode;  // ' ' simple; 'A'..'U' opens a block; 'a'..'u' closes it
  std::string_view keyword;
  StatementOwner owner;
};

// Entry n is the keyword of opcode n.
const std::array<KeywordEntry, kKeywordCount>& KeywordTable();

// The opcode whose keyword equals word without regard to case, searched from
// opcode 0 upwards; -1 when there is none.
int FindKeyword(std::string_view word);

// The keyword text of an opcode; empty for the special opcodes.
std::string_view KeywordText(int opcode);

// The block code of an opcode; ' ' for the special opcodes.
char BlockCodeOf(int opcode);

// The owner of an opcode: user assignments belong to the variable store,
// the other special opcodes have no action.
StatementOwner OwnerOf(int opcode);

// True when the opcode's keyword is exactly keyword (case-sensitive); false
// for the special opcodes. Statement handlers use it to tell variants apart.
bool StatementIs(int opcode, std::string_view keyword);

}  // namespace qm
