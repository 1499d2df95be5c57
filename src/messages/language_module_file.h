// The language module file (".LRM"): a 110-byte header, the message index
// and the imploded text area. Reading works on any byte source at a given
// offset (a separate file from 0, or a module appended behind the installer);
// the results tell the start-up which shown error number to print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_set.h"

namespace qm {

inline constexpr std::size_t kModuleHeaderSize = 110;
inline constexpr std::string_view kModuleMagic = "[LRMZ]";  // stored as a counted string
inline constexpr std::size_t kModuleLanguageLimit = 41;
inline constexpr std::size_t kModuleTitleLimit = 43;
inline constexpr std::size_t kMessageTextLineLimit = 255;
inline constexpr std::size_t kModuleIndexEntrySize = 4;
// Both sizes are 16-bit fields, and so are the offsets in the index.
inline constexpr std::size_t kModuleAreaLimit = 0xFFFF;
inline constexpr std::size_t kModuleMessageLimit = kModuleAreaLimit / kModuleIndexEntrySize;

// Field offsets in the header.
namespace module_field {
inline constexpr std::size_t kMagic = 0;       // counted string, 7 bytes
inline constexpr std::size_t kLanguage = 7;    // counted string, 42 bytes
inline constexpr std::size_t kTitle = 49;      // counted string, 44 bytes
inline constexpr std::size_t kIndexSize = 93;  // 16-bit
inline constexpr std::size_t kTextSize = 95;   // 16-bit, unpacked
inline constexpr std::size_t kWorkAreaSize = 99;  // 16-bit, an extra area allocated while loading
inline constexpr std::size_t kTextCrc = 103;   // 32-bit, 0 = no check
}  // namespace module_field

struct ModuleHeader {
  std::string language;
  std::string title;
  std::uint16_t indexSize = 0;
  std::uint16_t textSize = 0;
  std::uint16_t workAreaSize = 0;
  std::uint32_t textCrc = 0;
};

// Outcome of a load, in the order the checks are made.
enum class ModuleLoadStatus {
  kLoaded,
  kNotAModule,   // no "[LRMZ]" at the module's start: shown as 2231
  kUnreadable,   // index cannot be read, or the text does not unpack: 2232
  kCrcMismatch,  // the unpacked text's CRC-32 differs from the stored one: 2233
};

// The number the start-up prints for a failed load ("\nError Code %d\n"), 0 when loaded.
int ShownLoadError(ModuleLoadStatus status);

struct LoadedModule {
  ModuleHeader header;
  std::vector<std::uint8_t> index;     // header.indexSize bytes
  std::vector<std::uint8_t> textArea;  // header.textSize bytes of counted strings
};

struct ModuleLoadResult {
  ModuleLoadStatus status = ModuleLoadStatus::kUnreadable;
  std::string detail;  // what exactly is wrong, for the maker tool
  LoadedModule module;
};

// Reads up to into.size() bytes at an absolute offset and returns how many it
// read (fewer at the end of the data).
using ByteSourceReader = std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> into)>;

ModuleLoadResult ReadLanguageModule(const ByteSourceReader& source, std::uint64_t moduleOffset);
ModuleLoadResult ReadLanguageModule(std::span<const std::uint8_t> bytes, std::uint64_t moduleOffset = 0);

// The messages of a loaded module (every index entry lies within the text
// area once the load succeeded).
MessageSet MessagesFromModule(const LoadedModule& module);

struct ModuleBuildOptions {
  bool storeCrc = true;  // false writes 0: the reader then makes no check
};

struct ModuleBuildResult {
  std::vector<std::uint8_t> bytes;  // empty on failure
  std::string error;
  bool ok() const { return error.empty(); }
};

// A complete module file: the texts must fit their fields and the 16-bit sizes.
ModuleBuildResult BuildLanguageModule(const MessageSet& messages, const ModuleBuildOptions& options = {});

}  // namespace qm
