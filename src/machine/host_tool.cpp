/*
 * Starts a program with posix_spawnp and gathers its two output streams through pipes until both
 * end or the time runs out. One poll loop serves both pipes, so a tool that fills one while the
 * other is idle does not stall. The child is then reaped and its exit status stored. A failure
 * before the start returns the untouched result, with started still false.
 */
#include "machine/host_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace qm {
namespace {

// Both ends close on exec; the child's copies are made by dup2.
bool MakePipe(int ends[2]) { return ::pipe2(ends, O_CLOEXEC) == 0; }

void CloseBoth(int ends[2]) {
  for (int i = 0; i < 2; ++i) {
    if (ends[i] >= 0) ::close(ends[i]);
    ends[i] = -1;
  }
}

}  // namespace

std::string HostToolResult::FirstErrorLine() const {
  if (!started) return "the tool could not be started (is it installed?)";
  if (timedOut) return "the tool did not finish in time";
  // Standard output stands in when the tool wrote nothing to standard error.
  std::string text = errors.empty() ? output : errors;
  std::size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) line = "the tool failed with exit code " + std::to_string(exitCode);
  return line;
}

HostToolResult RunHostTool(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment,
                           std::chrono::milliseconds timeLimit) {
  HostToolResult result;
  if (arguments.empty()) return result;
  // argv holds pointers into these copies, and envp into extra below, so both vectors must stay
  // unchanged until the spawn returns. posix_spawnp also wants pointers to non-const characters,
  // which the caller's strings cannot give.
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> extra = extraEnvironment;
  std::vector<char*> envp;
  // The additions come before the inherited entries, so a search from the front, as getenv does,
  // meets them first when a name is there twice.
  for (std::string& entry : extra) envp.push_back(entry.data());
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);

  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (!MakePipe(out) || !MakePipe(err)) {
    CloseBoth(out);
    CloseBoth(err);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  // An ignored signal stays ignored across exec. The tool gets the default action for these three
  // even where the installer ignores them.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int spawnError = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  // A pipe reports its end only when no write end is left open, so the parent had to close its
  // own. The -1 keeps CloseBoth from closing the same numbers again.
  out[1] = err[1] = -1;
  if (spawnError != 0) {
    CloseBoth(out);
    CloseBoth(err);
    return result;
  }
  result.started = true;

  // One deadline covers the whole run: each pass waits only for the time left, so steady output
  // does not extend it.
  const auto deadline = std::chrono::steady_clock::now() + timeLimit;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      ::kill(child, SIGKILL);
      break;
    }
    int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // poll skips an entry with a negative descriptor, and the loop ends once both are done.
        fds[i].fd = -1;
        --open;
      } else if (sinks[i]->size() < (std::size_t{1} << 24)) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  CloseBoth(out);
  CloseBoth(err);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A tool ended by a signal, such as the SIGKILL above, keeps exitCode at -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace qm
