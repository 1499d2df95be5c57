#include "machine/program_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace qm {
namespace {

int DosErrorForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return 2;
    case ENOMEM:
    case EAGAIN: return 8;
    case ENOEXEC: return 11;
    default: return 5;
  }
}

}  // namespace

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

ProgramResult HostProgramRunner::Run(const ProgramRequest& request) {
  struct stat info {};
  if (::stat(request.hostProgram.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ProgramResult{ProgramOutcome::kNotFound, 0, 2};
  }
  // A file without execute permission is data to the host: a DOS program, a
  // batch file. It is there, but this runner cannot start it.
  if ((info.st_mode & S_IXUSR) == 0) return ProgramResult{ProgramOutcome::kCannotRun, 0, 11};

  std::string program = request.hostProgram.string();
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> arguments = request.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!request.hostWorkingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, request.hostWorkingDirectory.c_str());
  }
  // The installer ignores the terminal's interrupt and quit keys; the program
  // it starts gets them back, so that Ctrl-C stops the program, not the run.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    if (error == ENOEXEC) return ProgramResult{ProgramOutcome::kCannotRun, 0, 11};
    return ProgramResult{ProgramOutcome::kStartFailed, 0, DosErrorForErrno(error)};
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return ProgramResult{ProgramOutcome::kStartFailed, 0, 31};
  }
  if (WIFEXITED(status)) {
    return ProgramResult{ProgramOutcome::kExited, WEXITSTATUS(status), 0};
  }
  return ProgramResult{ProgramOutcome::kInterrupted, WIFSIGNALED(status) ? WTERMSIG(status) : 0, 0};
}

}  // namespace qm
