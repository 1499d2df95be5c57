// The one-byte scrambling of installation scripts. Every byte of a scrambled
// script is combined by exclusive-or with the ScrambleKey; the same key serves
// the EncryptString and DecryptString statements. A separate scrambled script
// file begins with the word "Encrypted", itself scrambled, so the installer
// can tell it from a plain one; a script carried inside the installer's own
// file is always scrambled and has no such marker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The key used when the setting is not given.
inline constexpr std::uint8_t kDefaultScrambleKey = 0xB7;
// The environment variable that holds the ScrambleKey setting for the
// installer and the maker tool alike.
inline constexpr std::string_view kScrambleKeyVariable = "QUILLMAR_SCRAMBLE_KEY";
// The first bytes of a separate scrambled script file, before scrambling.
inline constexpr std::string_view kScrambledMarker = "Encrypted";

struct ScrambleKeyParse {
  std::optional<std::uint8_t> key;  // set when the text was a valid key
  std::string error;                // what is wrong otherwise
};

// A key is written in decimal ("183") or in hexadecimal with 0x ("0xB7"),
// nothing else around it, and lies in 0 to 255.
ScrambleKeyParse ParseScrambleKey(std::string_view text);

// The ScrambleKey from the setting's raw value: no value (or an empty one)
// gives the default key; anything else must parse.
ScrambleKeyParse ScrambleKeyFromSetting(const char* value);

// Scrambling and unscrambling are the same operation.
void ScrambleInPlace(std::span<std::uint8_t> bytes, std::uint8_t key);
void ScrambleInPlace(std::span<char> bytes, std::uint8_t key);
std::string ScrambleText(std::string_view text, std::uint8_t key);

// Whether the first bytes of a separate script file carry the scrambled
// marker under this key (a file shorter than the marker does not).
bool HasScrambledMarker(std::span<const std::uint8_t> fileStart, std::uint8_t key);

// Where the script text begins in a separate script file: after the marker
// when the file is scrambled, at its first byte otherwise.
struct ScriptFileForm {
  bool scrambled = false;
  std::size_t textStart = 0;
};
ScriptFileForm ClassifyScriptFile(std::span<const std::uint8_t> fileStart, std::uint8_t key);

// The separate scrambled file of a plain script: the marker, then the text,
// all scrambled.
std::vector<std::uint8_t> MakeScrambledScriptFile(std::span<const std::uint8_t> plain, std::uint8_t key);

// The plain script of a separate scrambled file; nothing when the file does
// not carry the marker under this key.
std::optional<std::vector<std::uint8_t>> UnscrambleScriptFile(std::span<const std::uint8_t> file, std::uint8_t key);

}  // namespace qm
