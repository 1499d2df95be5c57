/*
 * Converts the trailer to and from its fixed bytes, finds it near the end of a file and checks
 * what it announces. Locating reads the tail, searches it backwards for the signature and decodes
 * the bytes around the hit. The signature alone proves little, so a second step looks for the
 * counted tags at the stored offsets before a library or script is reported.
 */
#include "library/library_trailer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "library/record_bytes.h"

namespace qm {

namespace rb = record_bytes;

std::array<std::uint8_t, kTrailerSize> EncodeLibraryTrailer(const LibraryTrailer& trailer) {
  std::array<std::uint8_t, kTrailerSize> bytes{};
  std::span<std::uint8_t> out(bytes);
  rb::Put32(out, trailer_field::kModuleOffset, trailer.moduleOffset);
  out[trailer_field::kModuleFieldLength] = kModuleFieldSize;
  std::string field = trailer.moduleField;
  // Pads or cuts the field to exactly 14 characters. It fills bytes 5 to 18, so a longer text
  // would run over the signature's length byte at 19.
  field.resize(kModuleFieldSize, ' ');
  std::copy(field.begin(), field.end(), out.begin() + trailer_field::kModuleField);
  out[trailer_field::kSignatureLength] = static_cast<std::uint8_t>(kLibrarySignature.size());
  std::copy(kLibrarySignature.begin(), kLibrarySignature.end(), out.begin() + trailer_field::kSignature);
  rb::Put32(out, trailer_field::kScriptOffset, trailer.offsets.script);
  rb::Put32(out, trailer_field::kHeaderOffset, trailer.offsets.header);
  rb::Put32(out, trailer_field::kDataOffset, trailer.offsets.data);
  rb::Put32(out, trailer_field::kDirectoryOffset, trailer.offsets.directory);
  return bytes;
}

// Checks neither the signature nor the length bytes: the caller must already have found the
// trailer.
LibraryTrailer DecodeLibraryTrailer(std::span<const std::uint8_t, kTrailerSize> bytes) {
  LibraryTrailer trailer;
  trailer.moduleOffset = rb::Get32(bytes, trailer_field::kModuleOffset);
  trailer.moduleField.assign(reinterpret_cast<const char*>(bytes.data() + trailer_field::kModuleField), kModuleFieldSize);
  trailer.offsets.script = rb::Get32(bytes, trailer_field::kScriptOffset);
  trailer.offsets.header = rb::Get32(bytes, trailer_field::kHeaderOffset);
  trailer.offsets.data = rb::Get32(bytes, trailer_field::kDataOffset);
  trailer.offsets.directory = rb::Get32(bytes, trailer_field::kDirectoryOffset);
  return trailer;
}

std::optional<std::string> MakeModuleField(std::string_view moduleFileName) {
  // Two of the 14 characters are the brackets, which leaves 12 for the name. "english.lrm" has 11,
  // so one blank is added and the result is "[ENGLISH.LRM ]".
  if (moduleFileName.empty() || moduleFileName.size() > kModuleFieldSize - 2) return std::nullopt;
  std::string field = "[";
  for (char c : moduleFileName) field += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  field.resize(kModuleFieldSize - 1, ' ');
  field += ']';
  return field;
}

std::string NoModuleField() { return std::string(kModuleFieldSize, ' '); }

bool FieldNamesModule(std::string_view moduleField) {
  return !moduleField.empty() && moduleField[0] == '[' && !moduleField.starts_with("[IML");
}

std::optional<std::size_t> FindTrailerInTail(std::span<const std::uint8_t> tail) {
  const std::size_t signatureEnd = kTrailerSize - trailer_field::kSignature;  // 28 bytes from the signature on
  if (tail.size() < kTrailerSize) return std::nullopt;
  // Walks from the last place where 28 bytes still follow down to 20, where a trailer would begin
  // at byte 0 of the tail. In a tail of 48 bytes the start value is 21 and only position 20 is
  // tried. The decrement inside the condition lets the unsigned counter stop without passing below
  // zero first.
  for (std::size_t at = tail.size() - signatureEnd + 1; at-- > trailer_field::kSignature;) {
    if (std::equal(kLibrarySignature.begin(), kLibrarySignature.end(), tail.begin() + static_cast<std::ptrdiff_t>(at))) {
      return at - trailer_field::kSignature;
    }
  }
  return std::nullopt;
}

std::optional<TrailerLocation> LocateLibraryTrailer(const ByteSource& file) {
  std::uint64_t size = file.Size();
  std::uint64_t tailStart = size > kTrailerSearchSize ? size - kTrailerSearchSize : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - tailStart));
  if (!ReadExactly(file, tailStart, tail)) return std::nullopt;
  std::optional<std::size_t> at = FindTrailerInTail(tail);
  if (!at) return std::nullopt;
  TrailerLocation location;
  location.start = tailStart + *at;
  // The search returns only positions with a full 48 bytes behind them, so this fixed-size view
  // stays inside the tail.
  location.trailer = DecodeLibraryTrailer(std::span<const std::uint8_t, kTrailerSize>(tail.data() + *at, kTrailerSize));
  return location;
}

// The length byte must equal the tag's size even when case is ignored. An offset whose bytes
// cannot be read in full counts as no tag, so offsets from a file can be passed in unchecked.
bool HasCountedTag(const ByteSource& file, std::uint64_t offset, std::string_view tag, bool ignoreCase) {
  std::vector<std::uint8_t> bytes(tag.size() + 1);
  if (!ReadExactly(file, offset, bytes) || bytes[0] != tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    unsigned char have = bytes[i + 1];
    unsigned char want = static_cast<unsigned char>(tag[i]);
    if (ignoreCase) {
      have = static_cast<unsigned char>(std::toupper(have));
      want = static_cast<unsigned char>(std::toupper(want));
    }
    if (have != want) return false;
  }
  return true;
}

AppendedContents ExamineAppendedContents(const ByteSource& file, const TrailerLocation& location) {
  const LibraryTrailer& trailer = location.trailer;
  AppendedContents contents;
  contents.module = FieldNamesModule(trailer.moduleField);
  // Must be settled before the script, whose end depends on it.
  contents.library = trailer.offsets.data != 0 && HasCountedTag(file, trailer.offsets.data, kDataTag) &&
                     HasCountedTag(file, trailer.offsets.directory, kDirectoryTag);
  contents.script = trailer.offsets.script != 0 && HasCountedTag(file, trailer.offsets.script, kScriptTag, true);
  if (contents.script) {
    // With S = 5000 and P = 6000 the text runs from 5009 up to, but not including, 6000. Both
    // bounds stay 0 when there is no script.
    contents.scriptStart = std::uint64_t{trailer.offsets.script} + kScriptTagSize;
    contents.scriptEnd = contents.library ? trailer.offsets.data : location.start;
    // A script member whose end lies before its start holds no text.
    if (contents.scriptEnd < contents.scriptStart) contents.scriptEnd = contents.scriptStart;
  }
  return contents;
}

}  // namespace qm
