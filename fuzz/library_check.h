// The properties the library fuzz target checks on one input; shared with a
// unit test that replays the committed seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qm::fuzz {

// An input holds the first volume file and, after each separator, one more
// volume file (volume 2, 3, ...).
inline constexpr std::string_view kVolumeSeparator = "\n=QM-VOLUME=\n";

std::vector<std::uint8_t> JoinVolumes(const std::vector<std::vector<std::uint8_t>>& files);

// Opens the input in every form the installer knows (separate file, first
// volume of a set, appended behind a program) and unpacks every member
// through the volume reader. False when a loaded image breaks an invariant:
// more members than the directory's bytes hold, a volume table that does not
// match its count, a member that unpacks "correctly" with the wrong size or
// CRC, a record that does not survive a re-encode, a lookup that misses a
// member by its own name.
bool CheckLibraryInput(const std::uint8_t* data, std::size_t size);

}  // namespace qm::fuzz
