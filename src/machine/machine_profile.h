// The machine profile: a TOML file that sets machine facts, the DOS
// environment, the calendar and drives. examples/machine.toml documents every
// key. Unknown tables and keys, wrong types and values out of range are errors;
// the message names the file and the line ("machine.toml:12: ...").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "machine/machine_config.h"

namespace qm {

struct ProfileResult {
  bool ok = true;
  std::string error;  // one line: "FILE:LINE: what is wrong"
};

// Reads the profile file and applies it to `config`. Relative drive paths are
// taken from the profile's own directory. On any error `config` is unchanged.
ProfileResult ApplyMachineProfileFile(const std::filesystem::path& file, MachineConfig& config);

// The same for profile text; `sourceName` names it in messages.
ProfileResult ApplyMachineProfileText(std::string_view text, std::string_view sourceName,
                                      const std::filesystem::path& baseDirectory, MachineConfig& config);

// "6.22" as DOS answers it: major 6, minor 22 ("6.2" is 6.20, "20.0" is OS/2 2.0).
// Majors 2 to 9, and 10 to 99 for OS/2's DOS compatibility; minors 0 to 99.
std::optional<DosVersionFacts> ParseDosVersion(std::string_view text);

}  // namespace qm
