/*
 * Splits a DOS command tail into words and starts host files as child processes, reporting each
 * run as a ProgramResult. Run checks the file first, then hands the program, arguments and
 * directory to RunChild and maps the way the child ended. It takes request.arguments as given and
 * does not read commandTail, so the tail must be split beforehand.
 */
#include "machine/program_runner.h"

#include <sys/stat.h>

#include <cerrno>

#include "machine/child_process.h"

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
      // A quote starts a word even with nothing inside it: the tail a "" b gives three words, the
      // middle one empty.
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

  ChildStart start;
  start.program = request.hostProgram;
  start.arguments = request.arguments;
  start.directory = request.hostWorkingDirectory;
  const ChildOutcome outcome = RunChild(start);
  switch (outcome.end) {
    case ChildEnd::kExited: return ProgramResult{ProgramOutcome::kExited, outcome.code, 0};
    case ChildEnd::kSignalled:
    case ChildEnd::kTimeLimit: return ProgramResult{ProgramOutcome::kInterrupted, outcome.code, 0};
    case ChildEnd::kNotStarted: break;
  }
  // For kNotStarted the code is an errno value. ENOEXEC is reported like a missing execute bit;
  // other errors become kStartFailed, EACCES for example with DOS error 5.
  if (outcome.code == ENOEXEC) return ProgramResult{ProgramOutcome::kCannotRun, 0, 11};
  return ProgramResult{ProgramOutcome::kStartFailed, 0, DosErrorForErrno(outcome.code)};
}

}  // namespace qm
