// The property the DOS path fuzz target checks on one input: DOS path texts
// run through the file services against two drives that are temporary
// folders holding symbolic links that lead out of them. Shared with a unit
// test that replays the committed seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

// The input is up to four path texts separated by NUL bytes. Each is used
// for every file service (create, open, write, attributes, directories,
// rename, delete, search, TRUENAME, the host path). False, with what
// happened in *finding when given, when anything outside the two drive
// folders changed, a host path names a place outside its drive, or TRUENAME
// names anything but a drive's own 8.3 path.
bool CheckDosPathInput(const std::uint8_t* data, std::size_t size, std::string* finding = nullptr);

}  // namespace qm::fuzz
