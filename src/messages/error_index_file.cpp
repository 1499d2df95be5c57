/*
 * Turns the source text of error explanations into a file of fixed-size records and gets single
 * explanations back out of it. ParseErrorSource checks the source and stops at the first bad line;
 * its entries go to BuildErrorIndex, which writes one record per code, gaps included. Reading goes
 * the other way: ErrorRecordOffset finds the record and ExplanationFromRecord strips the prefix
 * and padding. A record's position alone ties it to its code, since the number in the prefix is
 * not read back.
 */
#include "messages/error_index_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "base/ascii_text.h"
#include "messages/source_text.h"

namespace qm {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

ErrorSourceParse ParseErrorSource(std::string_view text, std::string_view fileName) {
  ErrorSourceParse result;
  std::map<int, int> lineOfCode;
  // Drops the entries parsed so far, so a failed parse carries an error and no explanations.
  auto fail = [&](int lineNumber, const std::string& what) {
    result.explanations.clear();
    result.error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + what;
    return result;
  };
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without the npos test the last line would loop for ever when it has no newline: npos + 1
    // wraps to 0 and substr would give the whole text again.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = TrimBlanksAndTabs(line);
    if (line.empty() || line.starts_with('#')) continue;

    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0) return fail(lineNumber, "a line must start with an error code (or '#' for a comment)");
    if (digits < line.size() && !IsBlankOrTab(line[digits])) {
      return fail(lineNumber, "the error code must be followed by a blank and the explanation");
    }
    int code = 0;
    auto [ptr, ec] = std::from_chars(line.data(), line.data() + digits, code);
    // The ec test is needed as well as the range test, because from_chars leaves code at 0 when
    // the number does not fit an int.
    if (ec != std::errc{} || code > kHighestErrorCode) {
      return fail(lineNumber, "the error code " + std::string(line.substr(0, digits)) + " is too large; codes run to " +
                                  std::to_string(kHighestErrorCode));
    }
    const std::string_view explanation = SkipBlanksAndTabs(line.substr(digits));
    if (explanation.empty()) return fail(lineNumber, "error " + std::to_string(code) + " has no explanation");
    // emplace keeps an existing entry, so on a duplicate seen->second is still the line that
    // explained the code first.
    auto [seen, inserted] = lineOfCode.emplace(code, lineNumber);
    if (!inserted) {
      return fail(lineNumber, "error " + std::to_string(code) + " is explained twice (first on line " +
                                  std::to_string(seen->second) + ")");
    }
    SourceTextConversion converted = SourceLineToCp437(explanation);
    if (!converted.ok()) return fail(lineNumber, converted.error);
    // The limit is applied after the conversion because it counts the bytes a record stores, not
    // those of the source line.
    if (converted.bytes.size() > kErrorTextLimit) {
      return fail(lineNumber, "the explanation has " + std::to_string(converted.bytes.size()) +
                                  " characters; at most " + std::to_string(kErrorTextLimit) + " are allowed");
    }
    result.explanations.push_back({code, std::move(converted.bytes), lineNumber});
  }
  return result;
}

int ShownErrorNumber(int code) { return code < 2000 ? code + 2000 : code; }

std::string FormatErrorRecord(int code, std::string_view text) {
  char prefix[16];
  // Code 5 gives "2005 ". The remainder keeps the number within four digits, so the prefix stays
  // at five characters.
  std::snprintf(prefix, sizeof prefix, "%4d ", ShownErrorNumber(code) % 10000);
  std::string record(prefix);
  record.append(text.substr(0, kErrorTextLimit));
  // 5 prefix and at most 70 text characters fill 75 = 77 - 2 places; a text of 3 gets 67 blanks.
  record.resize(kErrorRecordSize - 2, ' ');
  record += "\r\n";
  return record;
}

std::string BuildErrorIndex(std::span<const ErrorExplanation> explanations) {
  // Starting at -1 makes an empty list give no records and an empty file; a highest code of 10
  // gives 11 records, 847 bytes.
  int highest = -1;
  for (const ErrorExplanation& e : explanations) highest = std::max(highest, e.code);
  std::vector<std::string_view> texts(static_cast<std::size_t>(highest + 1));
  for (const ErrorExplanation& e : explanations) {
    if (e.code >= 0) texts[static_cast<std::size_t>(e.code)] = e.text;
  }
  std::string file;
  file.reserve(texts.size() * kErrorRecordSize);
  for (std::size_t code = 0; code < texts.size(); ++code) file += FormatErrorRecord(static_cast<int>(code), texts[code]);
  return file;
}

// Code 10 gives 770. Callers must rule out negative codes first, since the cast would turn them
// into huge offsets.
std::uint32_t ErrorRecordOffset(int code) {
  return static_cast<std::uint32_t>(code) * static_cast<std::uint32_t>(kErrorRecordSize);
}

std::string ExplanationFromRecord(std::span<const std::uint8_t> recordBytes) {
  std::span<const std::uint8_t> bytes = recordBytes.first(std::min(recordBytes.size(), kErrorRecordReadSize));
  auto end = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c == '\r' || c == '\0'; });
  std::string text(bytes.begin(), end);
  while (!text.empty() && IsWhiteSpace(text.back())) text.pop_back();
  // Trimming comes before the prefix is removed, so a blank record such as "2003 " plus padding
  // shrinks to 4 characters. substr(5) would throw on that, hence the early return.
  if (text.size() <= kErrorRecordPrefixSize) return {};
  return text.substr(kErrorRecordPrefixSize);
}

std::optional<std::string> ReadErrorExplanation(std::span<const std::uint8_t> file, int code) {
  if (code < 0) return std::nullopt;
  std::uint64_t offset = ErrorRecordOffset(code);
  if (offset >= file.size()) return std::nullopt;
  return ExplanationFromRecord(file.subspan(static_cast<std::size_t>(offset)));
}

}  // namespace qm
