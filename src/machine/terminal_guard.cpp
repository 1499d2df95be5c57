#include "machine/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "machine/image_cache.h"
#include "machine/signal_cleanup.h"

namespace qm {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = std::size(kEndSignals) + std::size(kCrashSignals);

// Everything a signal handler touches is set up before the handlers are armed.
struct GuardState {
  std::atomic<bool> armed{false};
  std::atomic<bool> atExitRegistered{false};
  int inputFd = -1;
  int outputFd = -1;
  termios savedModes{};
  char leave[256] = {};
  std::size_t leaveLength = 0;
  void (*normalRestore)() = nullptr;
  struct sigaction previous[kSignalCount] = {};
  bool caught[kSignalCount] = {};  // the guard's handler was put on this signal
};

GuardState& State() {
  static GuardState state;
  return state;
}

int SignalAt(int i) {
  return i < static_cast<int>(std::size(kEndSignals)) ? kEndSignals[i]
                                                       : kCrashSignals[i - static_cast<int>(std::size(kEndSignals))];
}

// Async-signal-safe: write(), tcsetattr(), signal(), raise() only.
void RestoreFromSignal(int signalNumber) {
  GuardState& state = State();
  if (state.armed.exchange(false)) {
    std::size_t done = 0;
    while (done < state.leaveLength) {
      ssize_t n = ::write(state.outputFd, state.leave + done, state.leaveLength - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::tcsetattr(state.inputFd, TCSANOW, &state.savedModes);
  }
  RemoveCleanupPathsFromSignal();  // the copy in progress and the scratch directory
  RemoveImageCacheFromSignal();  // the disk images' temporary files go with the process
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);  // delivered when the handler returns; a fault re-faults with the default action
}

void RestoreAtExit() {
  GuardState& state = State();
  if (!state.armed.load()) return;
  if (state.normalRestore != nullptr) state.normalRestore();
  if (state.armed.exchange(false)) ::tcsetattr(state.inputFd, TCSANOW, &state.savedModes);
}

}  // namespace

bool ArmTerminalRestore(int inputFd, int outputFd, void (*normalRestore)(), std::string& error) {
  GuardState& state = State();
  if (state.armed.load()) {
    error = "the terminal is already in use by another presenter";
    return false;
  }
  if (::tcgetattr(inputFd, &state.savedModes) != 0) {
    error = std::string("cannot read the terminal modes: ") + std::strerror(errno);
    return false;
  }
  state.inputFd = inputFd;
  state.outputFd = outputFd;
  state.normalRestore = normalRestore;
  state.leaveLength = 0;
  if (!state.atExitRegistered.exchange(true)) std::atexit(RestoreAtExit);

  struct sigaction action {};
  action.sa_handler = RestoreFromSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int i = 0; i < kSignalCount; ++i) {
    // An ending signal the process ignores (the installer's Ctrl-C, nohup's
    // hangup) stays ignored: catching it would let it end the process.
    ::sigaction(SignalAt(i), nullptr, &state.previous[i]);
    state.caught[i] = !(i < static_cast<int>(std::size(kEndSignals)) && state.previous[i].sa_handler == SIG_IGN);
    if (state.caught[i]) ::sigaction(SignalAt(i), &action, nullptr);
  }
  state.armed.store(true);
  return true;
}

void SetTerminalLeaveSequence(const std::string& leaveSequence) {
  GuardState& state = State();
  std::size_t length = leaveSequence.size() < sizeof state.leave ? leaveSequence.size() : sizeof state.leave - 1;
  state.leaveLength = 0;  // never half-written while a signal may read it
  std::memcpy(state.leave, leaveSequence.data(), length);
  state.leaveLength = length;
}

void DisarmTerminalRestore() {
  GuardState& state = State();
  if (!state.armed.exchange(false)) return;
  for (int i = 0; i < kSignalCount; ++i) {
    if (state.caught[i]) ::sigaction(SignalAt(i), &state.previous[i], nullptr);
  }
}

bool TerminalRestoreArmed() { return State().armed.load(); }

}  // namespace qm
