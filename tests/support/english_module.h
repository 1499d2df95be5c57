// The English module as the build installs it, for tests whose target links
// the messages library and defines QUILLMAR_DATA_DIR.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "messages/language_module_file.h"
#include "messages/message_catalog.h"

namespace qm::test_support {

// A file of the data folder, whole; empty when it cannot be read.
inline std::string ReadDataFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(QUILLMAR_DATA_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Loads ENGLISH.LRM into the catalog; false when the module could not be read.
inline bool LoadEnglish(MessageCatalog& catalog) {
  const std::string bytes = ReadDataFile("ENGLISH.LRM");
  ModuleLoadResult loaded = ReadLanguageModule(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (loaded.status != ModuleLoadStatus::kLoaded) return false;
  catalog.Load(std::move(loaded.module.index), std::move(loaded.module.textArea));
  return true;
}

}  // namespace qm::test_support
