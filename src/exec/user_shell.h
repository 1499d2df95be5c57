// ExitToDOS without a window for DOS: the user's own shell on the host, in
// the host folder of the current DOS directory, on the installer's terminal.
#pragma once

#include <string_view>

#include "machine/machine.h"

namespace qm {

// Shows the greeting (code page 437) and starts $SHELL with no arguments,
// waiting for it; the terminal is handed over and taken back around it.
// False when the run has no terminal to give the shell (a headless run, or
// standard input is no terminal): nothing is started.
bool RunUserShell(Machine& machine, std::string_view greeting);

// The text a DOS PROMPT setting shows: $_ a new line, $P the current drive
// and directory, $G ">", $L "<", $B "|", $Q "=", $N the drive, $$ "$"; other
// $ codes show nothing.
std::string PromptText(std::string_view prompt, std::string_view currentDirectory);

}  // namespace qm
