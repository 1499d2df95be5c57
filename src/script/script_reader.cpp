/*
 * Turns the bytes of a script into ScriptLine records. ReadScriptLines walks a copy of each chunk
 * byte by byte and builds line_; at a line end, EndLine trims the text, counts InCase lines, calls
 * the hooks and passes the result to AppendRecord. The unfinished line and its flags stay in
 * members, so a chunk may end anywhere, even between a carriage return and its line feed. Failures
 * come back as a ReadStatus, and the functions at the end build the console texts.
 */
#include "script/script_reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/ascii_text.h"

namespace qm {

namespace {

constexpr char kEndOfFileMark = '\x1A';

}  // namespace

std::string_view PreprocessLine(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && IsWhiteSpace(line[start])) ++start;
  line.remove_prefix(start);
  // The cut comes before the trailing trim so that blanks in front of the comment go too: "  Beep
  // ;; twice" becomes "Beep".
  if (std::size_t comment = line.find(";;"); comment != std::string_view::npos) line = line.substr(0, comment);
  while (!line.empty() && IsWhiteSpace(line.back())) line.remove_suffix(1);
  return line;
}

ScriptReader::ScriptReader(StatementList& list, std::uint32_t totalLength, ScriptReaderHooks hooks)
    : list_(list), total_(totalLength), hooks_(std::move(hooks)) {}

void ScriptReader::AppendRecord(std::optional<std::string> text) {
  ScriptLine record;
  record.text = std::move(text);
  record.line = static_cast<std::int32_t>(lineCount_ - 1);
  record.ownsTextBlock = firstInChunk_;
  firstInChunk_ = false;
  list_.push_back(std::move(record));
}

ReadStatus ScriptReader::EndLine() {
  // The raw line is measured, with its indentation and comment: 511 characters pass, 512 fail. A
  // refused line is neither counted nor recorded.
  const bool tooLong = lineOverflow_ || line_.size() >= kScriptLineLimit;
  std::string raw = std::move(line_);
  line_.clear();
  lineStarted_ = false;
  lineOverflow_ = false;
  skipContinuation_ = false;
  if (tooLong) return ReadStatus::kLineTooLong;

  ++lineCount_;
  const std::string_view text = PreprocessLine(raw);
  if (text.empty()) {
    AppendRecord(std::nullopt);
    return ReadStatus::kOk;
  }
  if (hooks_.scanLine) hooks_.scanLine(lineCount_, text);
  if (StartsWithNoCase(text, "InCase")) ++inCaseCount_;
  if (StartsWithNoCase(text, "EndInCase")) --inCaseCount_;
  if (hooks_.setDirectVideo) {
    if (EqualsNoCase(text, "SetDirectVideo On")) hooks_.setDirectVideo(true);
    if (EqualsNoCase(text, "SetDirectVideo Off")) hooks_.setDirectVideo(false);
  }
  AppendRecord(std::string(text));
  return ReadStatus::kOk;
}

ReadStatus ScriptReader::ReadScriptLines(std::span<const char> chunk, bool scrambled) {
  // Clamping consumed_ keeps the unsigned subtraction from wrapping. With 5000 bytes in all and
  // 4095 consumed, at most 905 of the next chunk are taken.
  const std::uint32_t room = total_ - std::min(consumed_, total_);
  std::vector<char> bytes(chunk.begin(), chunk.begin() + std::min<std::size_t>(chunk.size(), room));
  if (scrambled) {
    if (!hooks_.unscramble) return ReadStatus::kCannotUnscramble;
    hooks_.unscramble(std::span<char>(bytes));
  }
  consumed_ += static_cast<std::uint32_t>(bytes.size());
  if (hooks_.progress) hooks_.progress(consumed_, total_);
  firstInChunk_ = true;

  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (c == '\n') continue;
    }
    // Line ends are skipped here too, so blank lines after "->" vanish and the joined lines make
    // one record.
    if (skipContinuation_) {
      if (IsBlankOrTab(c) || c == '\r' || c == '\n') continue;
      skipContinuation_ = false;
    }
    if (c == '>' && !line_.empty() && line_.back() == '-' && !lineOverflow_) {
      // "->": join the next line with one blank.
      line_.pop_back();
      while (!line_.empty() && line_.back() == ' ') line_.pop_back();
      line_.push_back(' ');
      skipContinuation_ = true;
      continue;
    }
    // The end-of-file mark ends a line like the other two; reading goes on behind it.
    if (c == '\r' || c == '\n' || c == kEndOfFileMark) {
      if (ReadStatus status = EndLine(); status != ReadStatus::kOk) return status;
      // The flag survives the end of a chunk. A line feed does not set it, so two in a row still
      // give an empty line.
      skipLineFeed_ = (c != '\n');
      continue;
    }
    lineStarted_ = true;
    if (line_.size() < kScriptLineLimit) {
      line_.push_back(c);
    } else {
      lineOverflow_ = true;
    }
  }
  if (consumed_ >= total_ && lineStarted_) return EndLine();
  return ReadStatus::kOk;
}

ReadStatus ScriptReader::Finish() {
  if (lineStarted_) return EndLine();
  return ReadStatus::kOk;
}

ReadStatus ReadScriptText(ScriptReader& reader, std::string_view script, bool scrambled) {
  std::size_t offset = 0;
  while (offset < script.size() && reader.Consumed() < reader.TotalLength()) {
    const std::size_t count = std::min(kScriptChunkSize, script.size() - offset);
    if (ReadStatus status = reader.ReadScriptLines(std::span<const char>(script.data() + offset, count), scrambled);
        status != ReadStatus::kOk) {
      return status;
    }
    offset += count;
  }
  return reader.Finish();
}

std::string ReadFailureText(ReadStatus status) {
  if (status != ReadStatus::kLineTooLong) return {};
  char text[32];
  std::snprintf(text, sizeof text, "\nError Code %d\n", kShownLineTooLong);
  return text;
}

std::string InCaseBalanceFailureText() {
  char text[32];
  std::snprintf(text, sizeof text, "\nError Code %d", kShownInCaseUnbalanced);
  return text;
}

bool ShowsReadingProgress(std::uint32_t totalLength) { return totalLength > kProgressBarThreshold; }

std::string ReadingProgressStart() { return std::string(21, ' '); }

std::string ReadingProgressBar(std::uint32_t consumed, std::uint32_t total) {
  constexpr int kWidth = 20;
  int filled = kWidth;
  if (total != 0) {
    // Widened to 64 bits because consumed x 20 can exceed 32. 4095 of 12000 bytes gives 81900 /
    // 12000 = 6 squares and 14 blanks.
    filled = static_cast<int>(std::min<std::uint64_t>(std::uint64_t{consumed} * kWidth / total, kWidth));
  }
  // The backspaces return the cursor to the second of the 21 start columns, so each bar overwrites
  // the one before.
  std::string bar(kWidth, '\b');
  bar.append(static_cast<std::size_t>(filled), '\xFE');
  bar.append(static_cast<std::size_t>(kWidth - filled), ' ');
  return bar;
}

}  // namespace qm
