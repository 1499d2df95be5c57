// Text of the maker's sources: UTF-8 in the file, code page 437 in the
// built files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct SourceTextConversion {
  std::string bytes;  // code page 437
  std::string error;  // set when a character cannot be converted
  bool ok() const { return error.empty(); }
};

// Converts one line of a source. Control characters are refused: a tab or a
// stray carriage return in a message is almost always a slip of the editor.
SourceTextConversion SourceLineToCp437(std::string_view utf8);

// The UTF-8 form of code page 437 bytes for writing a source back; nothing
// when a byte would not read back as itself.
std::optional<std::string> Cp437ToSourceLine(std::string_view cp437);

}  // namespace qm
