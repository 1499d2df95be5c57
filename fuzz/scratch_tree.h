// Removing a check's scratch folder, also the read-only folders a run or an
// image made inside it; links are never followed.
#pragma once

#include <filesystem>
#include <system_error>

namespace qm::fuzz {

inline void RemoveScratchTree(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    }
  }
  fs::remove_all(root, ec);
}

}  // namespace qm::fuzz
