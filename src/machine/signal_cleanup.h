// Host files and folders a run holds only while it works (a copy's temporary
// file, the scratch directory and its swap file) and that must not outlive
// it when SIGTERM or SIGHUP ends the process. Each is noted with its host
// path while it exists; the signal handler unlinks the noted files, then
// removes the noted folders (when empty), with system calls only.
#pragma once

#include <signal.h>

#include <filesystem>

namespace qm {

enum class CleanupKind { kFile, kDirectory };

// One noted path, forgotten when this goes (or on Forget). A path that does
// not fit the table is not noted: the run goes on, it only loses the
// cleanup on a signal.
class SignalCleanupPath {
 public:
  SignalCleanupPath() = default;
  SignalCleanupPath(const std::filesystem::path& host, CleanupKind kind);
  ~SignalCleanupPath() { Forget(); }
  SignalCleanupPath(SignalCleanupPath&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  SignalCleanupPath& operator=(SignalCleanupPath&& other) noexcept;
  SignalCleanupPath(const SignalCleanupPath&) = delete;
  SignalCleanupPath& operator=(const SignalCleanupPath&) = delete;

  void Forget();

 private:
  int slot_ = -1;
};

// Holds back the signals that trigger the cleanup for its lifetime, so that
// a few steps that must happen together (renaming a set of finished files
// into place) are never cut in the middle; a signal that came meanwhile is
// delivered when this goes.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Removes every noted path now. Async-signal-safe; the terminal guard, the
// image cache and the install record call it from their handlers too.
void RemoveCleanupPathsFromSignal();

}  // namespace qm
