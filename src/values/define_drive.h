// DefineDrive letter [word ...]: the script corrects one row of the drive
// map. The letter's row becomes PRESENT and UNKNOWN, then the words
// "local", "remote", "absent", "fixed" and "removeable" set its class or
// type, later words overriding earlier ones.
#pragma once

#include <span>
#include <string_view>

#include "values/drive_map.h"

namespace qm {

// Reported when the first argument is missing, not a letter, or a letter
// followed by something other than white space.
inline constexpr int kDefineDriveBadArgument = 116;

// arguments[n] is argument n + 1 as the interpreter prepares it: the rest of
// the line from that word on. Returns 0, or the error code to report (the
// map is then unchanged).
int DefineDrive(DriveMap& drives, std::span<const std::string_view> arguments);

}  // namespace qm
