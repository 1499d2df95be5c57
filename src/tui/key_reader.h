// The one way every prompt, menu and dialog waits for a key. A key that the
// script bound to a procedure (LetButton) runs that procedure instead of
// reaching the prompt: the reader then answers 0 and the prompt reads again.
#pragma once

#include <cstdint>
#include <functional>

#include "machine/machine.h"

namespace qm {

// Runs the procedure bound to a key when there is one that may run now;
// true when it ran.
using BoundKeyRunner = std::function<bool(std::uint16_t key)>;

// An extended key of an enhanced keyboard arrives with E0h in its low byte;
// it counts as the same key with 0 there.
std::uint16_t NormalizeKeyCode(std::uint16_t code);

class KeyReader {
 public:
  explicit KeyReader(Machine& machine) : machine_(machine) {}

  void SetBoundKeyRunner(BoundKeyRunner runner) { runner_ = std::move(runner); }

  // Discards pending keys when flush is set, then reads one. A bound key runs
  // its procedure and gives 0.
  std::uint16_t ReadKey(bool flush);
  // Reads until a key comes back that did not run a bound procedure.
  std::uint16_t ReadUnboundKey(bool flush);
  // A key is waiting (never blocks; headless runs see only typed-ahead keys).
  bool KeyAvailable() { return machine_.KeyAvailable(); }

  Machine& GetMachine() { return machine_; }

 private:
  Machine& machine_;
  BoundKeyRunner runner_;
};

}  // namespace qm
