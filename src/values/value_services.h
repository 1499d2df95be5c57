// What the values layer asks of the rest of the installer: the error
// reporter, the system values, the arithmetic of the counters, the text-file
// queries and the file services of the list and search functions. The
// installer implements these; tests give doubles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_datetime.h"

namespace qm {

class DosFileSystem;
class VariableStore;

// Error codes raised by the values layer (shown as 2000 + code).
namespace value_error {
inline constexpr int kUndefinedValue = 83;  // a declaration with text after the name but no ":="
inline constexpr int kNotANumber = 84;
inline constexpr int kUnknownDeclaration = 85;
inline constexpr int kMalformedAssignment = 86;
inline constexpr int kBadDirectory = 87;
inline constexpr int kNotYesOrNo = 88;
inline constexpr int kBadNumberedVariable = 90;  // also a bad TextArray index, and a full list
inline constexpr int kNameWithoutBracket = 92;
inline constexpr int kNameWithoutClosingBracket = 93;
inline constexpr int kBlockWithoutEnd = 94;
inline constexpr int kLabelClash = 96;
inline constexpr int kProcedureClash = 97;
inline constexpr int kReservedName = 98;
inline constexpr int kUnknownVariable = 99;
inline constexpr int kDuplicateName = 100;
inline constexpr int kMalformedFunction = 116;
inline constexpr int kTextTooLong = 199;
inline constexpr int kDriveNotSelectable = 216;
inline constexpr int kNotAListFunction = 239;
}  // namespace value_error

// The reports of the values layer. ReportError, ReportCompileError and
// ReportTypeError may end the run (by throwing RunEnd); inside a nested run
// ReportError returns, and the caller stops the statement.
class ValueReporter {
 public:
  virtual ~ValueReporter() = default;
  virtual void ReportError(int code, int line) = 0;
  // Fatal: "\nError line %i: (%s): %d".
  virtual void ReportCompileError(int code, std::string_view text, int line) = 0;
  // Counted: "\n(%s): %d on line %i"; returns.
  virtual void ReportDefinitionError(int code, std::string_view text, int line) = 0;
  // Shown with the text's first word, then the run ends whatever the answer.
  virtual void ReportTypeError(int code, std::string_view text, int line) = 0;
  // The running count of definition errors.
  virtual int DefinitionErrorCount() const = 0;
  // Prints the summary line of a definition pass that found errors and ends
  // the run with exit code 31.
  virtual void EndAfterDefinitionErrors(std::string_view summary) = 0;
};

// What one lookup of a system value found.
enum class SystemValueStatus {
  kNone,     // no system value here
  kReplace,  // replace text[start, start + length) by value
  kFailed,   // an error was reported (and the reporter returned): stop expanding
};

struct SystemValueMatch {
  SystemValueStatus status = SystemValueStatus::kNone;
  std::size_t start = 0;
  std::size_t length = 0;
  std::string value;
};

// The installer's own values: the bracketed names of the second expansion
// pass and the bare words of the third.
class SystemValues {
 public:
  virtual ~SystemValues() = default;
  // Whether the text at position (a "[") begins a bracketed system name;
  // start is position, length the name's.
  virtual SystemValueMatch BracketedName(std::string_view text, std::size_t position) = 0;
  // One sweep of the bare words: the first name of the list that the text
  // holds, with its argument, and its value.
  virtual SystemValueMatch FindSystemWord(std::string_view text) = 0;
};

// One file of a list: a directory entry or a library member.
struct ListedFile {
  std::string name;
  std::uint32_t size = 0;
  DosDateTime stamp;
};

// What FullPathTo needs besides the file services.
struct PathSearchHost {
  // The installer's own directory, with its trailing backslash ("C:\SETUP\").
  std::function<std::string()> installerDirectory;
  // The PATH of the DOS environment.
  std::function<std::string()> pathVariable;
  // The drive map's verdict for the drive search: false for an absent,
  // removable or CD-ROM drive, and for a remote one when network drives are
  // excluded. Empty: decided from the drive table of the file services.
  std::function<bool(char letter, bool excludeNetwork)> searchableDrive;
  // Shows the directory being searched in a one-line window; empty when the
  // search runs without a window.
  std::function<void(std::string_view directory)> showSearchDirectory;
  // Closes that window.
  std::function<void()> endSearchDisplay;
};

// Everything an expansion or a text function may use. The installer keeps one
// per run next to its VariableStore and wires it so:
// - after the language module is loaded: store.SetLetters(YesLetter, NoLetter)
//   and, with the country, store.SetUpperCaseTable;
// - ConnectReaderHooks and ConnectCompileHooks (script_hooks.h) before the
//   main script is read and compiled; after the compile pass,
//   store.SetDirectoryAssignmentChecking from the compiler's flag;
// - for every statement: line = its 1-based line; the control flow keeps
//   store.SetCallLevel, SetExpansionOverride follows its statement;
// - opcode 26 runs RunDefineVariables, assignments run AssignStatement with
//   the statement's stored text.
struct ValueContext {
  ValueContext(VariableStore& valueStore, ValueReporter& valueReporter) : store(valueStore), reporter(valueReporter) {}

  VariableStore& store;
  ValueReporter& reporter;
  SystemValues* systemValues = nullptr;
  // Computes an arithmetic text in place (the counters' evaluator); false
  // when it reported an error and the reporter returned.
  std::function<bool(std::string& text)> evaluateArithmetic;
  // Runs a text-file query: false when the value holds no query word,
  // otherwise replaces it by the result.
  std::function<bool(std::string& value)> runTextFileQuery;
  // The members of the current product library in directory order; nullopt
  // when there is no current library.
  std::function<std::optional<std::vector<ListedFile>>()> libraryMembers;
  DosFileSystem* files = nullptr;
  PathSearchHost pathSearch;
  int line = 0;
};

}  // namespace qm
