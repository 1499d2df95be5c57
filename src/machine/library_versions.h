// The versions of the host libraries this build runs on, for --version.
#pragma once

#include <string>

namespace qm {

// "ncursesw 6.4.20221231, libarchive 3.6.2"
std::string HostLibraryVersions();

}  // namespace qm
