// What the installer reads of its own process on the host: where its
// executable lies and the settings it takes from the host environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// The running executable (/proc/self/exe); nothing when it cannot be read.
std::optional<std::filesystem::path> OwnExecutablePath();

// A host environment variable's value; nullptr when it is unset.
const char* HostSetting(const std::string& name);

// The last size bytes of a host file (all of it when shorter); nothing when
// it cannot be opened or is empty.
std::optional<std::vector<std::uint8_t>> ReadHostFileTail(const std::filesystem::path& file, std::size_t size);

// A data file installed with the installer: <prefix>/share/quillmar/NAME,
// found from the executable in <prefix>/bin, so an installed tree can be
// moved (or unpacked anywhere). Empty when there is none.
std::vector<std::uint8_t> InstalledDataFile(const std::string& name);

}  // namespace qm
