/*
 * Binds opcode numbers to handlers declared in other statement headers, and gives text expansion
 * its arithmetic. RegisterValueStatements just fills the table it is given, while
 * ConnectArithmetic stores a callback in installer.values that leads back to the same installer.
 * The two touch different objects, so neither depends on the other having run.
 */
#include "statements/value_statements.h"

#include "run/arithmetic.h"
#include "statements/beep_delay.h"
#include "statements/builtin_assignments.h"
#include "statements/counters.h"
#include "script/statement_table.h"
#include "statements/text_line_statements.h"
#include "run/installer.h"

namespace qm {
namespace {

namespace opcode {
// These numbers select the table's entries, so they must match the opcodes that the script's
// statements carry. They are not consecutive: a number missing here is simply not registered by
// this code.
constexpr int kCentreLine = 1;
constexpr int kLeftLine = 3;
constexpr int kRightLine = 4;
constexpr int kCursorLine = 5;
constexpr int kBeep = 9;
constexpr int kDecrementNumber = 22;
constexpr int kDecrementString = 23;
constexpr int kDecryptString = 24;
constexpr int kDelay = 27;
constexpr int kEncryptString = 42;
constexpr int kIncrementNumber = 87;
constexpr int kIncrementString = 88;
constexpr int kAdditionalSpaceRequired = 195;
constexpr int kBootDrive = 196;
// The command line slots take ten opcodes in a row, 197 to 206. Just the two ends are named, so
// the numbers between them must stay free for the slots.
constexpr int kCommandLine0 = 197;
constexpr int kCommandLine9 = 206;
constexpr int kInstallationDirectory = 207;
constexpr int kExitCode = 208;
constexpr int kInstallFromDirectory = 209;
constexpr int kInstallFromDrive = 210;
constexpr int kWindowsDirectory = 212;
}  // namespace opcode

}  // namespace

void RegisterValueStatements(StatementTable& table) {
  table.Register(opcode::kCentreLine, CentreLineStatement);
  table.Register(opcode::kLeftLine, LeftLineStatement);
  table.Register(opcode::kRightLine, RightLineStatement);
  table.Register(opcode::kCursorLine, CursorLineStatement);
  table.Register(opcode::kBeep, BeepStatement);
  table.Register(opcode::kDelay, DelayStatement);
  table.Register(opcode::kIncrementNumber, IncrementNumberStatement);
  table.Register(opcode::kDecrementNumber, DecrementNumberStatement);
  table.Register(opcode::kIncrementString, IncrementStringStatement);
  table.Register(opcode::kDecrementString, DecrementStringStatement);
  table.Register(opcode::kEncryptString, EncryptStringStatement);
  table.Register(opcode::kDecryptString, DecryptStringStatement);
  table.Register(opcode::kAdditionalSpaceRequired, AdditionalSpaceRequiredStatement);
  table.Register(opcode::kBootDrive, BootDriveStatement);
  // Both ends are included. The ten slots share one handler, which therefore has to work out for
  // itself which slot is meant.
  for (int slot = opcode::kCommandLine0; slot <= opcode::kCommandLine9; ++slot) table.Register(slot, CommandLineSlotStatement);
  table.Register(opcode::kInstallationDirectory, InstallationDirectoryStatement);
  table.Register(opcode::kExitCode, ExitCodeStatement);
  table.Register(opcode::kInstallFromDirectory, InstallFromDirectoryStatement);
  table.Register(opcode::kInstallFromDrive, InstallFromDriveStatement);
  table.Register(opcode::kWindowsDirectory, WindowsDirectoryStatement);
}

void ConnectArithmetic(Installer& installer) {
  // The callback holds a reference to the installer, not a copy, so the installer must stay at its
  // address and outlive any use of the callback. The text goes in by reference, so the evaluator
  // can change it in place.
  installer.values.evaluateArithmetic = [&installer](std::string& text) { return EvaluateArithmetic(installer, text); };
}

}  // namespace qm
