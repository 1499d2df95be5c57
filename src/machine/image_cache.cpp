/*
 * Keeps one temporary root per process and hands out numbered folders inside it. The first request
 * makes the root, then arms an exit hook and signal handlers. All removal goes through
 * RemoveImageCacheFromSignal, which reads the shared CacheState, so the state is kept in a form a
 * signal handler can use.
 */
#include "machine/image_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "machine/host_process.h"
#include "machine/signal_cleanup.h"
#include "machine/stale_work_folders.h"

namespace qm {
namespace {

constexpr int kCacheSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::string_view kCacheKind = "media";

struct CacheState {
  // A fixed array, so the signal handler can read the path without touching the heap.
  char root[4096] = {};
  std::atomic<bool> made{false};
  unsigned folders = 0;
};

CacheState& State() {
  static CacheState state;
  return state;
}

void RemoveAtExit() { RemoveImageCacheFromSignal(); }

void RemoveOnSignal(int signalNumber) {
  RemoveCleanupPathsFromSignal();
  RemoveImageCacheFromSignal();
  // With the default action back in place, raising the signal again ends the process by that
  // signal, and its parent sees the true cause.
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void ArmRemoval() {
  // The hooks are set once per process, even if the root is removed and made again.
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
  // A run killed with SIGKILL could not remove its cache: this one does.
  RemoveStaleWorkFolders(base, kCacheKind);
  std::string pattern = WorkFolderPattern(base, kCacheKind);
  // The comparison leaves room for the closing zero: at most 4095 characters fit in the 4096
  // bytes.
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
  // Set only once root holds a real folder's name, because removal trusts root as soon as made is
  // true.
  state.made.store(true);
  ArmRemoval();
  return true;
}

}  // namespace

std::optional<std::filesystem::path> NewImageCacheFolder(std::string& error) {
  if (!MakeRoot(error)) return std::nullopt;
  CacheState& state = State();
  // The first folder is root/1, the next root/2. A failed mkdir uses up its number.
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
  // The exchange lets one caller through, so a removal at exit and one from a signal do not both
  // do the work.
  if (!state.made.exchange(false)) return;
  int root = ::open(state.root, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (root >= 0) {
    EmptyDirectoryTree(root);
    ::close(root);
  }
  ::rmdir(state.root);
}

}  // namespace qm
