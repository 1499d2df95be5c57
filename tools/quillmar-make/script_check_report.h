// What check and bundle share: the ScrambleKey a command uses, and a script
// compiled as the installer compiles it with its errors printed as
// "SCRIPT:LINE: message" on standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qm::tool {

// --key when given, else the QUILLMAR_SCRAMBLE_KEY setting, else the default.
std::uint8_t ResolveScrambleKey(const std::string& keyOption);

// Prints every error of the script (plain or scrambled with key); true when
// there is none. The explanations come from errorIndex (listerrs.idx bytes;
// empty: the code alone).
bool ReportScriptCheck(const std::string& scriptPath, std::span<const std::uint8_t> script, std::uint8_t key,
                       std::span<const std::uint8_t> errorIndex);

}  // namespace qm::tool
