// Fixtures of the spine tests: the English module and the error index built
// with the project, installer files carrying the library trailer, and a
// test machine with a product directory on C:.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/scramble.h"
#include "machine/test_machine.h"
#include "messages/language_module_file.h"
#include "messages/message_catalog.h"

namespace qm::testing {

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

inline std::string DataFile(const char* name) { return ReadHostFile(std::filesystem::path(QUILLMAR_DATA_DIR) / name); }
// Each non-blank line of text (blanks at either end ignored) is found in the
// screen log after the one before it.
inline bool ShownInOrder(const std::string& screenLog, std::string_view text) {
  std::size_t from = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (!line.empty()) {
      const std::size_t at = screenLog.find(line, from);
      if (at == std::string::npos) return false;
      from = at + line.size();
    }
    start = end + 1;
  }
  return true;
}

inline std::string EnglishModule() { return DataFile("ENGLISH.LRM"); }
inline std::string ErrorIndex() { return DataFile("listerrs.idx"); }

inline void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The 48-byte trailer.
inline std::string Trailer(std::uint32_t moduleOffset, const std::string& moduleField, std::uint32_t script,
                           std::uint32_t header, std::uint32_t data, std::uint32_t directory) {
  std::string out;
  Put32(out, moduleOffset);
  out.push_back(14);
  std::string field = moduleField;
  field.resize(14, ' ');
  out += field;
  out.push_back(12);
  out += "934730434875";
  Put32(out, script);
  Put32(out, header);
  Put32(out, data);
  Put32(out, directory);
  return out;
}

// An installer file: a program body, optionally the appended module and an
// appended (scrambled) script, then the trailer. The module field names no
// module when none is appended.
inline std::string InstallerFile(const std::optional<std::string>& module, const std::optional<std::string>& script,
                                 std::uint8_t key = kDefaultScrambleKey) {
  std::string file = "MZ";
  file.append(200, '\x90');
  std::uint32_t moduleOffset = 0;
  std::string field = "NONE";
  if (module) {
    moduleOffset = static_cast<std::uint32_t>(file.size());
    file += *module;
    field = "[ENGLISH.LRM ]";
  }
  std::uint32_t scriptOffset = 0;
  if (script) {
    scriptOffset = static_cast<std::uint32_t>(file.size());
    file.push_back(8);
    file += "[SCRIPT]";
    file += ScrambleText(*script, key);
  }
  file += Trailer(moduleOffset, field, scriptOffset, 0, 0, 0);
  return file;
}

// A module with the given messages (index n = message n).
inline std::string ModuleOf(const std::vector<std::vector<std::string>>& messages, bool storeCrc = true) {
  MessageSet set;
  set.language = "Test";
  set.title = "Test";
  set.messages = messages;
  ModuleBuildOptions options;
  options.storeCrc = storeCrc;
  ModuleBuildResult built = BuildLanguageModule(set, options);
  return std::string(built.bytes.begin(), built.bytes.end());
}

// A catalog loaded with the English module.
inline MessageCatalog EnglishCatalog() {
  std::string bytes = EnglishModule();
  ModuleLoadResult loaded =
      ReadLanguageModule(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  MessageCatalog catalog;
  catalog.Load(std::move(loaded.module.index), std::move(loaded.module.textArea));
  return catalog;
}

inline TestMachineOptions MachineWithKeys(std::string keys) {
  TestMachineOptions options;
  options.drives = {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}};
  options.keys = std::move(keys);
  return options;
}

}  // namespace qm::testing
