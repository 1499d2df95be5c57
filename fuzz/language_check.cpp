#include "language_check.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/ascii_text.h"
#include "messages/error_index_file.h"
#include "messages/language_module_file.h"
#include "messages/message_catalog.h"

namespace qm::fuzz {
namespace {

// Messages fetched through the catalog per input.
constexpr int kMessagesFetched = 400;
// Texts up to this size are rebuilt into a module and read back.
constexpr std::size_t kRebuiltTextLimit = 16 * 1024;

bool CatalogServes(const LoadedModule& module) {
  MessageCatalog catalog;
  catalog.SetMissingArgumentHandler([](bool) {});
  catalog.Load(module.index, module.textArea);
  if (catalog.MessageCount() != static_cast<int>(module.index.size() / kModuleIndexEntrySize)) return false;
  const std::array<std::string, 9> args = {"A:\\", "%1", "", "%9%9", "x", "123", "%", "DISK.ID", "%2"};
  const int width = MessageWidth(2);
  const int last = std::min(catalog.MessageCount() + 2, kMessagesFetched);
  for (int n = -1; n <= last; ++n) {
    catalog.GetMessage(n, args);
    for (const std::string& line : catalog.GetMessageLines(n, width, args)) {
      if (line.size() > static_cast<std::size_t>(width)) return false;
    }
  }
  return true;
}

bool RebuildsTheSame(const LoadedModule& module) {
  // Packing the exact way is slow under the fuzzer's instrumentation (a
  // 61 KB text of repeats took seconds); real modules hold about 10 KB.
  if (module.textArea.size() > kRebuiltTextLimit) return true;
  const MessageSet messages = MessagesFromModule(module);
  if (messages.messages.size() != module.index.size() / kModuleIndexEntrySize) return false;
  const ModuleBuildResult rebuilt = BuildLanguageModule(messages);
  // Messages that share their text may not fit the 16-bit area once apart.
  if (!rebuilt.ok()) return true;
  const ModuleLoadResult again = ReadLanguageModule(rebuilt.bytes);
  return again.status == ModuleLoadStatus::kLoaded && MessagesFromModule(again.module) == messages;
}

bool ModuleHolds(std::span<const std::uint8_t> bytes) {
  const ModuleLoadResult result = ReadLanguageModule(bytes);
  // A failed load has its shown error number and says why.
  if (result.status != ModuleLoadStatus::kLoaded) return ShownLoadError(result.status) != 0 && !result.detail.empty();
  const LoadedModule& module = result.module;
  if (module.index.size() != module.header.indexSize || module.textArea.size() != module.header.textSize) return false;
  return CatalogServes(module) && RebuildsTheSame(module);
}

std::string ExpectedExplanation(std::string_view text) {
  text = text.substr(0, std::min(text.find('\r'), text.find('\0')));
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool ErrorIndexHolds(std::span<const std::uint8_t> bytes) {
  // The bytes as a file beside the installer: every record reads within it.
  const int records = static_cast<int>(std::min<std::size_t>(bytes.size() / kErrorRecordSize + 2, 2000));
  for (int code = -1; code < records; ++code) {
    std::optional<std::string> text = ReadErrorExplanation(bytes, code);
    if (text && text->size() > kErrorRecordReadSize - kErrorRecordPrefixSize) return false;
  }
  // The bytes as the file's source: what parses must read back.
  const std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const ErrorSourceParse parsed = ParseErrorSource(source, "fuzz");
  if (!parsed.ok()) return parsed.explanations.empty();
  const std::string file = BuildErrorIndex(parsed.explanations);
  const std::span<const std::uint8_t> built(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  for (const ErrorExplanation& e : parsed.explanations) {
    if (ReadErrorExplanation(built, e.code) != ExpectedExplanation(e.text)) return false;
  }
  return true;
}

}  // namespace

bool CheckLanguageInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  return ModuleHolds(bytes) && ErrorIndexHolds(bytes);
}

}  // namespace qm::fuzz
