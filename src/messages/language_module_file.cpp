/*
 * Reads a language module into memory, splits it into messages and builds a module from a message
 * set. Reading follows the file order: header, index, then the packed text, which is unpacked,
 * measured and checksummed as it arrives; after that the index entries are tested against the
 * unpacked text. MessagesFromModule turns that result into lines, and BuildLanguageModule goes the
 * other way, testing the sizes before it fills the output. Both directions share the Get and Put
 * helpers, which keep numbers low byte first and texts behind one length byte. Those helpers check
 * no array bounds, so callers must have the bytes at hand first.
 */
#include "messages/language_module_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "library/codec/crc32.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"

namespace qm {

namespace {

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Keeps only the low 16 bits of the value, so callers must have limited it to 65535 before.
void Put16(std::uint8_t* p, std::size_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A counted string in a field of limit + 1 bytes; a length byte beyond the
// field is cut to it (the reader does not use these texts).
std::string GetCounted(const std::uint8_t* p, std::size_t limit) {
  std::size_t length = std::min<std::size_t>(p[0], limit);
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

// Checks neither the field size nor that the length fits one byte; BuildLanguageModule tests the
// language and title against their limits before it gets here. Bytes of the field behind the text
// are left as they were.
void PutCounted(std::uint8_t* p, std::string_view text) {
  p[0] = static_cast<std::uint8_t>(text.size());
  if (!text.empty()) std::memcpy(p + 1, text.data(), text.size());
}

// The module in the result stays empty, so a caller never sees a half-read one.
ModuleLoadResult Failure(ModuleLoadStatus status, std::string detail) {
  ModuleLoadResult result;
  result.status = status;
  result.detail = std::move(detail);
  return result;
}

// Where message n's lines end, or 0 when they run past the text area.
std::size_t MessageEnd(const std::vector<std::uint8_t>& text, std::size_t offset, std::size_t lines) {
  std::size_t p = offset;
  for (std::size_t i = 0; i < lines; ++i) {
    if (p >= text.size()) return 0;
    // Steps over the length byte and the characters it counts: from offset 4, a length byte of 2
    // leads to offset 7.
    p += 1 + text[p];
    if (p > text.size()) return 0;
  }
  // With at least one line this is 1 or more, so 0 is free to mean failure. With no lines it is
  // just the offset, which may be 0; the caller therefore leaves such messages out.
  return p;
}

}  // namespace

// The switch names each status and has no default, so a compiler that checks switches can point
// out a status added later. The return behind it covers values outside the enum.
int ShownLoadError(ModuleLoadStatus status) {
  switch (status) {
    case ModuleLoadStatus::kLoaded: return 0;
    case ModuleLoadStatus::kNotAModule: return 2231;
    case ModuleLoadStatus::kUnreadable: return 2232;
    case ModuleLoadStatus::kCrcMismatch: return 2233;
  }
  return 2232;
}

ModuleLoadResult ReadLanguageModule(const ByteSourceReader& source, std::uint64_t moduleOffset) {
  std::array<std::uint8_t, kModuleHeaderSize> raw{};
  std::size_t got = source(moduleOffset, raw);
  // The comparison skips the length byte and looks at the six characters only. A source with fewer
  // than 7 bytes at the offset is no module at all; one that has the magic but ends before byte
  // 110 is reported as unreadable instead.
  if (got < 1 + kModuleMagic.size() ||
      std::memcmp(raw.data() + module_field::kMagic + 1, kModuleMagic.data(), kModuleMagic.size()) != 0) {
    return Failure(ModuleLoadStatus::kNotAModule, "not a language module (no \"[LRMZ]\" at its start)");
  }
  if (got < raw.size()) return Failure(ModuleLoadStatus::kUnreadable, "the module header is cut short");

  LoadedModule module;
  ModuleHeader& header = module.header;
  header.language = GetCounted(raw.data() + module_field::kLanguage, kModuleLanguageLimit);
  header.title = GetCounted(raw.data() + module_field::kTitle, kModuleTitleLimit);
  header.indexSize = Get16(raw.data() + module_field::kIndexSize);
  header.textSize = Get16(raw.data() + module_field::kTextSize);
  header.workAreaSize = Get16(raw.data() + module_field::kWorkAreaSize);
  header.textCrc = Get32(raw.data() + module_field::kTextCrc);

  // From here on position is the one read cursor. The index moves it to the start of the packed
  // text, and the read callback below goes on moving it, so the order of these steps must match
  // the file layout.
  std::uint64_t position = moduleOffset + kModuleHeaderSize;
  module.index.resize(header.indexSize);
  if (source(position, module.index) != module.index.size()) {
    return Failure(ModuleLoadStatus::kUnreadable, "the message index is cut short");
  }
  position += header.indexSize;

  // The text area is unpacked straight into its final place; the module's
  // stated size bounds it, and more output than that means damaged data.
  module.textArea.assign(header.textSize, 0);
  std::size_t written = 0;
  bool overflow = false;
  // The running CRC-32 starts with all bits set and is inverted once after the last block. It
  // covers the unpacked bytes, in the order the decoder delivers them.
  std::uint32_t crc = 0xFFFFFFFFu;
  ExplodeReader read = [&](std::uint8_t* buffer, std::size_t maxCount) -> std::size_t {
    if (overflow) return 0;  // starve the decoder so that it stops soon
    std::size_t n = source(position, std::span<std::uint8_t>(buffer, maxCount));
    position += n;
    return n;
  };
  ExplodeWriter write = [&](const std::uint8_t* data, std::size_t count) {
    crc = UpdateCrc32(data, count, crc);
    // written goes on counting past the area, so the min keeps this subtraction from wrapping.
    // With a 10-byte area, 8 bytes written and 5 arriving, room is 2: two bytes are copied,
    // overflow is set and written becomes 13; the next block then finds room 0.
    std::size_t room = module.textArea.size() - std::min(written, module.textArea.size());
    if (count > room) overflow = true;
    std::size_t take = std::min(count, room);
    if (take > 0) std::memcpy(module.textArea.data() + written, data, take);
    written += count;
  };
  int exploded = Explode(read, write);
  // Tested before the decoder's own result, because cutting off its input may make it fail as
  // well, and the excess output is the real cause to report.
  if (overflow) {
    return Failure(ModuleLoadStatus::kUnreadable, "the text area unpacks to more than the " +
                                                      std::to_string(header.textSize) + " bytes the header states");
  }
  if (exploded != kExplodeOk) {
    return Failure(ModuleLoadStatus::kUnreadable,
                   "the text area does not unpack (explode result " + std::to_string(exploded) + ")");
  }
  crc = ~crc;
  if (header.textCrc != 0 && header.textCrc != crc) {
    char text[96];
    std::snprintf(text, sizeof text, "the text area's CRC-32 is %08X, the header states %08X",
                  static_cast<unsigned>(crc), static_cast<unsigned>(header.textCrc));
    return Failure(ModuleLoadStatus::kCrcMismatch, text);
  }

  // Every message must lie inside the text area, so that no fetch can read
  // beyond it.
  std::size_t count = module.index.size() / kModuleIndexEntrySize;
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint8_t* entry = module.index.data() + n * kModuleIndexEntrySize;
    std::size_t lines = Get16(entry + 2);
    // A message without lines needs no text, so its offset is not tested.
    if (lines > 0 && MessageEnd(module.textArea, Get16(entry), lines) == 0) {
      return Failure(ModuleLoadStatus::kUnreadable, "message " + std::to_string(n) + " reaches past the text area");
    }
  }

  ModuleLoadResult result;
  result.status = ModuleLoadStatus::kLoaded;
  result.module = std::move(module);
  return result;
}

// Wraps the bytes in a source callback and leaves the work to the other overload. The lambda
// copies the span, not the data, so the bytes must stay in place until the call returns.
ModuleLoadResult ReadLanguageModule(std::span<const std::uint8_t> bytes, std::uint64_t moduleOffset) {
  ByteSourceReader source = [bytes](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
    // Must come before the subtraction, which would wrap for an offset past the end. Such an
    // offset reads nothing, so a module offset out there ends as kNotAModule.
    if (offset >= bytes.size()) return 0;
    std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - static_cast<std::size_t>(offset));
    if (n > 0) std::memcpy(into.data(), bytes.data() + offset, n);
    return n;
  };
  return ReadLanguageModule(source, moduleOffset);
}

// Message n comes from index entry n, so the numbering carries over and a message without lines
// stays as an empty list.
MessageSet MessagesFromModule(const LoadedModule& module) {
  MessageSet set;
  set.language = module.header.language;
  set.title = module.header.title;
  const std::vector<std::uint8_t>& text = module.textArea;
  std::size_t count = module.index.size() / kModuleIndexEntrySize;
  set.messages.resize(count);
  for (std::size_t n = 0; n < count; ++n) {
    const std::uint8_t* entry = module.index.data() + n * kModuleIndexEntrySize;
    std::size_t p = Get16(entry);
    std::size_t lines = Get16(entry + 2);
    for (std::size_t i = 0; i < lines && p < text.size(); ++i) {
      // The loop condition keeps p below the text size, so this subtraction cannot wrap. The
      // length is cut to what the area still holds, which keeps the copy inside it even for a
      // module that was not filled by ReadLanguageModule.
      std::size_t length = std::min<std::size_t>(text[p], text.size() - p - 1);
      set.messages[n].emplace_back(reinterpret_cast<const char*>(text.data() + p + 1), length);
      p += 1 + length;
    }
  }
  return set;
}

ModuleBuildResult BuildLanguageModule(const MessageSet& messages, const ModuleBuildOptions& options) {
  ModuleBuildResult result;
  // Each failure leaves through here, so a result with an error text carries no bytes.
  auto fail = [&](std::string error) {
    result.bytes.clear();
    result.error = std::move(error);
    return result;
  };
  if (messages.language.size() > kModuleLanguageLimit) {
    return fail("the language name has " + std::to_string(messages.language.size()) + " characters; at most " +
                std::to_string(kModuleLanguageLimit) + " fit");
  }
  if (messages.title.size() > kModuleTitleLimit) {
    return fail("the title has " + std::to_string(messages.title.size()) + " characters; at most " +
                std::to_string(kModuleTitleLimit) + " fit");
  }
  // The index size is itself a 16-bit field: 16383 messages of 4 bytes give 65532, and one more
  // would not fit.
  if (messages.messages.size() > kModuleMessageLimit) {
    return fail("a module holds at most " + std::to_string(kModuleMessageLimit) + " messages, not " +
                std::to_string(messages.messages.size()));
  }

  std::vector<std::uint8_t> index(messages.messages.size() * kModuleIndexEntrySize);
  std::vector<std::uint8_t> text;
  for (std::size_t n = 0; n < messages.messages.size(); ++n) {
    const std::vector<std::string>& lines = messages.messages[n];
    if (lines.size() > 0xFFFF) return fail("message " + std::to_string(n) + " has too many lines");
    // An empty message points at the end of the text so far.
    if (text.size() > kModuleAreaLimit) break;
    // The offset fits 16 bits, since the test above leaves the loop once the text has passed 65535
    // bytes; the check behind the loop then reports it, and the unfinished index is dropped.
    // Example: message 0 with "Yes" and message 1 with "No" and "OK" give the entries (0, 1) and
    // (4, 2) and 10 bytes of text.
    Put16(index.data() + n * kModuleIndexEntrySize, text.size());
    Put16(index.data() + n * kModuleIndexEntrySize + 2, lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].size() > kMessageTextLineLimit) {
        return fail("message " + std::to_string(n) + " line " + std::to_string(i + 1) + " has " +
                    std::to_string(lines[i].size()) + " characters; at most " +
                    std::to_string(kMessageTextLineLimit) + " fit");
      }
      text.push_back(static_cast<std::uint8_t>(lines[i].size()));
      text.insert(text.end(), lines[i].begin(), lines[i].end());
    }
  }
  if (text.size() > kModuleAreaLimit) {
    return fail("the messages need more than " + std::to_string(kModuleAreaLimit) +
                " bytes of text; a module holds at most that");
  }

  // The smallest of the imploded forms (one match search serves all six);
  // the reader accepts every literal mode and dictionary size, and the binary
  // form with the largest dictionary wins ties, as the modules in use are packed.
  const std::vector<std::uint8_t> packed = ImplodeBest(text).bytes;

  std::vector<std::uint8_t>& out = result.bytes;
  // The zeros also serve as the value of whatever is not set below, such as the work area size and
  // the rest of each text field.
  out.assign(kModuleHeaderSize, 0);
  PutCounted(out.data() + module_field::kMagic, kModuleMagic);
  PutCounted(out.data() + module_field::kLanguage, messages.language);
  PutCounted(out.data() + module_field::kTitle, messages.title);
  Put16(out.data() + module_field::kIndexSize, index.size());
  // This is the unpacked size, which the reader uses as the bound for its output; the packed size
  // is not stored.
  Put16(out.data() + module_field::kTextSize, text.size());
  Put32(out.data() + module_field::kTextCrc, options.storeCrc ? Crc32(text) : 0);
  // The index must directly follow the header and the packed text the index, because the reader
  // finds both by adding up sizes.
  out.insert(out.end(), index.begin(), index.end());
  out.insert(out.end(), packed.begin(), packed.end());
  return result;
}

}  // namespace qm
