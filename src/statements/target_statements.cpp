/*
 * Reads the arguments of the statements that ask for an installation drive or directory and passes
 * them to the question code; a third statement switches the directory inquiry on or off. Both
 * questions take one path: parse, then either report an error and stop, or build the context and
 * the questions and ask. Option words act on the installer's drive options during parsing, so
 * their effect stays even when a later word is in error.
 */
#include "statements/target_statements.h"

#include <optional>
#include <string>

#include "base/ascii_text.h"
#include "base/scoped_flag.h"
#include "install/target_choice.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "script/argument_forms.h"

namespace qm {
namespace {

constexpr int kMaxArguments = 4;
// A proposed directory of 79 characters is accepted, one of 80 is an error.
constexpr std::size_t kProposalLimit = 79;
constexpr int kMissingSwitch = 163;
constexpr int kBadSwitch = 116;

struct TargetArguments {
  std::int64_t required = 0;
  int column = kCentred;
  // Has no default of its own: ReadArguments sets it from the caller's default row before it reads
  // a word.
  int row;
  std::string proposal;
  int error = 0;
};

// An empty word does not count as a number, which keeps it away from std::stoll, as that throws on
// empty text.
bool AllDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Up to four words: a number is the required space, "@xy(c,r)" the
// position, an option word its bit; for the directory question any other
// word is the proposed directory.
TargetArguments ReadArguments(Installer& installer, int defaultRow, bool directory) {
  TargetArguments arguments;
  arguments.row = defaultRow;
  const InterpreterState& state = installer.interpreterState;
  // Reading stops at the first missing word; the order of the words is free, as each is recognised
  // by its form.
  for (int n = 1; n <= kMaxArguments && state.HasArgument(n); ++n) {
    const std::string_view word = state.ArgumentWord(n);
    if (AllDigits(word)) {
      // Cutting the word to 18 digits keeps std::stoll within 64 bits, and the cap then fits the
      // result into 31 bits: 3000000000 becomes 2147483647.
      arguments.required = std::min<std::int64_t>(std::stoll(std::string(word.substr(0, 18))), 0x7FFFFFFF);
    } else if (StartsWithNoCase(word, "@xy(")) {
      const PositionResult position = ParsePosition(word, false);
      // Positions count from 1 on the 80 x 25 screen: column 80 with row 25 is accepted, column 0
      // is an error.
      if (position.errorCode != 0 || position.x < 1 || position.x > 80 || position.y < 1 || position.y > 25) {
        arguments.error = target_error::kBadPosition;
        return arguments;
      }
      arguments.column = position.x;
      arguments.row = position.y;
    } else if (ApplyDriveOption(installer.install.driveOptions, word)) {
    } else if (directory) {
      if (word.size() > kProposalLimit) {
        arguments.error = target_error::kProposalTooLong;
        return arguments;
      }
      // A later proposal replaces an earlier one, so the last counts. In the drive question such
      // words are passed over without an error.
      arguments.proposal = std::string(word);
    }
  }
  return arguments;
}

}  // namespace

void DetermineInstallationDriveStatement(Installer& installer) {
  const TargetArguments arguments = ReadArguments(installer, 3, false);
  if (arguments.error != 0) {
    installer.reporter.ReportError(arguments.error, installer.ReportLine());
    return;
  }
  InstallContext context = MakeInstallContext(installer);
  TargetQuestions questions = MakeTargetQuestions(installer, context);
  // The object lives to the end of the function, so its flag spans the whole question.
  ScopedFlag running(installer.systemValues.runState.copyRuns.determineDriveInProgress);
  AskInstallationDrive(questions, arguments.required, arguments.column, arguments.row);
}

void DetermineInstallationDirectoryStatement(Installer& installer) {
  const TargetArguments arguments = ReadArguments(installer, 8, true);
  if (arguments.error != 0) {
    installer.reporter.ReportError(arguments.error, installer.ReportLine());
    return;
  }
  InstallContext context = MakeInstallContext(installer);
  TargetQuestions questions = MakeTargetQuestions(installer, context);
  ScopedFlag running(installer.systemValues.runState.copyRuns.determineDirectoryInProgress);
  AskInstallationDirectory(questions, arguments.proposal, arguments.required, arguments.column, arguments.row);
}

// The word is compared without regard to case. A missing or different word is reported and leaves
// the setting as it was.
void DirectoryInquiryStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) {
    installer.reporter.ReportError(kMissingSwitch, installer.ReportLine());
    return;
  }
  const std::string_view word = state.ArgumentWord(1);
  if (EqualsNoCase(word, "on")) {
    installer.runSettings.directoryInquiry = true;
  } else if (EqualsNoCase(word, "off")) {
    installer.runSettings.directoryInquiry = false;
  } else {
    installer.reporter.ReportError(kBadSwitch, installer.ReportLine());
  }
}

void RegisterTargetStatements(StatementTable& table) {
  table.Register(op::kDetermineInstallationDrive, DetermineInstallationDriveStatement);
  table.Register(op::kDetermineInstallationDirectory, DetermineInstallationDirectoryStatement);
  table.Register(op::kDirectoryInquiry, DirectoryInquiryStatement);
}

}  // namespace qm
