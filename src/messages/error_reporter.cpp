/*
 * Reports the failures of a script run to the user and decides how the run goes on. The fatal
 * reports compose their lines and hand them to ReportComposed, which shows them in a window if
 * uiReady is set and the callback exists, otherwise through PrintLines and WaitForKey. It then
 * stores a code and abandons the nested run, or throws through EndRun. QueryContinue makes the
 * same choice after a No, by way of AbortInstallation. The installer's state is held by reference,
 * so the error code and count set here are seen there.
 */
#include "messages/error_reporter.h"

#include <array>
#include <cstdio>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "messages/error_index_file.h"

namespace qm {
namespace {

constexpr std::string_view kOneBlank = " ";

std::string Decimal(int value) { return std::to_string(value); }

}  // namespace

// ".cTitle" becomes "Title"; a line of just "." becomes empty, as substr must not start beyond the
// end.
std::string_view WithoutPlacementMark(std::string_view line) {
  if (!line.empty() && line.front() == '.') return line.substr(line.size() >= 2 ? 2 : line.size());
  return line;
}

ErrorReporter::ErrorReporter(Machine& machine, const MessageCatalog& catalog, ReporterState& state)
    : machine_(machine), catalog_(catalog), state_(state) {}

std::string ErrorReporter::MessageLine(int number, std::initializer_list<std::string> args) const {
  return catalog_.GetMessage(number, args);
}

std::string ErrorReporter::ErrorIndexPath() const {
  std::string joined = state_.installerDirectory + "\\" + std::string(kErrorIndexFileName);
  std::string path;
  for (char c : joined) {
    // A directory such as "C:\PRODUCT\" already ends in a backslash, so the join doubles it; runs
    // of backslashes are reduced to one here.
    if (c == '\\' && !path.empty() && path.back() == '\\') continue;
    path.push_back(c);
  }
  return path;
}

// Has three outcomes: nullopt when there is neither a product file nor an installed copy, an empty
// string when a file exists but yields nothing for the code, and otherwise the text.
// ComposeErrorLines leaves the line out only for nullopt.
std::optional<std::string> ErrorReporter::Explanation(int code) const {
  DosFileSystem& files = machine_.Files();
  DosResult<DosHandle> opened = files.Open(ErrorIndexPath(), DosAccess::kRead);
  if (!opened) {
    if (state_.installedErrorIndex.empty()) return std::nullopt;
    // value_or makes the installed copy behave like an opened file: a code beyond its end gives an
    // empty line, not a missing one.
    return ReadErrorExplanation(state_.installedErrorIndex, code).value_or("");
  }
  DosHandle handle = *opened;
  std::string text;
  if (code >= 0) {
    std::uint32_t offset = ErrorRecordOffset(code);
    std::array<std::uint8_t, kErrorRecordReadSize> record{};
    std::size_t got = 0;
    // Seek takes a signed 32-bit position, so larger offsets are not tried. If the seek or the
    // read fails, got stays 0 and the text comes out empty.
    if (offset <= 0x7FFFFFFFu && files.Seek(handle, static_cast<std::int32_t>(offset), DosSeek::kFromStart)) {
      DosResult<std::size_t> read = files.Read(handle, record);
      if (read) got = *read;
    }
    text = ExplanationFromRecord(std::span<const std::uint8_t>(record.data(), got));
  }
  files.Close(handle);
  return text;
}

std::vector<std::string> ErrorReporter::ComposeErrorLines(int code, int line, std::string_view extraLine) const {
  std::vector<std::string> lines;
  lines.push_back(MessageLine(report_message::kOnScriptLine, {Decimal(line)}));
  lines.emplace_back(kOneBlank);
  // The number shown is the code plus 2000, so code 134 appears as 2134.
  lines.push_back(MessageLine(report_message::kErrorCode, {Decimal(code + 2000)}));
  if (std::optional<std::string> explanation = Explanation(code)) lines.push_back(std::move(*explanation));
  if (!extraLine.empty()) lines.emplace_back(extraLine);
  lines.emplace_back(kOneBlank);
  lines.push_back(MessageLine(report_message::kPressAKey));
  return lines;
}

// The lines "a" and "b" go out as "\na\nb\n" in a single write.
void ErrorReporter::PrintLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += '\n';
    out += WithoutPlacementMark(line);
  }
  out += '\n';
  machine_.ConsoleWrite(out);
}

std::uint16_t ErrorReporter::WaitForKey() {
  // Keys typed before the report appeared must not dismiss it or answer its question.
  machine_.FlushKeys();
  return machine_.ReadKey();
}

// The exception unwinds the callers, so state that must outlast the run has to be set before this
// call.
void ErrorReporter::EndRun(int exitCode) { throw RunEnd{exitCode}; }

void ErrorReporter::ReportError(int code, int line) { ReportComposed(code, ComposeErrorLines(code, line)); }

void ErrorReporter::ReportNotBuilt(std::string_view what, int line) {
  std::string extra = std::string(what) + " is not available in this version yet.";
  ReportComposed(report_code::kNotAvailable, ComposeErrorLines(report_code::kNotAvailable, line, extra));
}

void ErrorReporter::ReportFatalText(std::string_view text, int line) {
  std::vector<std::string> lines = {MessageLine(report_message::kErrorAsFollows),
                                    MessageLine(report_message::kOnScriptLine, {Decimal(line)}), std::string(text),
                                    std::string(kOneBlank), MessageLine(report_message::kPressAKey)};
  // A text has no code of its own; the one passed here matters only in a nested run, where it
  // becomes scriptErrorCode.
  ReportComposed(report_code::kTextReportInNestedRun, lines);
}

// Shows the lines, then ends the run. Callers must be ready for it to return, which happens when a
// nested run is abandoned. Without the endCurrentRun hook even a nested report ends the whole run.
void ErrorReporter::ReportComposed(int code, const std::vector<std::string>& lines) {
  if (state_.uiReady && windows_.showErrorPopup) {
    windows_.showErrorPopup(lines);
    if (hooks_.filesSelectedNotInstalled && hooks_.filesSelectedNotInstalled() && windows_.showMessageBox) {
      windows_.showMessageBox({MessageLine(report_message::kFilesNotInstalled)});
    }
    if (windows_.useAttentionAttribute) windows_.useAttentionAttribute();
    ShowSupportInformation(false);
  } else {
    PrintLines(lines);
    WaitForKey();
  }
  // A nested run (an executed script, a bound procedure) is abandoned; the
  // installation goes on with the statement that started it.
  if (state_.hotKeyDepth != 0 && hooks_.endCurrentRun) {
    state_.scriptErrorCode = static_cast<std::int16_t>(code);
    hooks_.endCurrentRun();
    return;
  }
  EndRun(state_.exitCode);
}

void ErrorReporter::ShowSupportInformation(bool expanded) {
  if (state_.supportInformation.empty()) return;
  std::vector<std::string> lines;
  for (const std::string& line : state_.supportInformation) {
    std::string shown = (expanded && hooks_.expandText) ? hooks_.expandText(line) : line;
    // The cut comes after the expansion, which can change a line's length. Lines shown without
    // expansion are not cut.
    if (expanded && shown.size() > kSupportLineLimit) shown.resize(kSupportLineLimit);
    lines.push_back(std::move(shown));
  }
  if (state_.uiReady && windows_.showPressKeyBox) {
    windows_.showPressKeyBox(lines);
  } else {
    PrintLines(lines);
    WaitForKey();
  }
}

bool ErrorReporter::ConsoleYesNo(const std::vector<std::string>& lines) {
  PrintLines(lines);
  const char yes = AsciiUpper(catalog_.YesLetter());
  const char no = AsciiUpper(catalog_.NoLetter());
  for (;;) {
    std::uint16_t keyCode = WaitForKey();
    // Tested before the extended keys are skipped; EndRun throws, so this also leaves the loop.
    if (keyCode == key::kCtrlX) EndRun(kConsoleQuitExitCode);
    // The cast below keeps only the low byte, so without this test a code such as 0x1559 would
    // turn into 0x59, "Y".
    if (keyCode > 0xFF) continue;  // an extended key answers nothing
    char c = static_cast<char>(keyCode);
    c = hooks_.upperCase ? hooks_.upperCase(c) : AsciiUpper(c);
    if (c == yes) return true;
    if (c == no) return false;
  }
}

// Coming back from here does not prove a Yes: a No in a nested run also returns, with
// scriptErrorCode set to 9999. Outside a nested run a No leaves through the exception thrown in
// AbortInstallation.
void ErrorReporter::QueryContinue(std::string_view text, int line) {
  std::vector<std::string> lines = {MessageLine(report_message::kErrorAsFollows),
                                    MessageLine(report_message::kOnScriptLine, {Decimal(line)}), std::string(text),
                                    MessageLine(report_message::kContinueInstalling)};
  bool yes = false;
  if (state_.uiReady && windows_.askYesNo) {
    if (windows_.useAttentionAttribute) windows_.useAttentionAttribute();
    yes = windows_.askYesNo(lines);
    if (!yes) ShowSupportInformation(false);
  } else {
    yes = ConsoleYesNo(lines);
  }
  if (yes) return;
  if (state_.hotKeyDepth != 0 && hooks_.endCurrentRun) {
    state_.scriptErrorCode = static_cast<std::int16_t>(report_code::kQueryDeclinedInNestedRun);
    hooks_.endCurrentRun();
    return;
  }
  AbortInstallation(false);
}

void ErrorReporter::ReportCompileError(int code, std::string_view name, int line) {
  char text[600];
  // The name is a view without a terminating NUL, so its length is passed with %.*s. snprintf cuts
  // the whole text to 599 characters if it is longer.
  std::snprintf(text, sizeof text, "\nError line %i: (%.*s): %d", line, static_cast<int>(name.size()), name.data(),
                code + 2000);
  if (state_.uiReady && windows_.showMessageBox) {
    windows_.showMessageBox({std::string(text)});
    // Does not return, so the console lines below run only when no message box was available.
    AbortInstallation(false);
  }
  machine_.ConsoleWrite(text);
  EndRun(kCompileErrorExitCode);
}

void ErrorReporter::ReportDefinitionError(int code, std::string_view name, int line) {
  char text[600];
  std::snprintf(text, sizeof text, "\n(%.*s): %d on line %i", static_cast<int>(name.size()), name.data(), code + 2000,
                line);
  // Counted before the question, because QueryContinue may end the run by throwing. On the console
  // the error is just printed and counted, with no key awaited.
  ++state_.definitionErrorCount;
  if (state_.uiReady) {
    QueryContinue(text, line);
  } else {
    machine_.ConsoleWrite(text);
  }
}

void ErrorReporter::ReportTypeError(int code, std::string_view text, int line) {
  // Only the first word of the text is named in the message: "total = x" gives "total". Text that
  // starts with white space gives an empty name.
  std::size_t end = 0;
  while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
  std::string_view word = text.substr(0, end);
  char shown[600];
  std::snprintf(shown, sizeof shown, "Error (%.*s): %d", static_cast<int>(word.size()), word.data(), code + 2000);
  QueryContinue(shown, line);
  EndRun(state_.exitCode);
}

void ErrorReporter::AbortInstallation(bool quietly) {
  if (!quietly && state_.exitConfirmation) {
    // The notices are collected first and then shown one by one, each waiting for its own key.
    // With quietly set, or exitConfirmation off, this is skipped and the run ends at once.
    std::vector<int> notices;
    if (state_.completionStatus == CompletionStatus::kUnfinished) notices.push_back(report_message::kCompletionIncomplete);
    if (hooks_.filesSelectedNotInstalled && hooks_.filesSelectedNotInstalled()) {
      notices.push_back(report_message::kFilesNotInstalled);
    }
    if (state_.bootFilesModified) notices.push_back(report_message::kRebootReminder);
    for (int number : notices) {
      std::vector<std::string> lines = {MessageLine(number)};
      if (state_.uiReady && windows_.showMessageBox) {
        windows_.showMessageBox(lines);
      } else {
        PrintLines(lines);
        WaitForKey();
      }
    }
  }
  EndRun(state_.exitCode);
}

void ErrorReporter::ReportStatementCompileError(int code, int line) {
  std::string text = MessageLine(report_message::kStatementCompileError, {Decimal(2000 + code), Decimal(line)});
  if (state_.hotKeyDepth != 0 && windows_.showPressKeyBox) {
    windows_.showPressKeyBox({text});
    return;
  }
  machine_.ConsoleWrite("\n" + text);
}

// Without a support text this becomes a fatal report of code 172. Otherwise the expanded lines are
// shown and the run goes on; a defined but empty text shows nothing.
void ErrorReporter::ForceError(int line) {
  if (!state_.supportInformationDefined) {
    ReportError(report_code::kNoSupportInformation, line);
    return;
  }
  ShowSupportInformation(true);
}

}  // namespace qm
