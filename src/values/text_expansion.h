// In-place expansion of statement texts: user variables in brackets, the
// bracketed system names, the bare system words and, for numeric callers, the
// arithmetic. The vertical bar separates segments.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "values/value_services.h"
#include "values/variable_store.h"

namespace qm {

// An expanded text never grows beyond this many characters.
inline constexpr std::size_t kExpandedTextLimit = 499;
// Substitutions one pass may make; values that name each other in a circle
// would otherwise expand for ever without growing.
inline constexpr int kSubstitutionLimit = 4096;

enum class ExpandStatus {
  kOk,
  kFailed,  // an error was reported and the reporter returned (nested run): stop the statement
};

enum class ExpandMode {
  kPlain,
  kArithmetic,  // a final text made of numbers and operators is computed
};

// Expands every segment between "|" characters. With the expansion override
// on, the segment after a "|" is copied as it stands and the bars are dropped.
ExpandStatus ExpandText(ValueContext& context, std::string& text, ExpandMode mode = ExpandMode::kPlain);

// Expands one segment; "BlankString" alone becomes the empty text.
ExpandStatus ExpandSegment(ValueContext& context, std::string& text, ExpandMode mode = ExpandMode::kPlain);

// A text that begins with "[Name][n]": element n of the array followed by
// the rest of the text. A text that names no array comes back as it is;
// nullopt after a reported error (a bad index is error 90).
std::optional<std::string> GetTextArrayElement(ValueContext& context, std::string_view text);

// Element index (1-based) of an array as expansion reads it: an element up to
// the array's length, the empty text just after it, a blank beyond.
std::string TextArrayElementText(const TextArray& array, std::size_t index);

}  // namespace qm
