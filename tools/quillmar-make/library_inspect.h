// list, verify and extract: reading a library the way the installer does.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qm::tool {

// --json: one JSON object on standard output instead of the tables.
void ListLibraryCommand(const std::filesystem::path& library, bool json);
// Throws ToolError when any member fails.
void VerifyLibraryCommand(const std::filesystem::path& library, bool json);
void ExtractLibraryCommand(const std::filesystem::path& library, const std::vector<std::string>& patterns,
                           const std::filesystem::path& toDirectory);

}  // namespace qm::tool
