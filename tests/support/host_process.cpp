/*
 * Starts host programs by fork and execv and hands back their exit code and output. The child
 * points descriptors 1 and 2 at two files in the working folder, and the parent reads these only
 * after waitpid, so a large output cannot block the child as a full pipe would. WriteFile and
 * ReadFile work in binary mode, so bytes pass unchanged.
 */
#include "host_process.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace qm::test_support {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Outcome RunIn(const fs::path& directory, const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& environment) {
  const fs::path outFile = directory / ".stdout";
  const fs::path errFile = directory / ".stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A child that cannot start the program ends with 127, the shell's code for a command not
    // found; _exit keeps it from running the parent's exit handlers.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    for (const auto& [name, value] : environment) {
      if (value.empty()) {
        ::unsetenv(name.c_str());
      } else {
        ::setenv(name.c_str(), value.c_str(), 1);
      }
    }
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Outcome outcome;
  if (pid < 0) return outcome;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.out = ReadFile(outFile);
  outcome.err = ReadFile(errFile);
  // With an error code, remove does not throw when a file cannot be deleted.
  std::error_code ignored;
  fs::remove(outFile, ignored);
  fs::remove(errFile, ignored);
  return outcome;
}

}  // namespace qm::test_support
