// Running a piece of work under a memory limit, in the sanitized test build
// as in a plain one.
//
// AddressSanitizer reserves terabytes of address space for its shadow, so an
// address-space limit (ulimit -v, RLIMIT_AS) cannot tell a bounded piece of
// work from an unbounded one there. Under the sanitizer the work runs in the
// test's own process while the sanitizer's allocation hooks count the heap
// bytes it holds at most; the limit is then checked on that peak. Without
// the sanitizer the work runs in a forked child under RLIMIT_AS of the
// child's present size plus the limit, so an allocation past it fails there
// and the child ends abnormally.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qm::testing {

struct BoundedRun {
  bool finished = false;    // the work ran to its end and returned true
  bool withinLimit = false; // it never held more than the limit
  std::uint64_t peakBytes = 0;  // heap bytes held at most (under the sanitizer), else peak resident size
  std::string how;          // which kind of limit was applied, and what happened
};

// work returns whether its own checks held. It may run in a child process,
// so what it finds must be checked inside it: gtest expectations there print
// in either case, and work returns !::testing::Test::HasFailure() so that a
// child's failures reach the parent as an unfinished run.
BoundedRun RunWithinMemory(std::uint64_t limitBytes, const std::function<bool()>& work);

}  // namespace qm::testing
