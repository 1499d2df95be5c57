/*
 * Names a run's work folders after its process and deletes those whose process has ended. The
 * sweep first collects matching names from the base folder, then opens, empties and removes each
 * one. Deletion works relative to open descriptors and refuses links, so it stays inside the
 * folder it was given.
 */
#include "machine/stale_work_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace qm {
namespace {

constexpr std::string_view kPrefix = "quillmar-";
constexpr std::size_t kUniqueLength = 6;  // mkdtemp's XXXXXX
constexpr int kDeepest = 64;

// The record layout that getdents64 fills in. The raw call is used because opendir and readdir may
// allocate memory, which a signal handler must not do.
struct LinuxDirent {
  ino64_t inode;
  off64_t offset;
  unsigned short length;
  unsigned char type;
  char name[];
};

void EmptyAt(int dir, int depth) {
  // Each level holds an 8 KB buffer on the stack and an open descriptor, so the depth is bounded.
  // Anything deeper stays, and the folders above it then fail to be removed.
  if (depth > kDeepest) return;
  alignas(8) char buffer[8192];
  for (;;) {
    long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) return;
    // The listing is rewound only after a removal, so entries that cannot be deleted do not make
    // the loop run forever.
    bool removedAny = false;
    for (long at = 0; at < n;) {
      auto* entry = reinterpret_cast<LinuxDirent*>(buffer + at);
      at += entry->length;
      const char* name = entry->name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      // Tried without asking for the type: it fails on a directory, which then takes the path
      // below.
      if (::unlinkat(dir, name, 0) == 0) {
        removedAny = true;
        continue;
      }
      int child = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        ::fchmod(child, 0700);  // a read-only directory of an image still empties
        EmptyAt(child, depth + 1);
        ::close(child);
      }
      // Tried even if the directory could not be opened, since an empty one can still be removed.
      if (::unlinkat(dir, name, AT_REMOVEDIR) == 0) removedAny = true;
    }
    // Entries were removed while reading: start the listing again.
    if (removedAny) ::lseek(dir, 0, SEEK_SET);
  }
}

// The process number of a name "quillmar-KIND-PID-XXXXXX", or 0.
pid_t ProcessOf(std::string_view name, std::string_view kind) {
  const std::string lead = std::string(kPrefix) + std::string(kind) + "-";
  if (name.size() <= lead.size() + kUniqueLength + 1 || name.substr(0, lead.size()) != lead) return 0;
  // For kind "img", "quillmar-img-1234-AbC123" has 24 characters; less the lead of 13, the suffix
  // of 6 and its dash, 4 remain: "1234".
  const std::string_view middle = name.substr(lead.size(), name.size() - lead.size() - kUniqueLength - 1);
  if (name[name.size() - kUniqueLength - 1] != '-' || middle.empty() || middle.size() > 10) return 0;
  long pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), pid);
  if (error != std::errc() || end != middle.data() + middle.size() || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only tests for existence. EPERM means the process lives under
// another user, so only ESRCH counts as gone.
bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string WorkFolderPattern(const std::filesystem::path& base, std::string_view kind) {
  return (base / (std::string(kPrefix) + std::string(kind) + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
}

void EmptyDirectoryTree(int dir) { EmptyAt(dir, 0); }

int RemoveStaleWorkFolders(const std::filesystem::path& base, std::string_view kind) {
  int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  std::vector<std::string> stale;
  // closedir closes the descriptor it was given, so it gets a duplicate; the original is still
  // needed to open and remove the collected names.
  if (DIR* listing = ::fdopendir(::dup(folder))) {
    while (const dirent* entry = ::readdir(listing)) {
      const pid_t pid = ProcessOf(entry->d_name, kind);
      if (pid == 0 || pid == ::getpid() || !ProcessIsGone(pid)) continue;
      struct stat info {};
      if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
      stale.emplace_back(entry->d_name);
    }
    ::closedir(listing);
  }
  int removed = 0;
  for (const std::string& name : stale) {
    int dir = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) continue;
    ::fchmod(dir, 0700);
    EmptyDirectoryTree(dir);
    ::close(dir);
    // Counts only folders that really went; one that could not be fully emptied is left and not
    // counted.
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0) ++removed;
  }
  ::close(folder);
  return removed;
}

}  // namespace qm
