#include "machine/signal_cleanup.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "machine/image_cache.h"

namespace qm {
namespace {

constexpr int kCleanupSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Enough for a library of 60 disks being written (its volume and DISK.ID
// files) beside what a run holds.
constexpr int kSlotCount = 128;
constexpr std::size_t kPathLimit = 4096;

enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  CleanupKind kind = CleanupKind::kFile;
  char path[kPathLimit] = {};
};

Slot* Slots() {
  static Slot slots[kSlotCount];
  return slots;
}

void RemoveOnSignal(int signalNumber) {
  RemoveCleanupPathsFromSignal();
  RemoveImageCacheFromSignal();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);  // delivered when the handler returns
}

void ArmOnce() {
  static std::atomic<bool> armed{false};
  if (armed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = RemoveOnSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kCleanupSignals) {
    struct sigaction previous {};
    ::sigaction(signalNumber, nullptr, &previous);
    // An ignored signal stays ignored; a handler already in place (the
    // terminal guard's, the image cache's, the record's) calls the cleanup.
    if (previous.sa_handler == SIG_DFL) ::sigaction(signalNumber, &action, nullptr);
  }
}

void RemoveKind(CleanupKind kind) {
  Slot* slots = Slots();
  for (int i = kSlotCount - 1; i >= 0; --i) {
    if (slots[i].state.load() != kReady || slots[i].kind != kind) continue;
    if (kind == CleanupKind::kFile) {
      ::unlink(slots[i].path);
    } else {
      ::rmdir(slots[i].path);
    }
  }
}

}  // namespace

SignalCleanupPath::SignalCleanupPath(const std::filesystem::path& host, CleanupKind kind) {
  const std::string& text = host.native();
  if (text.empty() || text.size() >= kPathLimit) return;
  ArmOnce();
  Slot* slots = Slots();
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    slots[i].kind = kind;
    std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
    slots[i].state.store(kReady);
    slot_ = i;
    return;
  }
}

SignalCleanupPath& SignalCleanupPath::operator=(SignalCleanupPath&& other) noexcept {
  if (this != &other) {
    Forget();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void SignalCleanupPath::Forget() {
  if (slot_ < 0) return;
  Slots()[slot_].state.store(kFree);
  slot_ = -1;
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signalNumber : kCleanupSignals) sigaddset(&held, signalNumber);
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void RemoveCleanupPathsFromSignal() {
  // Files first: a folder is removed only once it is empty.
  RemoveKind(CleanupKind::kFile);
  RemoveKind(CleanupKind::kDirectory);
}

}  // namespace qm
