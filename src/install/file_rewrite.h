// Replacing a file's whole contents without ever leaving it half written.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace qm {

// Writes bytes as the new contents of path: a temporary file beside it is
// written, checked and closed, and only then takes the old file's place.
// False when any step failed; the old file (or its absence) is then as it
// was and no temporary file is left.
bool WriteWholeFile(DosFileSystem& files, std::string_view path, std::span<const std::uint8_t> bytes);

// The whole contents of a file of fewer than limit bytes; nothing when it
// cannot be opened or read. tooLarge is set (and nothing returned) when the
// file has limit bytes or more.
std::optional<std::string> ReadWholeFile(DosFileSystem& files, std::string_view path, std::uint32_t limit,
                                         bool& tooLarge);

}  // namespace qm
