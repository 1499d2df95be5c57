// The property the media-image fuzz target checks on one input: the bytes of
// a disk image file (a FAT floppy or disk, an ISO 9660 CD, a zip archive),
// mounted as a drive's medium the way --drive and --media mount it. Shared
// with a unit test that replays the committed seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::fuzz {

// The input is written to a temporary file; one that starts with an ISO
// primary volume descriptor gets the 32 KB system area put before it, and a
// FAT or ISO image shorter than its own header claims (up to 4 MB) is
// extended with zeros, so that seeds need not carry empty sectors. The image must mount or be
// refused with one line naming it; every name the DOS file services show on
// its disks must be an 8.3 name; every file must read whole through the file
// services (as many bytes as its size) or fail as a read fault; the image
// file must not change, nothing beside the image cache may appear, and the
// cache must go when it is removed. False, with what happened in *finding
// when given, when any of that does not hold.
struct MediaImageOutcome {
  std::string refusal;             // the mount's one-line error, or empty
  std::vector<std::string> files;  // "1 A:\DIR\NAME.EXT" for each file read whole, by disk
  std::vector<std::string> labels;  // each disk's volume label, "" for none
};
bool CheckMediaImageInput(const std::uint8_t* data, std::size_t size, std::string* finding = nullptr,
                          MediaImageOutcome* outcome = nullptr);

}  // namespace qm::fuzz
