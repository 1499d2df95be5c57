// Starting a host program as a child of the installer and waiting for it: the
// program and its argument words go straight to the host (never through a
// shell), the break keys (Ctrl-C, Ctrl-\) belong to the child while it runs,
// and a time limit ends it together with everything it started.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

struct ChildStart {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // the words after the program's own name
  std::filesystem::path directory;     // empty: the installer's own
  // Host environment variables set (or replaced) for the child only.
  std::vector<std::pair<std::string, std::string>> environment;
  // Standard input from /dev/null and standard output and error into this
  // file; empty: the child shares the installer's terminal.
  std::filesystem::path outputFile;
  // The child runs in a process group of its own, so that the time limit
  // ends it with its own children. A child that uses the terminal stays in
  // the installer's group (the terminal's foreground group).
  bool ownProcessGroup = false;
  std::chrono::milliseconds timeLimit{0};  // 0: no limit
};

enum class ChildEnd {
  kExited,      // code: the exit status
  kSignalled,   // code: the signal
  kTimeLimit,   // ended by the installer at the time limit
  kNotStarted,  // code: the errno of the failed start
};

struct ChildOutcome {
  ChildEnd end = ChildEnd::kNotStarted;
  int code = 0;
};

ChildOutcome RunChild(const ChildStart& start);

// The first executable file of that name along the host's PATH.
std::optional<std::filesystem::path> FindOnHostPath(std::string_view name);

// Whether the host has a graphical display for program windows (DISPLAY or
// WAYLAND_DISPLAY set and not empty).
bool HostHasDisplay();

// Whether standard input is a terminal that a child could use.
bool StandardInputIsTerminal();

// Writes UTF-8 text to the installer's standard output at once (while a
// child has the terminal).
void WriteToTerminal(std::string_view text);

// The user's login shell: $SHELL when it is an absolute path, else /bin/sh.
std::filesystem::path UserShell();

}  // namespace qm
