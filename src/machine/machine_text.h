// Small text helpers of the machine set-up: host texts (UTF-8) to the code
// page 437 bytes the machine keeps, and "~/" in host paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The code page 437 bytes of a UTF-8 text; nullopt when it is not valid UTF-8
// or holds a character code page 437 does not have.
std::optional<std::string> Cp437FromUtf8Text(std::string_view utf8);

// "~" and "~/..." name the user's home directory ($HOME), as in a shell.
std::filesystem::path ExpandHomeDirectory(std::string_view path);

}  // namespace qm
