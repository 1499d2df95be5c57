/*
 * Parses the scramble key and applies it by exclusive-or to text, buffers and whole script files.
 * Building a scrambled file puts the marker before the plain text and scrambles both together;
 * reading one back checks the marker first, drops it and scrambles the rest again. The key is
 * passed to each call and not stored, so both directions must be given the same one.
 */
#include "library/scramble.h"

#include <algorithm>

#include <charconv>

namespace qm {

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out += '"';
  return out;
}

}  // namespace

ScrambleKeyParse ScrambleKeyFromSetting(const char* value) {
  if (value == nullptr || *value == '\0') return {kDefaultScrambleKey, {}};
  return ParseScrambleKey(value);
}

ScrambleKeyParse ParseScrambleKey(std::string_view text) {
  ScrambleKeyParse result;
  if (text.empty()) {
    result.error = "the scramble key is empty; write a number from 0 to 255 (decimal, or hexadecimal as 0xB7)";
    return result;
  }
  int base = 10;
  std::string_view digits = text;
  // Only the prefix is removed here, so "0x" alone leaves no digits and is reported below as not a
  // number.
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    digits = text.substr(2);
  }
  unsigned value = 0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  auto [end, ec] = std::from_chars(first, last, value, base);
  // from_chars takes no sign or blanks for an unsigned value, so "-1" fails here, and "12a" stops
  // before the end. A number too large for unsigned still consumes its digits and falls through to
  // the range error.
  if (digits.empty() || ec == std::errc::invalid_argument || end != last) {
    result.error = "the scramble key " + Quoted(text) +
                   " is not a number; write a number from 0 to 255 (decimal, or hexadecimal as 0xB7)";
    return result;
  }
  if (ec == std::errc::result_out_of_range || value > 255) {
    result.error = "the scramble key " + Quoted(text) + " is out of range; it must lie from 0 to 255";
    return result;
  }
  result.key = static_cast<std::uint8_t>(value);
  return result;
}

// Exclusive-or with the same key undoes itself: under 0xB7 the letter E, 0x45, becomes 0xF2, and
// 0xF2 becomes 0x45 again. Key 0 leaves the bytes unchanged.
void ScrambleInPlace(std::span<std::uint8_t> bytes, std::uint8_t key) {
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(b ^ key);
}

void ScrambleInPlace(std::span<char> bytes, std::uint8_t key) {
  for (char& c : bytes) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ key);
}

std::string ScrambleText(std::string_view text, std::uint8_t key) {
  std::string out(text);
  ScrambleInPlace(std::span<char>(out.data(), out.size()), key);
  return out;
}

bool HasScrambledMarker(std::span<const std::uint8_t> fileStart, std::uint8_t key) {
  if (fileStart.size() < kScrambledMarker.size()) return false;
  for (std::size_t i = 0; i < kScrambledMarker.size(); ++i) {
    // Each byte is unscrambled on the fly, so the caller's buffer stays as it was.
    if (static_cast<std::uint8_t>(fileStart[i] ^ key) != static_cast<std::uint8_t>(kScrambledMarker[i])) return false;
  }
  return true;
}

ScriptFileForm ClassifyScriptFile(std::span<const std::uint8_t> fileStart, std::uint8_t key) {
  if (HasScrambledMarker(fileStart, key)) return {true, kScrambledMarker.size()};
  return {false, 0};
}

std::vector<std::uint8_t> MakeScrambledScriptFile(std::span<const std::uint8_t> plain, std::uint8_t key) {
  std::vector<std::uint8_t> out(kScrambledMarker.size() + plain.size());
  std::copy(kScrambledMarker.begin(), kScrambledMarker.end(), out.begin());
  std::copy(plain.begin(), plain.end(), out.begin() + static_cast<std::ptrdiff_t>(kScrambledMarker.size()));
  // Runs after both copies, because HasScrambledMarker expects the marker to be scrambled under
  // the same key as the text.
  ScrambleInPlace(std::span<std::uint8_t>(out), key);
  return out;
}

std::optional<std::vector<std::uint8_t>> UnscrambleScriptFile(std::span<const std::uint8_t> file, std::uint8_t key) {
  if (!HasScrambledMarker(file, key)) return std::nullopt;
  // The marker check has proved the file at least nine bytes long, so this start is within range;
  // a file of just the marker gives an empty script.
  std::vector<std::uint8_t> out(file.begin() + static_cast<std::ptrdiff_t>(kScrambledMarker.size()), file.end());
  ScrambleInPlace(std::span<std::uint8_t>(out), key);
  return out;
}

}  // namespace qm
