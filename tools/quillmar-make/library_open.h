// A library opened from host files for list, verify, extract and bundle.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/library_reader.h"
#include "library/library_writer.h"
#include "library_host_files.h"

namespace qm::tool {

struct OpenedLibrary {
  std::filesystem::path path;
  std::unique_ptr<HostFileSource> file;  // the first volume, or the installer
  std::unique_ptr<HostVolumes> volumes;
  LibraryImage image;
};

// A ".PVL", a first volume or an installer carrying a library; throws
// ToolError "path: what is wrong".
OpenedLibrary OpenHostLibrary(const std::filesystem::path& path);

// The packed bytes of every member, in directory order, for re-writing the
// library in another form; throws ToolError when data is missing.
std::vector<MemberData> ReadPackedMembers(OpenedLibrary& library);

// "implode ascii 4096", "stored", or "implode" when the stream's first two
// bytes cannot be read.
std::string DescribePacking(OpenedLibrary& library, const MemberRecord& member);

}  // namespace qm::tool
