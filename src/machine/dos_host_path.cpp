/*
 * Maps upper-case DOS names onto host entries below one root, working from open descriptors
 * instead of joined path strings. A walk starts at a duplicate of the root descriptor; for each
 * name it finds the host spelling, opens that entry and continues from there. Links are judged by
 * reading the real path behind the opened descriptor and comparing it with the root path recorded
 * when the tree was opened. Failed lookups give nullopt without a reason.
 */
#include "machine/dos_host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>

#include "machine/dos_wildcard.h"

namespace qm {

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

UniqueFd UniqueFd::Duplicate() const {
  return UniqueFd(fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1);
}

std::string FdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool IsDosVisibleHostName(std::string_view hostName) {
  if (hostName == "." || hostName == "..") return false;
  auto fcb = ToFcbName(hostName, false);
  return fcb && FromFcbName(*fcb) == DosUpper(hostName);
}

namespace {

// readlink cuts a long target silently and adds no terminator, so a result that fills the buffer
// counts as truncated and is refused.
std::optional<std::string> ReadFdLink(int fd) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink(FdPath(fd).c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::optional<HostTree> HostTree::Open(const std::filesystem::path& root) {
  UniqueFd fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return std::nullopt;
  // The resolved path is kept, not the one passed in, so that Inside still compares correctly when
  // the root is itself reached through a link.
  auto real = ReadFdLink(fd.Get());
  if (!real || real->empty() || real->front() != '/') return std::nullopt;
  return HostTree(std::move(fd), std::move(*real));
}

// The slash after the prefix matters: with root "/srv/c", "/srv/c/A" has '/' at index 6 and
// passes, while "/srv/cd" has 'd' there and fails.
bool HostTree::Inside(int fd) const {
  auto real = ReadFdLink(fd);
  if (!real) return false;
  if (*real == realRoot_) return true;
  if (realRoot_ == "/") return real->front() == '/';
  return real->size() > realRoot_.size() && real->compare(0, realRoot_.size(), realRoot_) == 0 &&
         (*real)[realRoot_.size()] == '/';
}

std::optional<std::string> HostTree::FindHostName(int dirFd, const std::string& dosName) const {
  struct stat info {};
  if (::fstatat(dirFd, dosName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return dosName;
  if (names_ != nullptr) {
    return names_->Find(dirFd, dosName, [&] {
      DirectoryNames::Listing listing;
      const auto entries = List(dirFd, &listing.collided);
      listing.names.insert(entries.begin(), entries.end());
      return listing;
    });
  }
  for (auto& [dos, host] : List(dirFd)) {
    if (dos == dosName) return host;
  }
  return std::nullopt;
}

std::optional<UniqueFd> HostTree::OpenEntry(int dirFd, const std::string& hostName,
                                            struct stat* info) const {
  struct stat local {};
  struct stat* st = info ? info : &local;
  // With O_PATH and O_NOFOLLOW a link yields a descriptor of the link itself, so fstat can report
  // it as one before anything is followed.
  UniqueFd fd(::openat(dirFd, hostName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid() || ::fstat(fd.Get(), st) != 0) return std::nullopt;
  if (S_ISLNK(st->st_mode)) {
    fd = UniqueFd(::openat(dirFd, hostName.c_str(), O_PATH | O_CLOEXEC));
    if (!fd.Valid() || ::fstat(fd.Get(), st) != 0 || !Inside(fd.Get())) return std::nullopt;
  }
  if (!S_ISDIR(st->st_mode) && !S_ISREG(st->st_mode)) return std::nullopt;
  return fd;
}

std::optional<UniqueFd> HostTree::OpenDirectory(const std::vector<std::string>& dosNames,
                                                std::size_t count) const {
  // The walk owns a duplicate because each step closes the directory it leaves; root_ must stay
  // open. A count of 0 returns the root.
  UniqueFd dir = root_.Duplicate();
  if (!dir.Valid()) return std::nullopt;
  for (std::size_t i = 0; i < count && i < dosNames.size(); ++i) {
    auto host = FindHostName(dir.Get(), dosNames[i]);
    if (!host) return std::nullopt;
    struct stat info {};
    auto next = OpenEntry(dir.Get(), *host, &info);
    if (!next || !S_ISDIR(info.st_mode)) return std::nullopt;
    dir = std::move(*next);
  }
  return dir;
}

std::vector<std::pair<std::string, std::string>> HostTree::List(int dirFd, bool* collided) const {
  if (collided != nullptr) *collided = false;
  std::vector<std::pair<std::string, std::string>> out;
  // An O_PATH descriptor cannot be read, so "." is reopened for reading. After fdopendir succeeds,
  // closedir also closes this descriptor.
  int readable = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return out;
  DIR* dir = ::fdopendir(readable);
  if (dir == nullptr) {
    ::close(readable);
    return out;
  }
  // DOS name -> host name; the upper-case spelling wins, else the first by name.
  std::map<std::string, std::string> chosen;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (!IsDosVisibleHostName(name)) continue;
    std::string dos = DosUpper(name);
    auto it = chosen.find(dos);
    if (it == chosen.end()) {
      chosen.emplace(dos, std::string(name));
    } else {
      if (collided != nullptr) *collided = true;
      // Makes the choice independent of readdir order: "readme.txt" gives way to "Readme.txt" ('R'
      // sorts before 'r'), and "README.TXT" replaces either and then stays.
      if (it->second != dos && (name == dos || std::string(name) < it->second)) it->second = std::string(name);
    }
  }
  ::closedir(dir);
  out.assign(chosen.begin(), chosen.end());
  return out;
}

}  // namespace qm
