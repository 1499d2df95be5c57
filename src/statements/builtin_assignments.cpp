/*
 * Runs the script lines that assign a built-in value, each handler storing its result in the
 * Installer it is given. The text after ":=" passes from RawValue, which checks the shape of the
 * line, through Expanded to the handler, which cuts, checks or converts it. A step that fails
 * hands back an empty optional, and the handler then returns before it stores anything, so the
 * earlier value stays. Drive letters share DriveLetterValue, while the command-line slots and the
 * Windows directory start from the raw text because they must recognise a leading function word
 * before expansion. RegisterBuiltInAssignmentStatements ties the opcodes to the handlers.
 */
#include "statements/builtin_assignments.h"

#include "run/installer.h"
#include "values/full_path.h"
#include "values/full_path_to.h"
#include "values/text_expansion.h"
#include "values/text_functions.h"
#include "values/value_text.h"

namespace qm {
namespace {

// The error codes of one statement: a missing value, a malformed ":=".
struct AssignmentCodes {
  int missingValue;
  int malformed;
};

// The order in each pair is missing value, then malformed ":=". With {80, 77}, a line without ":="
// reports 77 and a line that ends after ":=" reports 80.
constexpr AssignmentCodes kAdditionalSpaceCodes{2, 2};
constexpr AssignmentCodes kBootDriveCodes{16, 16};
constexpr AssignmentCodes kCommandLineCodes{198, 198};
constexpr AssignmentCodes kInstallationDirectoryCodes{77, 77};
constexpr AssignmentCodes kExitCodeCodes{78, 78};
constexpr AssignmentCodes kInstallFromDirectoryCodes{80, 77};
constexpr AssignmentCodes kInstallFromDriveCodes{80, 80};
constexpr AssignmentCodes kWindowsDirectoryCodes{223, 77};
constexpr int kBadDirectory = 87;

void Report(Installer& installer, int code) { installer.reporter.ReportError(code, installer.ReportLine()); }

// The unexpanded value after ":=", or nothing after a reported error.
std::optional<std::string> RawValue(Installer& installer, AssignmentCodes codes) {
  // The ":=" is checked before the value, so a line that lacks both gets the malformed code.
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1) || state.ArgumentWord(1) != ":=") {
    Report(installer, codes.malformed);
    return std::nullopt;
  }
  if (!state.HasArgument(2)) {
    Report(installer, codes.missingValue);
    return std::nullopt;
  }
  return std::string(state.Argument(2));
}

// The value expanded; numbers are computed when the value holds an operator.
std::optional<std::string> Expanded(Installer& installer, std::string text, bool numeric = false) {
  // The line is set before ExpandText runs, so the expansion works with the line of this statement
  // and not that of an earlier one. A failed expansion gives nothing, and no code is reported
  // here.
  installer.values.line = installer.ReportLine();
  // Arithmetic needs both a numeric target and an operator in the unexpanded text: "2+3" is
  // computed for an exit code, while a directory that holds such a character is expanded plainly.
  const ExpandMode mode = numeric && HasArithmeticOperator(text) ? ExpandMode::kArithmetic : ExpandMode::kPlain;
  if (ExpandText(installer.values, text, mode) != ExpandStatus::kOk) return std::nullopt;
  return text;
}

std::optional<std::string> ExpandedValue(Installer& installer, AssignmentCodes codes, bool numeric = false) {
  std::optional<std::string> raw = RawValue(installer, codes);
  if (!raw) return std::nullopt;
  return Expanded(installer, std::move(*raw), numeric);
}

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// A value that must be one drive letter: upper-cased, or nothing after its error.
std::optional<char> DriveLetterValue(Installer& installer, AssignmentCodes codes) {
  std::optional<std::string> value = ExpandedValue(installer, codes);
  if (!value) return std::nullopt;
  // White space around the letter is allowed, so " d " gives 'D', but "D:" has two characters and
  // is reported as malformed.
  std::string_view letter = TrimWhiteSpace(*value);
  if (letter.size() != 1 || !IsAsciiLetter(letter[0])) {
    Report(installer, codes.malformed);
    return std::nullopt;
  }
  return AsciiUpperCopy(letter)[0];
}

bool IsDriveRoot(std::string_view text) {
  return text.size() == 3 && IsAsciiLetter(text[0]) && text[1] == ':' && text[2] == '\\';
}

// Gives 0 when the text is empty or doesn't start with a letter, as in "\QM".
char DriveOf(std::string_view directory) {
  return !directory.empty() && IsAsciiLetter(directory[0]) ? AsciiUpperCopy(directory.substr(0, 1))[0] : 0;
}

}  // namespace

std::optional<std::string> InstallationDirectoryValue(std::string_view expanded) {
  // The cut comes before the reduction, so the 79 characters are counted with repeated backslashes
  // still in place and the result can be shorter than the limit.
  std::string directory = ReduceBackslashes(expanded.substr(0, std::min(expanded.size(), kBuiltInPathLimit)));
  if (directory.empty() || IsDriveRoot(directory) || IsValidFullPath(directory)) return directory;
  // A path without a drive is only tested with "A:\" in front: "\QM" is checked as "A:\QM", yet
  // "\QM" itself is returned, with its leading backslash and without a drive.
  std::string_view relative = directory;
  if (!relative.empty() && relative.front() == '\\') relative.remove_prefix(1);
  if (IsValidFullPath("A:\\" + std::string(relative))) return directory;
  return std::nullopt;
}

void AdditionalSpaceRequiredStatement(Installer& installer) {
  std::optional<std::string> value = ExpandedValue(installer, kAdditionalSpaceCodes, true);
  if (!value) return;
  BuiltInValues& values = installer.builtIns;
  const std::int32_t figure = LeadingNumber(*value);
  // A non-zero total already contains the previous additional figure, so only the difference is
  // added. With a total of 1000 and a change from 200 to 500, the total becomes 1300. The
  // subtraction is done in 64 bits so that two far-apart 32-bit figures can't overflow. A total of
  // 0 is left alone.
  if (values.requiredSpace != 0) {
    values.requiredSpace += static_cast<std::int64_t>(figure) - values.additionalSpaceRequired;
  }
  values.additionalSpaceRequired = figure;
}

void BootDriveStatement(Installer& installer) {
  if (std::optional<char> letter = DriveLetterValue(installer, kBootDriveCodes)) installer.survey.profile.bootDrive = *letter;
}

void CommandLineSlotStatement(Installer& installer) {
  const ScriptLine* statement = installer.interpreterState.Current();
  if (statement == nullptr) return;
  // One handler serves all ten slots and finds its slot by subtraction, which relies on the
  // opcodes from kCommandLine0 to kCommandLine9 being consecutive.
  const int slot = statement->opcode - op::kCommandLine0;
  if (slot < 0 || slot >= static_cast<int>(kSlotCount)) return;
  std::optional<std::string> raw = RawValue(installer, kCommandLineCodes);
  if (!raw) return;
  // Set here because the SubStringOf and FullPathTo branches don't pass through Expanded, which
  // would otherwise do it.
  installer.values.line = installer.ReportLine();
  std::string_view value = SkipWhiteSpace(*raw);
  std::optional<std::string> result;
  if (StartsWithWord(value, "SubStringOf")) {
    // 11 is the length of "SubStringOf", as 10 is that of "FullPathTo" below; the function
    // receives what follows its name.
    result = SubStringOf(installer.values, value.substr(11));
    if (!result) return;
  } else if (StartsWithWord(value, "FullPathTo")) {
    result = FullPathTo(installer.values, value.substr(10));
    if (!result) return;
  } else {
    std::optional<std::string> expanded = Expanded(installer, *raw);
    if (!expanded) return;
    // The text is cut first and its white space normalised afterwards, so a query handler sees at
    // most the already limited text.
    std::string text = NormaliseWhiteSpace(Cut(std::move(*expanded), kCommandLineSlotLimit));
    // A text-file query (Line, LineWith ...) is replaced by its answer.
    if (installer.values.runTextFileQuery) installer.values.runTextFileQuery(text);
    result = std::move(text);
  }
  // Cut again because a function result or a query answer hasn't been held to the limit yet.
  installer.commandLine.slots.slots[static_cast<std::size_t>(slot)] = Cut(std::move(*result), kCommandLineSlotLimit);
}

void InstallationDirectoryStatement(Installer& installer) {
  std::optional<std::string> value = ExpandedValue(installer, kInstallationDirectoryCodes);
  if (!value) return;
  // A directory that fails the check is not stored: a nested run that goes
  // on after the report keeps the last good one.
  std::optional<std::string> directory = InstallationDirectoryValue(*value);
  if (!directory) {
    Report(installer, kBadDirectory);
    return;
  }
  // The drive must be taken before the next line moves the directory away.
  installer.builtIns.installationDrive = DriveOf(*directory);
  installer.builtIns.installationDirectory = std::move(*directory);
}

void ExitCodeStatement(Installer& installer) {
  std::optional<std::string> value = ExpandedValue(installer, kExitCodeCodes, true);
  if (!value) return;
  const std::int32_t number = LeadingNumber(NormaliseWhiteSpace(*value));
  // Only the low eight bits are kept, so 256 becomes 0, 300 becomes 44 and -1 becomes 255. The
  // unsigned cast makes the mask work on a well-defined bit pattern for negative numbers.
  installer.run.exitCode = static_cast<std::uint8_t>(static_cast<std::uint32_t>(number) & 0xFF);
}

void InstallFromDirectoryStatement(Installer& installer) {
  std::optional<std::string> value = ExpandedValue(installer, kInstallFromDirectoryCodes);
  if (!value) return;
  ScriptSources& sources = installer.sources;
  sources.installFromDirectory = Cut(std::move(*value), kBuiltInPathLimit);
  // An empty directory is stored as such, but it has no first character to read, so the drive
  // keeps its former letter.
  if (!sources.installFromDirectory.empty()) {
    sources.installFromDrive = installer.upperCase.Upper(sources.installFromDirectory[0]);
  }
}

void InstallFromDriveStatement(Installer& installer) {
  std::optional<char> letter = DriveLetterValue(installer, kInstallFromDriveCodes);
  if (!letter) return;
  // Drive and directory are set together so that they agree: D also makes the directory "D:\",
  // replacing a longer path set earlier.
  installer.sources.installFromDrive = *letter;
  installer.sources.installFromDirectory = std::string(1, *letter) + ":\\";
}

void WindowsDirectoryStatement(Installer& installer) {
  std::optional<std::string> raw = RawValue(installer, kWindowsDirectoryCodes);
  if (!raw) return;
  std::string value = *raw;
  std::string_view trimmed = SkipWhiteSpace(value);
  if (StartsWithWord(trimmed, "FullPathTo")) {
    installer.values.line = installer.ReportLine();
    std::optional<std::string> path = FullPathTo(installer.values, trimmed.substr(10));
    if (!path) return;
    // trimmed is a view into value, so it must not be used after this assignment.
    value = std::move(*path);
  }
  // The path found by FullPathTo is expanded as well, just like a value written out in the script.
  std::optional<std::string> expanded = Expanded(installer, std::move(value));
  if (!expanded) return;
  installer.survey.profile.windowsDirectory = Cut(std::move(*expanded), kBuiltInPathLimit);
}

void RegisterBuiltInAssignmentStatements(StatementTable& table) {
  table.Register(op::kAdditionalSpaceRequired, AdditionalSpaceRequiredStatement);
  table.Register(op::kBootDrive, BootDriveStatement);
  // The ten slot opcodes share one handler, which tells them apart by the opcode of the current
  // statement.
  for (int slot = op::kCommandLine0; slot <= op::kCommandLine9; ++slot) table.Register(slot, CommandLineSlotStatement);
  table.Register(op::kInstallationDirectory, InstallationDirectoryStatement);
  table.Register(op::kExitCode, ExitCodeStatement);
  table.Register(op::kInstallFromDirectory, InstallFromDirectoryStatement);
  table.Register(op::kInstallFromDrive, InstallFromDriveStatement);
  table.Register(op::kWindowsDirectory, WindowsDirectoryStatement);
}

}  // namespace qm
