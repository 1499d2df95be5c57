// Running a host tool (mtools and the like) with an argument vector, never
// through a shell, and collecting what it prints. The tool gets no terminal
// input; a tool that runs past its time limit is killed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qm {

struct HostToolResult {
  bool started = false;  // false: the tool is not installed or could not start
  bool timedOut = false;
  int exitCode = -1;     // the exit status, or -1 when it ended by a signal
  std::string output;    // standard output
  std::string errors;    // standard error

  bool Succeeded() const { return started && !timedOut && exitCode == 0; }
  // The first line of its errors (or a note why it did not run), for one-line reports.
  std::string FirstErrorLine() const;
};

// Runs arguments[0] (looked up on PATH) with the rest as its words; the
// environment is the installer's with `extraEnvironment` ("NAME=value") added.
HostToolResult RunHostTool(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment = {},
                           std::chrono::milliseconds timeLimit = std::chrono::seconds(20));

}  // namespace qm
