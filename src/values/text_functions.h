// The values an assignment may compute: the text functions SubStringOf,
// UpperCaseOf, FullPathTo and AddressOf, the numeric functions PositionOf
// and LengthOf, and the list functions that fill a TextArray.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/value_services.h"

namespace qm {

// Texts taken from a value are cut to this length.
inline constexpr std::size_t kValueTextLimit = 254;
// Position words of SubStringOf: "end" and any larger number mean this.
inline constexpr int kSubStringMaximum = 500;
// The line format of GetFileNames and FileListFromLibrary: name, size,
// month, day, year, hour, minute, seconds.
inline constexpr char kFileLineFormat[] = "%-13s    %-7ld    %2i-%02i-%2i    %2i:%02i:%02i";

// Each function answers nullopt after it reported an error.

// The value of a Directory, String or YesOrNo assignment.
std::optional<std::string> EvaluateTextValue(ValueContext& context, std::string_view value);
// The value of a Number assignment, as text; the caller takes its leading number.
std::optional<std::string> EvaluateNumberValue(ValueContext& context, std::string_view value);

// The arguments after the function's word.
std::optional<std::string> SubStringOf(ValueContext& context, std::string_view arguments);
std::optional<std::string> UpperCaseOf(ValueContext& context, std::string_view argument);
std::optional<std::int32_t> PositionOf(ValueContext& context, std::string_view arguments);
std::optional<std::int32_t> LengthOf(ValueContext& context, std::string_view argument);
// "%04X:%04X" of a String variable's text; any other name is error 99.
std::optional<std::string> AddressOf(ValueContext& context, std::string_view name);

// A TextArray assignment without an index: GetFileNames pattern or
// FileListFromLibrary; anything else is error 239. False after an error.
bool AssignTextArray(ValueContext& context, int slot, std::string_view value);

// One line of a file list.
std::string FormatFileLine(const ListedFile& file);
// The files matching a pattern (read-only, hidden, system and archive
// attributes; names beginning with "." left out), in directory order.
std::vector<ListedFile> ListMatchingFiles(DosFileSystem& files, std::string_view pattern);

}  // namespace qm
