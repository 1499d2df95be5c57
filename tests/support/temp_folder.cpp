/*
 * Makes a uniquely named folder with mkdtemp, which replaces the X's in place, and removes it
 * recursively on destruction, ignoring errors.
 */
#include "temp_folder.h"

#include <stdlib.h>

namespace qm::test_support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace qm::test_support
