// AppendFile ... EndAppendFile and BrowseFile: the file statements that
// work on a text file's lines.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "install/file_rewrite.h"
#include "install/install_context.h"
#include "run/installer.h"
#include "script/argument_forms.h"
#include "statements/file_statements.h"
#include "statements/file_statements_internal.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

constexpr std::uint32_t kAppendReadLimit = 65536;   // a file to append to must be smaller
constexpr std::size_t kAppendLineLimit = 500;       // a block line must be shorter
constexpr std::uint32_t kBrowseSizeLimit = 65513;   // a file to browse must be smaller
// A file of exactly 2000 lines already counts as too long; 1999 is the most that passes without a
// message.
constexpr std::size_t kBrowseLineLimit = 2000;
constexpr char kCtrlZ = 26;
constexpr int kTabStop = 8;

// The span points into the string and copies nothing, so the string must stay alive and unchanged
// while it is in use.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The text of a file as AppendFile extends it: up to the first Ctrl-Z,
// without trailing NUL bytes.
std::string AppendableText(std::string bytes) {
  // DOS programs take Ctrl-Z as the end of a text, so lines added behind it would go unseen. "A",
  // two NULs, Ctrl-Z and "B" come out as "A".
  const std::size_t end = bytes.find(kCtrlZ);
  if (end != std::string::npos) bytes.resize(end);
  while (!bytes.empty() && (bytes.back() == '\0' || bytes.back() == kCtrlZ)) bytes.pop_back();
  return bytes;
}

// One line added as its own line, with CR LF.
void AppendLine(std::string& text, std::string_view line) {
  // A last line without its line end is closed first, otherwise the new line would be joined to
  // it. Empty text needs no such break.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  // These are the two typed characters backslash and n, not a line feed. At the start of a line
  // they ask for one blank line before it: "\nPATH" added to "A" gives A, an empty line, then
  // PATH. Later ones stay as text.
  if (line.size() >= 2 && line[0] == '\\' && line[1] == 'n') {
    line.remove_prefix(2);
    text += "\r\n";
  }
  text += line;
  text += "\r\n";
}

// A browsed line: tabs to the next stop of eight, cut to width.
std::string ShownLine(std::string_view raw, int width) {
  std::string line;
  for (char c : raw) {
    if (c == '\t') {
      // The loop adds at least one blank, so a tab standing on a stop moves on a full eight. In
      // "AB", tab, "C" the tab fills columns 2 to 7 and C lands in column 8, counted from 0.
      do line += ' '; while (line.size() % kTabStop != 0);
    } else {
      line += c;
    }
  }
  // Cut after the tabs are expanded, so that width counts screen columns and not file characters.
  if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
  return line;
}

// Lines end at NUL, CR (a LF after it belongs to it) or a lone LF.
std::vector<std::string> BrowseLines(const std::string& bytes, int width, bool& tooMany) {
  std::vector<std::string> lines;
  tooMany = false;
  std::size_t start = 0;
  // The index runs one past the last byte so that a final line without a line end is still taken.
  // "A", CR, LF, "B" gives two lines.
  for (std::size_t at = 0; at <= bytes.size(); ++at) {
    const bool end = at == bytes.size();
    if (!end && bytes[at] != '\0' && bytes[at] != '\r' && bytes[at] != '\n') continue;
    // When the text ends with a line end, nothing is left over and no extra empty line is added;
    // an empty file gives no lines.
    if (end && start == at) break;
    // Checked before the line is added, so the list stops at the limit and the lines gathered so
    // far can still be shown.
    if (lines.size() == kBrowseLineLimit) {
      tooMany = true;
      break;
    }
    lines.push_back(ShownLine(std::string_view(bytes).substr(start, at - start), width));
    // Skipping the LF after a CR keeps the pair from producing a second, empty line.
    if (!end && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    start = at + 1;
  }
  if (lines.size() == kBrowseLineLimit) tooMany = true;
  return lines;
}

// The scrolling box's row limit for the time one view stands.
class RowLimit {
 public:
  // The old limit is saved before the body changes it and put back by the destructor on whichever
  // way the scope is left. A rows value of 0 keeps the limit in force. The settings must outlive
  // this object.
  RowLimit(PromptSettings& settings, int rows) : settings_(settings), saved_(settings.maxScrollingLines) {
    if (rows > 0) settings.maxScrollingLines = rows;
  }
  ~RowLimit() { settings_.maxScrollingLines = saved_; }
  // Not copyable, since a copy would restore the saved limit a second time, possibly over a newer
  // value.
  RowLimit(const RowLimit&) = delete;
  RowLimit& operator=(const RowLimit&) = delete;

 private:
  PromptSettings& settings_;
  int saved_;
};

}  // namespace

void AppendFileStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const int line = installer.ReportLine();
  const std::string path = state.HasArgument(1) ? NormalisedPath(state.Argument(1)) : std::string();
  // The block is taken before the path is checked. If the error returns, the script then goes on
  // after EndAppendFile and does not run the text lines as statements.
  const std::vector<BlockLine> block = TakeBlock(installer, op::kEndAppendFile);
  if (path.empty()) {
    installer.reporter.ReportError(file_error::kBadSyntax, line);
    return;
  }
  // An empty block leaves the file alone and does not create a missing one.
  if (block.empty()) return;
  DosFileSystem& files = installer.machine.Files();
  const DosResult<std::uint8_t> attributes = files.GetAttributes(path);
  auto failed = [&] {
    installer.reporter.ReportFatalText(MessageWithPath(installer.catalog, file_message::kOpeningFile, path), line);
  };
  std::string text;
  // A file without readable attributes is treated as new and starts from empty text.
  if (attributes) {
    // A file that exists but cannot be read is never replaced by the new lines alone.
    bool tooLarge = false;
    std::optional<std::string> contents =
        (*attributes & kDosAttrDirectory) != 0 ? std::nullopt : ReadWholeFile(files, path, kAppendReadLimit, tooLarge);
    // Tested before the missing contents so that an oversized file gets its own error and not the
    // general opening failure.
    if (tooLarge) {
      installer.reporter.ReportError(file_error::kFileTooLarge, line);
      return;
    }
    if (!contents) {
      failed();
      return;
    }
    text = AppendableText(std::move(*contents));
  }
  for (const BlockLine& entry : block) {
    // Length is checked before and after expansion, because a short line may grow when its
    // variables are filled in; 499 characters pass and 500 do not. The result is built in memory,
    // so an error on any line leaves the file as it was.
    if (entry.text.size() >= kAppendLineLimit) {
      installer.reporter.ReportError(file_error::kLineTooLong, entry.line);
      return;
    }
    std::string expanded = entry.text;
    installer.values.line = entry.line;
    if (ExpandText(installer.values, expanded) != ExpandStatus::kOk) return;
    if (expanded.size() >= kAppendLineLimit) {
      installer.reporter.ReportError(file_error::kLineTooLong, entry.line);
      return;
    }
    AppendLine(text, expanded);
  }
  if (text.empty() || text.back() != '\n') text += "\r\n";
  // An existing file gets its settable attributes back after the write; a new one gets the archive
  // bit, as DOS gives a freshly written file.
  const std::uint8_t kept = attributes ? (*attributes & kDosAttrSettable) : kDosAttrArchive;
  // Cleared so that a read-only file can be written. Both the failure path and the normal end
  // restore the attributes.
  if (attributes) files.SetAttributes(path, 0);
  if (!WriteWholeFile(files, path, Bytes(text))) {
    if (attributes) files.SetAttributes(path, kept);
    failed();
    return;
  }
  files.SetAttributes(path, kept);
}

void BrowseFileStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const int line = installer.ReportLine();
  if (!state.HasArgument(1)) {
    installer.reporter.ReportError(file_error::kBadSyntax, line);
    return;
  }
  const std::optional<OptionList> items = installer.interpreter.ParseOptions(state.Argument(1), false, false);
  if (!items) return;
  std::string style = "none";
  std::optional<std::string> header;
  std::vector<PositionResult> corners;
  std::string path;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const std::string& item = (*items)[i];
    if (StartsWithNoCase(item, "@xy(")) {
      const PositionResult position = ParsePosition(item, false);
      if (position.errorCode != 0) {
        installer.reporter.ReportError(file_error::kBadPosition, line);
        return;
      }
      // The first two positions become the corners; further ones are still checked for errors but
      // not used.
      if (corners.size() < 2) corners.push_back(position);
    } else if (StartsWithNoCase(item, "MaxXY(")) {
      installer.reporter.ReportError(file_error::kBadPosition, line);
      return;
    } else if (EqualsNoCase(item, "UseHeader")) {
      // The title is the next item, which the index steps over so that it is not taken for the
      // file. UseHeader as the last item has no effect.
      if (i + 1 < items->size()) {
        const std::string& title = (*items)[++i];
        header = EqualsNoCase(TrimBlanksAndTabs(title), "BlankString") ? std::string() : title;
      }
    } else if (!item.empty() && ColourPairLength(item) == item.size()) {
      // The colour pair must fill the whole item, so a file name that merely begins like one still
      // reaches the path branch below.
      style = item;
    } else {
      // Whatever fits no other form is the file; when several such items appear, the last one
      // counts.
      path = NormalisedPath(item);
    }
  }
  if (path.empty()) {
    installer.reporter.ReportError(file_error::kBadSyntax, line);
    return;
  }

  // The view fills what the borders leave unless corners narrow it; the
  // corners are the window's own, kept inside the main border.
  TextUserInterface& ui = installer.ui;
  const DisplaySettings& display = ui.screen.Settings();
  const int margin = display.BordersShown();
  // With a margin of 1 this is 80 - 2 - 1 = 77 columns. Rows stay 0, which makes RowLimit keep the
  // configured limit.
  int width = 80 - 2 * margin - 1;
  int rows = 0;
  int row = kCentred;
  int column = kCentred;
  if (!corners.empty()) {
    const int edge = display.MainFramed() ? 1 : 0;
    const int left = std::clamp(corners[0].x, 1 + edge, 80 - edge);
    const int top = std::clamp(corners[0].y, 1 + edge, 25 - edge);
    // The lower bound is left, so a second corner to the left of the first cannot turn the window
    // inside out. With a single corner the window reaches to the screen's edge.
    const int right = corners.size() > 1 ? std::clamp(corners[1].x, left, 80 - edge) : 80 - edge;
    const int bottom = corners.size() > 1 ? std::clamp(corners[1].y, top, 25 - edge) : 25 - edge;
    // Corners at x 10 and 70 span 61 columns, and a framed popup leaves 57 for text; y 5 to 20
    // leaves 16 - 2 = 14 rows. The lower limit of 1 keeps a tiny window from giving zero or a
    // negative size.
    width = std::max(1, right - left + 1 - (display.PopupFramed() ? 4 : 2));
    rows = std::max(1, bottom - top + 1 - (display.PopupFramed() ? 2 : 0));
    row = top;
    column = left;
  }

  DosFileSystem& files = installer.machine.Files();
  bool tooLarge = false;
  const std::optional<std::string> bytes = ReadWholeFile(files, path, kBrowseSizeLimit, tooLarge);
  // A file that is too large has no error of its own here, unlike in AppendFile.
  if (!bytes) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(file_message::kReadingFile, {path}), line);
    return;
  }
  bool tooMany = false;
  const std::vector<std::string> lines = BrowseLines(*bytes, width, tooMany);
  // If the run goes on after this question, the first 2000 lines are shown.
  if (tooMany) installer.reporter.QueryContinue(installer.catalog.GetMessage(file_message::kTooManyLines), line);

  const std::string legend = std::string(".L \x18 \x19") + " PgUp PgDn Home End Esc";
  const std::string title = header ? *header : legend;
  // A named object, so that the limit lasts until the box has closed; a temporary would restore it
  // at once.
  RowLimit limit(ui.settings, rows);
  // An empty title, from BlankString, sets none; without UseHeader the key legend takes its place.
  // It is cleared after the box so that it cannot carry over to a later window.
  if (!title.empty()) ui.windows.SetPendingTitle(title);
  ui.prompts.ShowScrollingBox(row, column, style, lines, width);
  ui.windows.SetPendingTitle({});
}

}  // namespace qm
