// Find-first / find-next: the record DOS leaves in the disk transfer area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/dos_datetime.h"

namespace qm {

// One entry found: what INT 21h 4Eh/4Fh return at DTA offsets 15h-2Bh.
struct FindEntry {
  std::string name;             // "NAME.EXT" upper case; ".", ".."; the volume label as 8.3
  std::uint8_t attribute = 0;   // kDosAttr* bits
  std::uint32_t size = 0;       // bytes (files above 4 GiB - 1 show 4 GiB - 1)
  DosDateTime stamp;            // last write, DOS words
};

// The state of one search, kept by the caller like the DTA: FindFirst fills
// it, FindNext moves it on. Several searches may run at the same time.
struct FindData {
  FindEntry entry;              // the entry just found
  // Search state (the reserved part of the DTA).
  std::vector<FindEntry> pending;
  std::size_t next = 0;
};

}  // namespace qm
