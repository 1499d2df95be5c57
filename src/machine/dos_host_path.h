// The host side of DOS path resolution: a drive's host root held open as a
// directory descriptor, and lookups that walk it one component at a time with
// *at() calls. Symbolic links are followed only when the opened result still
// lies inside the root (checked on the opened descriptor itself, through
// /proc/self/fd, so a link swapped between check and use cannot lead out).
// Only directories and regular files are visible; host names that are not
// valid 8.3 names are invisible.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/directory_names.h"

namespace qm {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  void Reset();
  UniqueFd Duplicate() const;

 private:
  int fd_ = -1;
};

// "/proc/self/fd/N": a name the host resolves to exactly the opened entry.
std::string FdPath(int fd);

// Whether a host name is visible to DOS: a valid 8.3 name that reads the same
// upper-cased ("readme.txt" yes; "ReadMe.Text", "a.b.c", "name." no).
bool IsDosVisibleHostName(std::string_view hostName);

class HostTree {
 public:
  // Opens the root directory; nullopt when it is missing or not a directory.
  static std::optional<HostTree> Open(const std::filesystem::path& root);

  int RootFd() const { return root_.Get(); }

  // The host name in `dirFd` that a DOS name (upper case) stands for: the
  // upper-case name itself when present, else the first case-insensitive match
  // in name order. Only visible names count.
  std::optional<std::string> FindHostName(int dirFd, const std::string& dosName) const;

  // An O_PATH descriptor of the entry `hostName` in `dirFd`, following a
  // symbolic link only when its target is inside the root. nullopt for a
  // missing entry, a link that leads out or dangles, or anything that is not a
  // directory or regular file.
  std::optional<UniqueFd> OpenEntry(int dirFd, const std::string& hostName,
                                    struct stat* info = nullptr) const;

  // Walks DOS directory names from the root; nullopt when one is missing or
  // not a directory.
  std::optional<UniqueFd> OpenDirectory(const std::vector<std::string>& dosNames,
                                        std::size_t count) const;

  // The visible entries of a directory as (upper-case DOS name, host name),
  // sorted by DOS name; of several host names with the same DOS name only the
  // one FindHostName picks (collided, when given, tells whether there were).
  std::vector<std::pair<std::string, std::string>> List(int dirFd, bool* collided = nullptr) const;

  // Kept listings that spare FindHostName a listing per missing name.
  void UseNames(DirectoryNames* names) { names_ = names; }

  // Whether an opened descriptor lies inside the root.
  bool Inside(int fd) const;

 private:
  HostTree(UniqueFd root, std::string realRoot) : root_(std::move(root)), realRoot_(std::move(realRoot)) {}
  UniqueFd root_;
  std::string realRoot_;
  DirectoryNames* names_ = nullptr;
};

}  // namespace qm
