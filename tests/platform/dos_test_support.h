// Temporary host folders as DOS drives, for the file-service tests.
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/dos_files.h"

namespace qm::test {

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qmdos.XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = ::mkdtemp(buffer.data());
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    // Read-only entries must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add |
                                       std::filesystem::perm_options::nofollow,
                                   ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteHostFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline HostDrive MakeDrive(char letter, const std::filesystem::path& root,
                           DriveKind kind = DriveKind::kFixed) {
  HostDrive d;
  d.letter = letter;
  d.kind = kind;
  d.media = {root};
  d.currentMedium = 0;
  return d;
}

// A machine with C: on a temporary folder, made current.
class DosFixture {
 public:
  explicit DosFixture(DosFileSystemOptions options = {}) : fs(std::move(options)) {
    std::filesystem::create_directories(root.Path() / "c");
    fs.SetDrive(MakeDrive('C', C()));
    fs.SelectDrive('C');
  }
  std::filesystem::path C() const { return root.Path() / "c"; }

  TempDir root;
  DosFileSystem fs;
};

// Writes a whole file through DOS handles.
inline DosError DosWriteFile(DosFileSystem& fs, const std::string& path, const std::string& content) {
  auto h = fs.Create(path);
  if (!h) return h.Error();
  auto n = fs.Write(*h, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
  fs.Close(*h);
  return n ? DosError::kNone : n.Error();
}

// Reads a whole file through DOS handles; the error when it cannot be opened.
inline DosResult<std::string> DosReadFile(DosFileSystem& fs, const std::string& path) {
  auto h = fs.Open(path, DosAccess::kRead);
  if (!h) return h.Error();
  std::string out;
  std::uint8_t buffer[256];
  for (;;) {
    auto n = fs.Read(*h, buffer);
    if (!n) {
      fs.Close(*h);
      return n.Error();
    }
    if (*n == 0) break;
    out.append(reinterpret_cast<const char*>(buffer), *n);
  }
  fs.Close(*h);
  return out;
}

// Whether user extended attributes work in a host folder.
inline bool XattrSupported(const std::filesystem::path& dir) {
  std::filesystem::path probe = dir / ".xattr-probe";
  WriteHostFile(probe, "");
  bool ok = ::setxattr(probe.c_str(), "user.qmprobe", "1", 1, 0) == 0;
  std::filesystem::remove(probe);
  return ok;
}

}  // namespace qm::test
