// Making directory paths level by level, as the copy engine and the write
// probe do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_files.h"

namespace qm {

// name inside directory: one "\\" between them, whatever either brings.
std::string PathIn(std::string_view directory, std::string_view name);

bool IsDirectory(DosFileSystem& files, std::string_view path);
// Makes every missing level of path ("C:\A\B" makes C:\A, then C:\A\B); the
// levels made, shallowest first. Stops at the first level that fails.
std::vector<std::string> MakeDirectoryLevels(DosFileSystem& files, std::string_view path);
// Whether the directory exists once the missing levels are made.
bool MakeDirectoryPath(DosFileSystem& files, std::string_view path);

}  // namespace qm
