// The 48-byte LibraryTrailer that ends an installer carrying a library, a
// script or a language module, and the search for it in the file's tail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/byte_source.h"

namespace qm {

inline constexpr std::size_t kTrailerSize = 48;
inline constexpr std::string_view kLibrarySignature = "934730434875";
inline constexpr std::size_t kModuleFieldSize = 14;  // "[ENGLISH.LRM ]"
// Only this much of the file's end is searched for the signature.
inline constexpr std::size_t kTrailerSearchSize = 2048;

// Counted tags that open the sections of the appended form.
inline constexpr std::string_view kScriptTag = "[SCRIPT]";
inline constexpr std::string_view kDataTag = "[PVL]";
inline constexpr std::string_view kDirectoryTag = "[PVM]";
inline constexpr std::size_t kDataTagSize = 6;       // length byte 5 + "[PVL]"
inline constexpr std::size_t kDirectoryTagSize = 6;  // length byte 5 + "[PVM]"
inline constexpr std::size_t kScriptTagSize = 9;     // length byte 8 + "[SCRIPT]"

namespace trailer_field {
inline constexpr std::size_t kModuleOffset = 0;       // L, 32-bit
inline constexpr std::size_t kModuleFieldLength = 4;  // 14
inline constexpr std::size_t kModuleField = 5;        // 14 characters
inline constexpr std::size_t kSignatureLength = 19;   // 12
inline constexpr std::size_t kSignature = 20;         // "934730434875"
inline constexpr std::size_t kScriptOffset = 32;      // S
inline constexpr std::size_t kHeaderOffset = 36;      // H
inline constexpr std::size_t kDataOffset = 40;        // P
inline constexpr std::size_t kDirectoryOffset = 44;   // D
}  // namespace trailer_field

// The four section offsets, in the order the trailer (and the end of a
// separate library file) stores them.
struct LibraryOffsets {
  std::uint32_t script = 0;     // S, 0 = no script member
  std::uint32_t header = 0;     // H
  std::uint32_t data = 0;       // P, 0 = no library data
  std::uint32_t directory = 0;  // D
  bool operator==(const LibraryOffsets&) const = default;
};

struct LibraryTrailer {
  std::uint32_t moduleOffset = 0;  // L
  std::string moduleField;         // the 14 characters at offset 5
  LibraryOffsets offsets;
  bool operator==(const LibraryTrailer&) const = default;
};

std::array<std::uint8_t, kTrailerSize> EncodeLibraryTrailer(const LibraryTrailer& trailer);
LibraryTrailer DecodeLibraryTrailer(std::span<const std::uint8_t, kTrailerSize> bytes);

// "[" + the module's 8.3 file name, upper case, padded with blanks to 12
// characters + "]"; nothing when the name does not fit 12 characters.
std::optional<std::string> MakeModuleField(std::string_view moduleFileName);
// The field written when the file carries no language module.
std::string NoModuleField();
// Whether the field names a module carried in the file: it begins with "["
// and not with "[IML".
bool FieldNamesModule(std::string_view moduleField);

// Where the trailer begins within tail (the last bytes of a file): the
// signature occurrence nearest the end counts; occurrences too close to
// either edge of the tail to hold a whole trailer are passed over.
std::optional<std::size_t> FindTrailerInTail(std::span<const std::uint8_t> tail);

struct TrailerLocation {
  std::uint64_t start = 0;  // absolute offset of the trailer in the file
  LibraryTrailer trailer;
};
// Reads the last 2048 bytes (or the whole file when shorter) and finds the trailer.
std::optional<TrailerLocation> LocateLibraryTrailer(const ByteSource& file);

// Whether a counted tag stands at offset (the length byte and the text; the
// script tag is compared without regard to case).
bool HasCountedTag(const ByteSource& file, std::uint64_t offset, std::string_view tag, bool ignoreCase = false);

// What the trailer says the file carries, checked against the tags.
struct AppendedContents {
  bool module = false;   // a language module at L
  bool library = false;  // P nonzero, "[PVL]" at P and "[PVM]" at D
  bool script = false;   // S nonzero and "[SCRIPT]" at S
  std::uint64_t scriptStart = 0;  // first byte of the script text
  std::uint64_t scriptEnd = 0;    // P with library data, else the trailer's start
};
AppendedContents ExamineAppendedContents(const ByteSource& file, const TrailerLocation& location);

}  // namespace qm
