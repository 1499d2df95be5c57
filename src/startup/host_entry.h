// The common entry of the host programs (quillmar and its demo): parse the host
// options, answer --help and --version, stand the machine up, run the body,
// and end every path the same way: the presenter finishes with the exit code
// (last screen-log dump, terminal restored) and the process exits with it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace qm {

using HostBody = std::function<int(Machine&, const std::vector<std::string>& installerWords)>;

// Bad host options, a bad profile or a machine that cannot be stood up: one
// line on standard error naming the cause, exit code 255.
int RunHostProgram(int argc, char** argv, std::string_view programName, const HostBody& body);

}  // namespace qm
