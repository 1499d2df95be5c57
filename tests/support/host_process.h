// Runs a host program in a folder with its standard output and error
// captured, and reads and writes host files whole; for tests that drive the
// real binaries.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qm::test_support {

// How a run ended: the exit code (-1 when the program did not exit normally)
// and everything it wrote to standard output and standard error.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// The bytes of a host file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Writes text as the whole of a host file, making its folder first.
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Runs program with args, its working folder directory, and the host
// environment variables given set for it (an empty value unsets one). The
// output is captured in files of that folder, which are removed once read.
Outcome RunIn(const std::filesystem::path& directory, const std::string& program,
              const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& environment = {});

}  // namespace qm::test_support
