/*
 * Gives the library code access to files on the host through POSIX descriptors. HostFileSource
 * serves positioned reads, ReadHostFile uses it to load a whole file, and HostVolumes finds and
 * opens the numbered files of a set on demand. HostVolumes keeps each opened source, so later
 * requests for that volume return the same object.
 */
#include "library_host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "commands.h"

namespace qm::tool {

namespace fs = std::filesystem;

HostFileSource::HostFileSource(const fs::path& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw ToolError(path.string() + ": cannot open: " + std::strerror(errno));
  struct stat info {};
  // Checking the open descriptor, not the path, ties the type and size to the very file that will
  // be read. The destructor does not run when a constructor throws, so the descriptor is closed by
  // hand.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw ToolError(path.string() + ": not a readable file");
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

HostFileSource::~HostFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

// pread leaves no shared file position behind, so reads are independent of each other. An
// interrupted call is retried; other errors return 0, the same as end of file.
std::size_t HostFileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  while (true) {
    ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? 0 : static_cast<std::size_t>(n);
  }
}

std::vector<std::uint8_t> ReadHostFile(const fs::path& path) {
  HostFileSource source(path);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
  if (!ReadExactly(source, 0, bytes)) throw ToolError(path.string() + ": cannot read: " + std::strerror(errno));
  return bytes;
}

namespace {

bool SameNameAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

fs::path FindInFolder(const fs::path& folder, const std::string& name) {
  // With an error code, a folder that cannot be listed simply yields no entries instead of
  // throwing.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && SameNameAnyCase(entry.path().filename().string(), name)) return entry.path();
  }
  return {};
}

}  // namespace

HostVolumes::HostVolumes(fs::path firstVolume) : first_(std::move(firstVolume)) {}

fs::path HostVolumes::Find(unsigned volume) const {
  if (volume == 1) return first_;
  std::string name = VolumeFilePath(first_.filename().string(), volume);
  fs::path folder = first_.parent_path();
  // A bare file name has an empty parent path, which cannot be listed.
  if (folder.empty()) folder = ".";
  if (fs::path found = FindInFolder(folder, name); !found.empty()) return found;
  std::error_code error;
  std::vector<fs::path> siblings;
  fs::path parent = fs::absolute(folder, error).parent_path();
  for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
    if (entry.is_directory(error)) siblings.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting makes the choice repeatable when several folders hold
  // a matching file.
  std::sort(siblings.begin(), siblings.end());
  for (const fs::path& sibling : siblings) {
    if (fs::path found = FindInFolder(sibling, name); !found.empty()) return found;
  }
  return {};
}

// Returns a pointer owned by this object, or null for volume 0 or a file that cannot be found or
// opened. Growing the vector moves only the owning pointers, so sources handed out earlier stay
// valid. Failures are not remembered, so the next call searches again.
const ByteSource* HostVolumes::OpenVolume(unsigned volume) {
  if (volume == 0) return nullptr;
  if (open_.size() < volume) {
    open_.resize(volume);
    paths_.resize(volume);
  }
  if (!open_[volume - 1]) {
    fs::path path = Find(volume);
    if (path.empty()) return nullptr;
    try {
      open_[volume - 1] = std::make_unique<HostFileSource>(path);
    } catch (const ToolError&) {
      return nullptr;
    }
    paths_[volume - 1] = path;
  }
  return open_[volume - 1].get();
}

fs::path HostVolumes::PathOf(unsigned volume) const {
  return volume >= 1 && volume <= paths_.size() ? paths_[volume - 1] : fs::path{};
}

}  // namespace qm::tool
