/*
 * Ties a temporary folder to one object's lifetime. Make clears leftovers, creates the folder and
 * gives it to the object, whose destructor deletes the tree. Reads, writes and copies go through
 * File, which puts a name under the folder, and report failure by their result.
 */
#include "machine/host_work_folder.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "machine/stale_work_folders.h"

namespace qm {
namespace {

constexpr std::string_view kWorkFolderKind = "dosbox";

}  // namespace

std::optional<HostWorkFolder> HostWorkFolder::Make() {
  const char* setting = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is passed over for /tmp.
  const std::string base = setting != nullptr && setting[0] == '/' ? std::string(setting) : std::string("/tmp");
  // A run killed with SIGKILL could not remove its folder: this one does.
  RemoveStaleWorkFolders(base, kWorkFolderKind);
  std::string pattern = WorkFolderPattern(base, kWorkFolderKind);
  // mkdtemp writes the chosen name into pattern itself, so afterwards pattern is the folder's real
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;  // mode 0700
  return HostWorkFolder(std::filesystem::path(pattern));
}

// An empty path marks an object that owns nothing. Without the clear, the moved-from object could
// delete the folder its successor uses.
HostWorkFolder::HostWorkFolder(HostWorkFolder&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

HostWorkFolder::~HostWorkFolder() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

bool HostWorkFolder::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the test brings out errors that buffering would hide, such as a full disk.
  return static_cast<bool>(out.flush());
}

std::optional<std::string> HostWorkFolder::Read(std::string_view name, std::size_t limit) const {
  std::ifstream in(File(name), std::ios::binary);
  if (!in) return std::nullopt;
  // The whole limit is allocated first, then cut to what was read: a longer file is truncated
  // without any sign.
  std::string bytes(limit, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool HostWorkFolder::CopyIn(const std::filesystem::path& from, std::string_view name) const {
  std::error_code error;
  std::filesystem::copy_file(from, File(name), std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

}  // namespace qm
