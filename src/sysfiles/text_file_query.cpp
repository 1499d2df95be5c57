/*
 * Answers questions about a text file without loading it whole. ReadTextQuery turns the words of a
 * query into a request, and RunTextQuery checks the operand and hands a callback to ScanTextLines,
 * which feeds it numbered lines until it has its answer. The file is read window by window and
 * closed before the callback sees the lines.
 */
#include "sysfiles/text_file_query.h"

#include <array>

#include "base/ascii_text.h"
#include "machine/scoped_handle.h"
#include "values/value_text.h"

namespace qm {
namespace {

constexpr std::size_t kWordLimit = 100;

// These queries answer "0" when there is nothing to report.
bool IsQueryResultNumeric(TextQuery query) {
  return query == TextQuery::kLineNumberWith || query == TextQuery::kPathLineNumber ||
         query == TextQuery::kTextLineCount;
}

std::string TrimmedEnd(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsWhiteSpace(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

// The words of "(a, b)": upper case, one pair of quotes removed each.
std::vector<std::string> ListWords(std::string_view list) {
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= list.size() && words.size() < kWordLimit; ++at) {
    if (at < list.size() && list[at] != '(' && list[at] != ',' && list[at] != ')') continue;
    // Skips the empty stretch before "(" and between delimiters that touch.
    if (at > start) {
      const std::string word = AsciiUpperCopy(WithoutQuotes(list.substr(start, at - start)));
      if (!word.empty()) words.push_back(word);
    }
    start = at + 1;
  }
  return words;
}

// The first word must begin the line after its white space, unless disabled lines are included;
// then it may stand anywhere. DEVICE and HIMEM match "DEVICE=C:\HIMEM.SYS", but "REM
// DEVICE=C:\HIMEM.SYS" only with includeDisabled.
bool Matches(std::string_view line, const std::vector<std::string>& words, bool includeDisabled) {
  if (words.empty()) return false;
  std::size_t at;
  if (includeDisabled) {
    at = FindNoCase(line, words[0]);
    if (at == std::string_view::npos) return false;
  } else {
    at = SkipWhiteSpace(line, 0);
    if (!StartsWithNoCase(line.substr(at), words[0])) return false;
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    // Each search starts again at the first word's position, so the order of the other words does
    // not matter, but they must not stand before it.
    if (FindNoCase(line, words[i], at) == std::string_view::npos) return false;
  }
  return true;
}

// Tests the line as it stands, so leading blanks or an "@" rule it out, unlike in IsPathLine of
// the Modify block. "SET PATH =" counts in any file here.
bool IsQueryPathLine(std::string_view line) {
  if (StartsWithNoCase(line, "SET PATH =")) return true;
  if (StartsWithNoCase(line, "SET PATH=")) return line.find('=', 9) == std::string_view::npos;
  return StartsWithNoCase(line, "PATH ") || StartsWithNoCase(line, "PATH=");
}

// The value of the setting in this line: after the "=" that follows the
// first counted occurrence of the name, its blanks skipped.
std::optional<std::string> SettingIn(std::string_view line, std::string_view name) {
  for (std::size_t at = FindNoCase(line, name); at != std::string_view::npos; at = FindNoCase(line, name, at + 1)) {
    const std::size_t next = at + name.size();
    // The name has to end here: FILES is not found in "FILESX=3". "FILES = 30" passes and gives
    // "30".
    if (next < line.size() && !IsWhiteSpace(line[next]) && line[next] != '=') continue;
    if (next == line.size()) continue;
    const std::size_t eq = line.find('=', next);
    if (eq == std::string_view::npos) continue;
    return TrimmedEnd(SkipBlanksAndTabs(line.substr(eq + 1)));
  }
  return std::nullopt;
}

}  // namespace

// Words may come in any order. The last query word wins, and so does the last word that is neither
// a query nor IncludeDisabled, which becomes the operand. Without a query word there is no
// request.
std::optional<TextQueryRequest> ReadTextQuery(const std::vector<std::string>& words) {
  static constexpr std::array<std::pair<std::string_view, TextQuery>, 6> kWords = {{
      {"Line", TextQuery::kLine},
      {"LineWith", TextQuery::kLineWith},
      {"LineNumberWith", TextQuery::kLineNumberWith},
      {"PathLineNumber", TextQuery::kPathLineNumber},
      {"SettingFor", TextQuery::kSettingFor},
      {"TextLineCount", TextQuery::kTextLineCount},
  }};
  TextQueryRequest request;
  bool found = false;
  for (const std::string& word : words) {
    if (EqualsNoCase(word, "IncludeDisabled")) {
      request.includeDisabled = true;
      continue;
    }
    bool queryWord = false;
    for (const auto& [name, query] : kWords) {
      if (!EqualsNoCase(word, name)) continue;
      request.query = query;
      queryWord = found = true;
    }
    if (!queryWord) request.operand = word;
  }
  if (!found) return std::nullopt;
  return request;
}

// Calls line with numbers from 1 until it returns false. CR, LF and CR LF each end a line. The
// text points into the window, which the next round overwrites, so the callback must copy what it
// keeps. False is returned only if the file could not be opened at the start.
bool ScanTextLines(DosFileSystem& files, std::string_view path,
                   const std::function<bool(std::size_t number, std::string_view text)>& line) {
  std::array<std::uint8_t, kQueryWindowBytes> window{};
  std::uint32_t offset = 0;
  std::size_t number = 0;
  bool afterCr = false;  // the last window's last line ended with CR: a LF here belongs to it
  for (;;) {
    // Opened anew for each window, so no handle is held while the callback runs.
    DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
    if (!opened) return number > 0 || offset > 0;
    std::size_t filled = 0;
    {
      ScopedHandle file(files, *opened);
      if (!files.Seek(file.Get(), static_cast<std::int32_t>(offset), DosSeek::kFromStart)) return true;
      // A read may deliver less than asked for, so reading goes on until the window is full or the
      // file ends; a window not filled is then the last one.
      while (filled < window.size()) {
        DosResult<std::size_t> read = files.Read(file.Get(), std::span<std::uint8_t>(window).subspan(filled));
        if (!read || *read == 0) break;
        filled += *read;
      }
    }
    if (filled == 0) return true;
    const std::string_view bytes(reinterpret_cast<const char*>(window.data()), filled);
    const bool full = filled == window.size();
    std::size_t start = 0;
    // A CR LF pair was split between two windows. Without this step its LF would count as an extra
    // blank line.
    if (afterCr && bytes[0] == '\n') start = 1;
    afterCr = false;
    std::size_t used = start;
    for (std::size_t at = start; at < bytes.size(); ++at) {
      if (bytes[at] != '\r' && bytes[at] != '\n') continue;
      std::size_t next = at + 1;
      if (bytes[at] == '\r') {
        if (next < bytes.size() && bytes[next] == '\n') {
          ++next;
        } else if (next == bytes.size()) {
          afterCr = true;
        }
      }
      if (!line(++number, bytes.substr(start, at - start))) return true;
      start = used = next;
      // The loop adds 1 again, which brings it to the start of the next line.
      at = next - 1;
    }
    if (!full) {
      if (start < bytes.size()) line(++number, bytes.substr(start));
      return true;
    }
    // The offset would not move, and the same bytes would be read again without end.
    if (used == 0) return true;  // a window without a line end ends the scan
    // Advances past the last complete line only: if that ends at byte 500 of a full window, the
    // next window starts there and reads the cut line again as a whole.
    offset += static_cast<std::uint32_t>(used);
  }
}

TextQueryOutcome RunTextQuery(DosFileSystem& files, const std::optional<std::string>& path,
                              const TextQueryRequest& request, const std::function<void(std::string_view)>& openFailed) {
  TextQueryOutcome outcome;
  const bool needsOperand = request.query != TextQuery::kPathLineNumber && request.query != TextQuery::kTextLineCount;
  const std::string_view operand = TrimBlanksAndTabs(request.operand);
  const bool wordList = request.query == TextQuery::kLineWith || request.query == TextQuery::kLineNumberWith;
  // A word list needs an operand, so an empty one is caught by the first half and operand[0]
  // exists in the second.
  if ((needsOperand && operand.empty()) || (wordList && operand[0] != '(')) {
    outcome.error = kQueryOperandError;
    return outcome;
  }
  const bool numeric = IsQueryResultNumeric(request.query);
  // Set before anything can fail, so a missing path, a failed open and a search without a match
  // all give "0".
  if (numeric) outcome.result = "0";
  if (!path) return outcome;

  const std::vector<std::string> words = wordList ? ListWords(operand) : std::vector<std::string>{};
  const std::size_t wanted = request.query == TextQuery::kLine ? static_cast<std::size_t>(LeadingNumber(operand)) : 0;
  std::size_t count = 0;
  std::optional<std::string> found;
  const bool opened = ScanTextLines(files, *path, [&](std::size_t number, std::string_view text) {
    count = number;
    switch (request.query) {
      case TextQuery::kLine:
        if (number == wanted) found = TrimmedEnd(text);
        return number < wanted;
      case TextQuery::kLineWith:
        if (Matches(text, words, request.includeDisabled)) found = TrimmedEnd(text);
        return !found;
      case TextQuery::kLineNumberWith:
        if (Matches(text, words, request.includeDisabled)) found = std::to_string(number);
        return !found;
      case TextQuery::kPathLineNumber:
        if (IsQueryPathLine(text)) found = std::to_string(number);
        // Does not stop at a match, so the number of the last PATH line is the one reported.
        return true;
      case TextQuery::kSettingFor:
        found = SettingIn(text, operand);
        return !found;
      case TextQuery::kTextLineCount:
        // The count is taken from the line number above, so the scan just has to run to the end.
        return true;
    }
    return false;
  });
  if (!opened) {
    if (openFailed) openFailed(*path);
    return outcome;
  }
  if (request.query == TextQuery::kTextLineCount) {
    outcome.result = std::to_string(count);
  } else if (found) {
    outcome.result = *found;
  }
  return outcome;
}

}  // namespace qm
