// The library manifest (TOML) that build-library reads: the product's
// identity, destination directories, volumes and members. Every problem is
// reported as a ToolError "manifest:line: what is wrong".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/codec/implode.h"

namespace qm::tool {

enum class PackingChoice { kAuto, kImplode, kStored };

struct PackingRequest {
  PackingChoice choice = PackingChoice::kAuto;
  LiteralMode literals = LiteralMode::kBinary;
  unsigned dictionary = 4096;
  PackLevel level = PackLevel::kExact;
};

struct ManifestVolume {
  std::string diskName;  // code page 437
  std::string label;
  std::optional<std::uint64_t> size;  // bytes on the disk; none = no limit
  std::uint64_t reserve = 0;          // bytes kept free for other files
  std::uint64_t cluster = 512;        // files take whole clusters
  int line = 0;
};

struct ManifestMember {
  std::filesystem::path source;
  std::string name;  // upper case 8.3
  std::array<std::uint16_t, 3> groups{};
  std::array<std::uint16_t, 3> queueTogether{};
  std::uint16_t destination = 0;
  std::uint8_t attributes = 0x20;
  std::optional<std::uint16_t> date;  // DOS words; none: from the file
  std::optional<std::uint16_t> time;
  PackingRequest packing;
  std::uint8_t queueFlags = 0x82;
  int line = 0;
};

struct LibraryManifest {
  std::string file;  // as given, for messages
  std::string name;  // base name of the output files, upper case, up to 8 characters
  std::string title;
  std::string version;
  std::string defaultDirectory;
  bool diskId = false;
  bool requireFixedDrive = false;
  bool volumeFiles = false;  // ".001" ... rather than one ".PVL"
  std::vector<std::string> destinations;
  std::vector<ManifestVolume> volumes;
  std::vector<ManifestMember> members;
  int libraryLine = 0;
};

LibraryManifest ReadLibraryManifest(const std::filesystem::path& manifest);

}  // namespace qm::tool
