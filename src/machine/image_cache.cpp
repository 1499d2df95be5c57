#include "machine/image_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "machine/host_process.h"
#include "machine/signal_cleanup.h"

namespace qm {
namespace {

constexpr int kCacheSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

struct CacheState {
  char root[4096] = {};
  std::atomic<bool> made{false};
  unsigned folders = 0;
};

CacheState& State() {
  static CacheState state;
  return state;
}

struct LinuxDirent {
  ino64_t inode;
  off64_t offset;
  unsigned short length;
  unsigned char type;
  char name[];
};

// Removes everything inside the open directory `dir`, depth first, with only
// system calls (so that a signal handler may run it). Entries are opened with
// O_NOFOLLOW: a link is removed as a link, its target is left alone.
void EmptyDirectory(int dir, int depth) {
  if (depth > 64) return;
  alignas(8) char buffer[8192];
  for (;;) {
    long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) return;
    bool removedAny = false;
    for (long at = 0; at < n;) {
      auto* entry = reinterpret_cast<LinuxDirent*>(buffer + at);
      at += entry->length;
      const char* name = entry->name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (::unlinkat(dir, name, 0) == 0) {
        removedAny = true;
        continue;
      }
      int child = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) {
        ::fchmod(child, 0700);  // a read-only directory of an image still empties
        EmptyDirectory(child, depth + 1);
        ::close(child);
      }
      if (::unlinkat(dir, name, AT_REMOVEDIR) == 0) removedAny = true;
    }
    // Entries were removed while reading: start the listing again.
    if (removedAny) ::lseek(dir, 0, SEEK_SET);
  }
}

void RemoveAtExit() { RemoveImageCacheFromSignal(); }

void RemoveOnSignal(int signalNumber) {
  RemoveCleanupPathsFromSignal();
  RemoveImageCacheFromSignal();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void ArmRemoval() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  std::atexit(RemoveAtExit);
  struct sigaction action {};
  action.sa_handler = RemoveOnSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kCacheSignals) {
    struct sigaction previous {};
    ::sigaction(signalNumber, nullptr, &previous);
    // A signal the process ignores (nohup's hangup) stays ignored; a handler
    // already in place (the terminal guard's) removes the cache itself.
    if (previous.sa_handler == SIG_DFL) ::sigaction(signalNumber, &action, nullptr);
  }
}

bool MakeRoot(std::string& error) {
  CacheState& state = State();
  if (state.made.load()) return true;
  const char* tmp = HostSetting("TMPDIR");
  std::string base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  std::string pattern = base + "/quillmar-media-XXXXXX";
  if (pattern.size() >= sizeof state.root) {
    error = "the temporary folder name is too long";
    return false;
  }
  std::strcpy(state.root, pattern.c_str());
  if (::mkdtemp(state.root) == nullptr) {
    error = "cannot make a temporary folder in " + base + ": " + std::strerror(errno);
    state.root[0] = '\0';
    return false;
  }
  state.made.store(true);
  ArmRemoval();
  return true;
}

}  // namespace

std::optional<std::filesystem::path> NewImageCacheFolder(std::string& error) {
  if (!MakeRoot(error)) return std::nullopt;
  CacheState& state = State();
  std::filesystem::path folder = std::filesystem::path(state.root) / std::to_string(++state.folders);
  if (::mkdir(folder.c_str(), 0700) != 0) {
    error = "cannot make " + folder.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return folder;
}

std::optional<std::filesystem::path> ImageCacheRoot() {
  if (!State().made.load()) return std::nullopt;
  return std::filesystem::path(State().root);
}

void RemoveImageCacheFromSignal() {
  CacheState& state = State();
  if (!state.made.exchange(false)) return;
  int root = ::open(state.root, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root >= 0) {
    EmptyDirectory(root, 0);
    ::close(root);
  }
  ::rmdir(state.root);
}

}  // namespace qm
