// The checks' scratch folders: what a tree holds, to tell whether a run
// changed it, and its removal, also of the read-only folders a run or an
// image made inside it. Links are never followed.
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "machine/dos_attributes.h"

namespace qm::fuzz {

// Every entry below a folder with its kind, content, mode and DOS attributes.
inline std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string key = it->path().lexically_relative(root).string();
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    char attributes[16] = {};
    ::lgetxattr(it->path().c_str(), kDosAttrXattrName, attributes, sizeof attributes - 1);
    const std::string mode = std::to_string(info.st_mode) + "/" + attributes;
    if (it->is_symlink(ec)) {
      out[key] = "link " + mode + ":" + fs::read_symlink(it->path(), ec).string();
      it.disable_recursion_pending();
    } else if (it->is_directory(ec)) {
      out[key] = "dir " + mode;
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      out[key] = "file " + mode + ":" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return out;
}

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
