// Writing product libraries: a separate ".PVL" file or a set of volume files
// (".001" ...) split at given capacities, and the appended form behind an
// installer's executable.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/library_header.h"
#include "library/library_trailer.h"
#include "library/member_record.h"

namespace qm {

// Capacity of a volume file that may grow without bound.
inline constexpr std::uint64_t kNoCapacityLimit = UINT64_MAX;
// Every offset and size is a 32-bit DOS byte count with the sign bit clear.
inline constexpr std::uint64_t kLargestLibraryFile = 0x7FFFFFFF;

struct MemberData {
  // Every field but the data offset, the volume and the packed size, which
  // the writer fills in.
  MemberRecord record;
  std::vector<std::uint8_t> packed;
};

enum class BuildStatus {
  kOk,
  kFirstVolumeTooSmall,  // the directory and header alone exceed the first volume
  kDoesNotFit,           // the data needs more room than the volumes give
  kTooLarge,             // a file or offset would pass the 32-bit DOS limit
  kBadInput,             // volume and capacity counts differ, or no members
};

struct BuiltLibrary {
  BuildStatus status = BuildStatus::kOk;
  std::string detail;                           // what does not fit, and by how much
  std::vector<std::vector<std::uint8_t>> files; // the volume files, first one first
  LibraryHeader header;                         // as written, with the volume starts
  std::vector<MemberRecord> members;            // as written, with offsets and volumes
};

// Where everything of a separate library goes, from the packed sizes alone:
// the data stream is the "[PVL]" tag and the members' packed bytes in
// order; volume v holds stream bytes volumeStart[v - 1] .. volumeStart[v],
// and the first volume ends with `tail` (directory, header and offsets).
struct LibraryLayout {
  BuildStatus status = BuildStatus::kOk;
  std::string detail;
  std::vector<std::uint64_t> volumeStart;  // one more than the volumes
  LibraryHeader header;                    // as written, with the volume starts
  std::vector<MemberRecord> members;       // as written, with offsets and volumes
  std::vector<std::uint8_t> tail;
};

// records carry every field but the data offset and the volume; packedSizes
// are the members' packed sizes, in the same order.
LibraryLayout LayOutLibrary(LibraryHeader header, std::vector<MemberRecord> records,
                            std::span<const std::uint64_t> packedSizes, std::span<const std::uint64_t> capacities);

// header.volumes gives one entry per volume; capacities the largest size of
// each volume file (kNoCapacityLimit for none). One volume makes a separate
// library file. The first file holds "[PVL]", the first part of the data
// stream, the directory, the header and the four offsets; each later file
// holds only its part of the stream, so members may cross volume ends.
BuiltLibrary BuildLibraryFiles(LibraryHeader header, const std::vector<MemberData>& members,
                               std::span<const std::uint64_t> capacities);

struct AppendedModule {
  std::span<const std::uint8_t> bytes;  // the whole ".LRM" file
  std::string field;                    // from MakeModuleField
};

struct AppendedLibrary {
  LibraryHeader header;  // written with no volume table (V = 0)
  std::vector<MemberData> members;
};

struct AppendedParts {
  std::span<const std::uint8_t> program;
  std::optional<AppendedModule> module;
  std::optional<std::vector<std::uint8_t>> scrambledScript;  // already scrambled
  std::optional<AppendedLibrary> library;
};

struct BuiltProgramFile {
  BuildStatus status = BuildStatus::kOk;
  std::string detail;
  std::vector<std::uint8_t> bytes;
  LibraryTrailer trailer;
};

// The installer, then the language module with the trailer written when it
// was appended (offsets 0), the "[SCRIPT]" member, "[PVL]" and the data,
// "[PVM]" and the directory, the header, and the closing trailer.
BuiltProgramFile BuildProgramFile(const AppendedParts& parts);

}  // namespace qm
