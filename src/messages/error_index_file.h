// The error explanation file "listerrs.idx" beside the installer: fixed
// records of 77 bytes, record n at byte n x 77 explaining error code n. A
// record is a 5-character prefix, the text, blanks up to 75 characters, then
// CR LF. The error report shows the text below the error number.
//
// Its source is a text file of lines "code explanation" (comments with '#').
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr std::size_t kErrorRecordSize = 77;
inline constexpr std::size_t kErrorRecordReadSize = 76;  // the reader takes this much of a record
inline constexpr std::size_t kErrorRecordPrefixSize = 5;
inline constexpr std::size_t kErrorTextLimit = 70;
// The prefix shows the number the user sees in four digits.
inline constexpr int kHighestErrorCode = 9999;

struct ErrorExplanation {
  int code = 0;
  std::string text;  // code page 437
  int sourceLine = 0;

  bool operator==(const ErrorExplanation&) const = default;
};

struct ErrorSourceParse {
  std::vector<ErrorExplanation> explanations;  // in source order
  std::string error;                           // "file:line: what is wrong"
  bool ok() const { return error.empty(); }
};

ErrorSourceParse ParseErrorSource(std::string_view text, std::string_view fileName);

// The number a user sees for a code: codes below 2000 are shown with 2000
// added, the start-up's own numbers (2000 and above) as they are.
int ShownErrorNumber(int code);

// One 77-byte record: "%4d " with the shown number, the text, blanks, CR LF.
// The text must be at most kErrorTextLimit characters.
std::string FormatErrorRecord(int code, std::string_view text);

// The whole file: every record up to the highest code, blank records where
// no explanation is given. Codes must be distinct and lie in 0 to
// kHighestErrorCode (ParseErrorSource checks that).
std::string BuildErrorIndex(std::span<const ErrorExplanation> explanations);

// Byte offset of record n, computed in 32 bits as the installer does.
std::uint32_t ErrorRecordOffset(int code);

// The explanation in the bytes read from a record (at most the first 76 are
// used): the text ends at the first CR (or NUL), trailing white space is
// removed, then the 5-character prefix.
std::string ExplanationFromRecord(std::span<const std::uint8_t> recordBytes);

// The explanation of a code from a whole file; nothing when the record lies
// beyond the end of the file or the code is negative.
std::optional<std::string> ReadErrorExplanation(std::span<const std::uint8_t> file, int code);

}  // namespace qm
