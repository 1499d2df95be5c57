// The text-file queries: Line, LineWith, LineNumberWith, PathLineNumber,
// SettingFor and TextLineCount, answered from the examined file read in
// windows of 4096 bytes, the file reopened for each window, so that memory
// stays bounded whatever the file's size.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_files.h"

namespace qm {

inline constexpr std::size_t kQueryWindowBytes = 4096;
inline constexpr int kQueryOperandError = 116;  // a missing operand, or a word list without "("

enum class TextQuery { kLine, kLineWith, kLineNumberWith, kPathLineNumber, kSettingFor, kTextLineCount };

// The query a value's words ask for: the last query word, the last other
// word as operand, and IncludeDisabled. nullopt when no word is a query word.
struct TextQueryRequest {
  TextQuery query = TextQuery::kLine;
  std::string operand;
  bool includeDisabled = false;
};
std::optional<TextQueryRequest> ReadTextQuery(const std::vector<std::string>& words);

struct TextQueryOutcome {
  int error = 0;       // kQueryOperandError, the result then empty
  std::string result;  // the text, or the decimal number
};

// Runs the query on path (none: the empty text or 0). A file that cannot be
// opened calls openFailed with the path and gives the empty result.
TextQueryOutcome RunTextQuery(DosFileSystem& files, const std::optional<std::string>& path,
                              const TextQueryRequest& request, const std::function<void(std::string_view)>& openFailed);

// Calls line(number, text) for each line of the file in order until it
// answers false. A line ends at CR LF, CR or LF; a last line without one is
// a line too. A window of 4096 bytes without any line end ends the scan.
// False when the file could not be opened.
bool ScanTextLines(DosFileSystem& files, std::string_view path,
                   const std::function<bool(std::size_t number, std::string_view text)>& line);

}  // namespace qm
