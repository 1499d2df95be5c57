// Gives the terminal back on every way out of the process. While armed it
// restores the saved terminal modes and writes the sequences that leave the
// full-screen mode: at process exit (through the given normal restore, e.g.
// endwin), on SIGINT, SIGTERM, SIGHUP and SIGQUIT (then the signal's default
// action, so the parent sees the conventional status) and on SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGABRT (then re-raised with the default action). An
// ending signal that is ignored when the guard is armed stays ignored.
//
// The terminal is one per process, so this state is process-wide by nature;
// only one presenter may arm it at a time.
#pragma once

#include <string>

namespace qm {

// inputFd: the terminal whose modes (termios) are saved now, before the
// full-screen mode changes them. outputFd: where leaveSequence goes in a signal
// (it must be async-signal-safe to write: plain bytes prepared beforehand).
// normalRestore: called at process exit while still armed (not in a signal).
// False when already armed or the modes cannot be read.
bool ArmTerminalRestore(int inputFd, int outputFd, void (*normalRestore)(), std::string& error);

// The sequences to write when a signal ends the process (taken from terminfo
// once the full-screen mode is set up). At most 255 bytes are kept.
void SetTerminalLeaveSequence(const std::string& leaveSequence);

// The presenter gave the terminal back itself: the handlers are removed.
void DisarmTerminalRestore();

bool TerminalRestoreArmed();

}  // namespace qm
