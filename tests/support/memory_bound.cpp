/*
 * Runs work under a memory limit in one of two ways, chosen at compile time. With
 * AddressSanitizer, RunCounted calls work in this process while allocation hooks keep a running
 * total and its peak, and compares the peak with the limit afterwards. Otherwise RunLimited forks,
 * caps the child's address space and reads the verdict from its exit code, so there the caller
 * sees no memory that work changed.
 */
#include "memory_bound.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature.
#define QM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_UNDER_ASAN 1
#endif
#endif

#ifdef QM_UNDER_ASAN
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace qm::testing {
namespace {

#ifdef QM_UNDER_ASAN
// Signed, because freeing blocks allocated before the hooks were installed can take the total
// below zero.
std::atomic<std::int64_t> heldBytes{0};
std::atomic<std::int64_t> peakBytes{0};

void OnMalloc(const volatile void*, std::size_t size) {
  const std::int64_t now = heldBytes.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  // A failed exchange reloads peak, so the loop ends once this thread has stored now or another
  // has stored at least as much.
  std::int64_t peak = peakBytes.load();
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
}

void OnFree(const volatile void* p) {
  if (p != nullptr) heldBytes.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
}

BoundedRun RunCounted(std::uint64_t limitBytes, const std::function<bool()>& work) {
  // Static, so that the hooks are installed once per process; a second set would count each block
  // twice.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  BoundedRun run;
  if (!installed) {
    run.how = "the sanitizer's allocation hooks could not be installed";
    return run;
  }
  const std::int64_t before = heldBytes.load();
  // The peak restarts at the present level: with 1000 bytes held before and a peak of 1500, the
  // run is charged 500.
  peakBytes.store(before);
  run.finished = work();
  const std::int64_t peak = peakBytes.load() - before;
  run.peakBytes = peak > 0 ? static_cast<std::uint64_t>(peak) : 0;
  run.withinLimit = run.peakBytes <= limitBytes;
  run.how = "heap counted through the sanitizer's hooks: at most " + std::to_string(run.peakBytes) + " bytes held";
  return run;
}
#else
// The process's address space now, from /proc/self/statm (pages).
std::uint64_t AddressSpaceNow() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The child's exit codes.
constexpr int kChildHeld = 0;
constexpr int kChildFailed = 1;
constexpr int kChildNoLimit = 3;
constexpr int kChildOutOfMemory = 4;

BoundedRun RunLimited(std::uint64_t limitBytes, const std::function<bool()>& work) {
  BoundedRun run;
  // Output still buffered at the fork would otherwise be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    run.how = "fork failed";
    return run;
  }
  if (child == 0) {
    // RLIMIT_AS covers the whole address space, so what the child has already mapped is added to
    // the limit.
    const rlim_t cap = static_cast<rlim_t>(AddressSpaceNow() + limitBytes);
    const rlimit limit{cap, cap};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(kChildNoLimit);
    // Nothing may leave the child but its exit: an exception would unwind
    // into the test framework's copy of the parent.
    int code = kChildOutOfMemory;
    try {
      code = work() ? kChildHeld : kChildFailed;
    } catch (const std::bad_alloc&) {
    } catch (...) {
      code = kChildFailed;
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  // Linux gives ru_maxrss in kilobytes. The verdict below rests on the exit code, not on this
  // figure.
  run.peakBytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Exit code 1 means that work failed within the limit; code 4 or a signal leaves both flags
  // false.
  run.finished = code == kChildHeld;
  // An allocation past the limit fails with bad_alloc, or ends the child by
  // a signal where it cannot be caught.
  run.withinLimit = code == kChildHeld || code == kChildFailed;
  run.how = "forked child under RLIMIT_AS of " + std::to_string(limitBytes) + " bytes more: " +
            (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status)));
  return run;
}
#endif

}  // namespace

BoundedRun RunWithinMemory(std::uint64_t limitBytes, const std::function<bool()>& work) {
#ifdef QM_UNDER_ASAN
  return RunCounted(limitBytes, work);
#else
  return RunLimited(limitBytes, work);
#endif
}

}  // namespace qm::testing
