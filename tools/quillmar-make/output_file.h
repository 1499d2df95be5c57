// Writing an output file so that a failure never leaves a partial file behind:
// the bytes go to a temporary file beside the target, which replaces the target
// only when everything was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qm::tool {

// Throws ToolError naming the path when the file cannot be written. The file
// gets the permission bits given (less the umask).
void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         unsigned mode = 0644);
void WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes);

}  // namespace qm::tool
