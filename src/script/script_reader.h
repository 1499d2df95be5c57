// Splitting a script's bytes into ScriptLine records: chunks of at most 4095
// bytes, lines carried from one chunk into the next, "->" continuation, ";;"
// comments, the line-length limit and the InCase balance count.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "script/script_line.h"

namespace qm {

// The size of the chunks the script is read in.
inline constexpr std::size_t kScriptChunkSize = 4095;
// A line of this many characters or more is refused.
inline constexpr std::size_t kScriptLineLimit = 512;
// Scripts longer than this many bytes show the reading progress bar.
inline constexpr std::uint32_t kProgressBarThreshold = 10000;
// Shown error numbers of the reader's failures.
inline constexpr int kShownLineTooLong = 2189;
inline constexpr int kShownInCaseUnbalanced = 2242;

enum class ReadStatus {
  kOk,
  kLineTooLong,        // print ReadFailureText and end the run with the ExitCode
  kCannotUnscramble,   // a scrambled chunk but no unscrambling hook: a caller's mistake
};

struct ScriptReaderHooks {
  // Removes the scrambling of a chunk in place; needed for scrambled scripts.
  std::function<void(std::span<char> chunk)> unscramble;
  // The variable store's scan of every non-empty line (1-based line number),
  // which counts the numbered variables the script uses. May be empty.
  std::function<void(int lineNumber, std::string_view text)> scanLine;
  // Called for the lines "SetDirectVideo On" and "SetDirectVideo Off" so that
  // the setting holds from the start of the user interface. Leave it empty
  // when compatible screen writes were forced on the command line.
  std::function<void(bool on)> setDirectVideo;
  // Called after every chunk with the bytes consumed so far and the script
  // length; the start-up draws its console bar from it (see
  // ShowsReadingProgress and ReadingProgressBar).
  std::function<void(std::uint32_t consumed, std::uint32_t total)> progress;
};

// Reads one script into a StatementList. A reader is used for one script: it
// keeps the line being built from one chunk to the next, the line counter,
// the consumed length and the InCase balance.
class ScriptReader {
 public:
  ScriptReader(StatementList& list, std::uint32_t totalLength, ScriptReaderHooks hooks);

  // Splits one chunk into lines and appends their records. Bytes beyond the
  // script length are ignored. While the script is not consumed, a line that
  // runs into the end of the chunk stays in the buffer and continues with the
  // next chunk; the chunk that completes the script also ends its last line.
  ReadStatus ReadScriptLines(std::span<const char> chunk, bool scrambled);

  // Ends the line still in the buffer when the chunks ended before the script
  // length was reached (a short read); nothing to do otherwise.
  ReadStatus Finish();

  // InCase lines less EndInCase lines seen so far; the script is accepted
  // only when this is 0 once it is read.
  int InCaseCount() const { return inCaseCount_; }
  bool InCaseBalanced() const { return inCaseCount_ == 0; }

  std::uint32_t Consumed() const { return consumed_; }
  std::uint32_t TotalLength() const { return total_; }
  int LineCount() const { return lineCount_; }

 private:
  ReadStatus EndLine();
  void AppendRecord(std::optional<std::string> text);

  StatementList& list_;
  std::uint32_t total_;
  ScriptReaderHooks hooks_;

  std::string line_;            // the line being built
  bool lineStarted_ = false;    // something of the current line has been read
  bool lineOverflow_ = false;   // the line reached the limit; the rest is not kept
  bool skipContinuation_ = false;  // inside the white space after "->"
  bool skipLineFeed_ = false;   // a line feed right after a line end belongs to it
  bool firstInChunk_ = false;
  int lineCount_ = 0;
  int inCaseCount_ = 0;
  std::uint32_t consumed_ = 0;
};

// Reads a whole script held in memory, chunk by chunk as the installer reads
// its files. Returns the first failure, or kOk; the InCase balance is left to
// the caller (ScriptReader::InCaseBalanced).
ReadStatus ReadScriptText(ScriptReader& reader, std::string_view script, bool scrambled);

// Removes leading white space, cuts the line at its first ";;" and removes
// trailing white space.
std::string_view PreprocessLine(std::string_view line);

// The console texts of the reader's failures: "\nError Code 2189\n" for a long
// line, "\nError Code 2242" for unbalanced InCase lines.
std::string ReadFailureText(ReadStatus status);
std::string InCaseBalanceFailureText();

// Whether the reading progress bar is shown for a script of this length, the
// 21 blanks printed before it, and the bar itself: 20 backspaces, then
// consumed x 20 / total small squares (FEh) and blanks up to 20.
bool ShowsReadingProgress(std::uint32_t totalLength);
std::string ReadingProgressStart();
std::string ReadingProgressBar(std::uint32_t consumed, std::uint32_t total);

}  // namespace qm
