// The error reporter: every failure found while a script is compiled or run
// is reported here by its code and script line. The lines come from the
// message catalog, with the explanation from "listerrs.idx" when that file
// exists. Before the window system runs they are printed on the console;
// once it runs they go to a popup (the windowed path is the window system's
// and is reached through ReporterWindows).
//
// A report that ends the run throws RunEnd with the ExitCode; it never
// returns to its caller then. Inside a nested run (HotKeyDepth not 0) the
// reporter abandons that run and returns instead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "messages/message_catalog.h"

namespace qm {

// Messages the reporter composes its lines from.
namespace report_message {
inline constexpr int kCompletionIncomplete = 45;
inline constexpr int kFilesNotInstalled = 47;
inline constexpr int kRebootReminder = 98;
inline constexpr int kContinueInstalling = 113;
inline constexpr int kPressAKey = 125;
inline constexpr int kErrorAsFollows = 128;
inline constexpr int kOnScriptLine = 129;
inline constexpr int kStatementCompileError = 213;
inline constexpr int kErrorCode = 210;
}  // namespace report_message

// Codes the reporter itself raises or gives meaning to.
namespace report_code {
inline constexpr int kNotAvailable = 134;
inline constexpr int kNoSupportInformation = 172;
inline constexpr int kMissingPlaceholderArgument = 999;
inline constexpr int kQueryDeclinedInNestedRun = 9999;
// What a nested run ended by ReportFatalText leaves as its error code.
inline constexpr int kTextReportInNestedRun = 9998;
}  // namespace report_code

inline constexpr std::string_view kErrorIndexFileName = "listerrs.idx";
// Exit code of ReportCompileError when the window system does not run.
inline constexpr int kCompileErrorExitCode = 31;
// Exit code when the user presses Ctrl-X at a console question.
inline constexpr int kConsoleQuitExitCode = 255;
// ForceError cuts every support line to this many characters.
inline constexpr std::size_t kSupportLineLimit = 75;

enum class CompletionStatus : std::uint8_t { kDontCare = 0, kUnfinished = 1, kFinished = 2 };

// The run state the reporter reads and writes. It lives in the installer.
struct ReporterState {
  std::uint8_t exitCode = 31;          // the ExitCode; [QUILLMARExitCode] sets it
  bool uiReady = false;                // the window system is initialised
  int hotKeyDepth = 0;                 // nested runs in progress
  std::int16_t scriptErrorCode = 0;    // SCRIPTERRORCODE
  int definitionErrorCount = 0;        // variable-definition errors during compile
  bool supportInformationDefined = false;
  std::vector<std::string> supportInformation;  // the SetSupportInformation lines, as written
  CompletionStatus completionStatus = CompletionStatus::kDontCare;
  bool exitConfirmation = true;        // SetExitConfirmationPrompt
  bool bootFilesModified = false;      // the boot-file editor changed a file
  // The directory of the installer's own file ("C:\PRODUCT\"): listerrs.idx lies there.
  std::string installerDirectory;
  // The listerrs.idx installed with the installer (share/quillmar), read when
  // the product has none of its own; empty: none.
  std::vector<std::uint8_t> installedErrorIndex;
};

// What the window system and the other subsystems do for the reporter. Empty
// members are not called; the console path needs none of them.
struct ReporterWindows {
  // A centred popup in the attention attribute with these lines; returns
  // after a key has been read and the popup closed.
  std::function<void(const std::vector<std::string>& lines)> showErrorPopup;
  // The Yes/No question of the prompts; true for Yes.
  std::function<bool(const std::vector<std::string>& lines)> askYesNo;
  // A message box that waits for a key; and a centred press-a-key box.
  std::function<void(const std::vector<std::string>& lines)> showMessageBox;
  std::function<void(const std::vector<std::string>& lines)> showPressKeyBox;
  // The popup attribute becomes the attention attribute for good.
  std::function<void()> useAttentionAttribute;
};

struct ReporterHooks {
  // The product library holds files that were selected but not installed.
  std::function<bool()> filesSelectedNotInstalled;
  // Abandons the nested run in progress (the last statement of the current
  // list becomes current).
  std::function<void()> endCurrentRun;
  // Expands a text as statement arguments are expanded (ForceError's lines).
  std::function<std::string(std::string_view)> expandText;
  // Upper-cases a key's character for the console questions.
  std::function<char(char)> upperCase;
};

class ErrorReporter {
 public:
  ErrorReporter(Machine& machine, const MessageCatalog& catalog, ReporterState& state);

  void SetWindows(ReporterWindows windows) { windows_ = std::move(windows); }
  void SetHooks(ReporterHooks hooks) { hooks_ = std::move(hooks); }
  // The script's ExitCode, which a run that ends on its own ends with.
  int ExitCode() const { return state_.exitCode; }

  // The fatal report of a code on a 1-based script line. Ends the run with
  // the ExitCode, or, in a nested run, abandons it and returns.
  void ReportError(int code, int line);
  // ReportError with code 134 for a statement whose handler this build does
  // not have yet; the extra line names it.
  void ReportNotBuilt(std::string_view what, int line);
  // The fatal report of a text that is not an error code ("No library for
  // queued files.: A:\\PRODUCT.PVL"): the lines of ReportError with the text
  // in place of the code, and the same end.
  void ReportFatalText(std::string_view text, int line);

  // Shows text with "Continue installing?"; returns on Yes. No ends the
  // installation through AbortInstallation (or abandons a nested run and
  // returns); Ctrl-X at the console ends the run with 255.
  void QueryContinue(std::string_view text, int line);

  // The variable-definition compiler's reports.
  void ReportCompileError(int code, std::string_view name, int line);
  void ReportDefinitionError(int code, std::string_view name, int line);
  void ReportTypeError(int code, std::string_view text, int line);

  // Closing notices unless quietly, then the end of the run with the ExitCode.
  [[noreturn]] void AbortInstallation(bool quietly);

  // "Error Code %1 on line %2" of the statement compiler; never ends the run.
  void ReportStatementCompileError(int code, int line);

  // The ForceError statement on a 1-based line.
  void ForceError(int line);

  // The lines ReportError composes (for the window system and for tests).
  std::vector<std::string> ComposeErrorLines(int code, int line, std::string_view extraLine = {}) const;
  // The explanation of a code from listerrs.idx; nothing when the file is missing.
  std::optional<std::string> Explanation(int code) const;
  // Where listerrs.idx is looked for.
  std::string ErrorIndexPath() const;

  // Prints lines as the console path does: each as "\n" + line, a leading
  // "." mark losing its first two characters, then "\n".
  void PrintLines(const std::vector<std::string>& lines);
  // Discards pending keys, then reads one.
  std::uint16_t WaitForKey();
  // A Yes/No question on the console: the lines printed, then keys read
  // until one is the Yes or the No letter (true for Yes); Ctrl-X ends the
  // run with 255.
  bool ConsoleYesNo(const std::vector<std::string>& lines);

 private:
  void ReportComposed(int code, const std::vector<std::string>& lines);
  void ShowSupportInformation(bool expanded);
  [[noreturn]] void EndRun(int exitCode);
  std::string MessageLine(int number, std::initializer_list<std::string> args = {}) const;

  Machine& machine_;
  const MessageCatalog& catalog_;
  ReporterState& state_;
  ReporterWindows windows_;
  ReporterHooks hooks_;
};

// Removes a leading placement mark (".c", ".l", ".r", ".i", any case) from a line
// printed on the console: a line that begins with "." loses two characters.
std::string_view WithoutPlacementMark(std::string_view line);

}  // namespace qm
