/*
 * Starts one host program with posix_spawn, waits for it and reports how it ended; smaller helpers
 * look up the host's path, display, terminal and shell. RunChild turns a ChildStart into argument
 * and environment arrays, records the redirections and signal settings the child is to start with,
 * then spawns and either blocks or polls until the child is reaped. The break-key guard lives from
 * just before the spawn until RunChild returns, so the signal handling of the whole process is
 * changed for that time.
 */
#include "machine/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace qm {
namespace {

// While a child runs, the installer ignores the break keys: the terminal
// sends them to its whole foreground group, and they are meant for the child.
class BreakKeysToChild {
 public:
  // The previous action of each signal is saved, so the destructor puts back whatever was set
  // before, which need not be the default.
  BreakKeysToChild() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInterrupt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~BreakKeysToChild() {
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  // A copy would restore the saved actions a second time, possibly while a child still runs.
  BreakKeysToChild(const BreakKeysToChild&) = delete;
  BreakKeysToChild& operator=(const BreakKeysToChild&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldQuit_ {};
};

// The installer's environment with the child's own settings in place.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : changes) {
      // The test for '=' keeps longer names apart: a change to PATH replaces "PATH=/bin" but
      // leaves "PATHX=1", whose character at index 4 is X.
      if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') replaced = true;
    }
    if (!replaced) strings.emplace_back(text);
  }
  for (const auto& [name, value] : changes) strings.push_back(name + "=" + value);
  return strings;
}

// The value must stay below 1,000,000,000, the bound of tv_nsec. A signal may cut the pause short,
// which only makes the caller poll sooner.
void Pause(long nanoseconds) {
  struct timespec pause {0, nanoseconds};
  nanosleep(&pause, nullptr);
}

// An exit with status 3 becomes {kExited, 3}; a death by SIGKILL becomes {kSignalled, 9}.
ChildOutcome Status(int status) {
  if (WIFEXITED(status)) return ChildOutcome{ChildEnd::kExited, WEXITSTATUS(status)};
  return ChildOutcome{ChildEnd::kSignalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

}  // namespace

ChildOutcome RunChild(const ChildStart& start) {
  std::string program = start.program.string();
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), start.arguments.begin(), start.arguments.end());
  // These pointers lead into the strings of words, which must be complete by now and outlive the
  // spawn; adding a word later could move them.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment(start.environment);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so a relative outputFile is opened from the
  // child's directory.
  if (!start.directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.directory.c_str());
  if (!start.outputFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, start.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Duplicating the descriptor, not opening the file twice, gives both streams one file
    // position, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Ignored signals stay ignored across an exec. The guard below ignores both break keys before
  // the spawn, so without this reset the child would ignore them too.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (start.ownProcessGroup) {
    // Group 0 means a group numbered like the child's own pid, which is what makes -child a valid
    // target for kill at the time limit.
    posix_spawnattr_setpgroup(&attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attributes, flags);

  BreakKeysToChild breakKeys;
  pid_t child = 0;
  const int error = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly; errno is not consulted.
  if (error != 0) return ChildOutcome{ChildEnd::kNotStarted, error};

  int status = 0;
  if (start.timeLimit.count() <= 0) {
    while (::waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return ChildOutcome{ChildEnd::kNotStarted, errno};
    }
    return Status(status);
  }
  // Polled at a short interval: the limit is seconds, a start takes a fraction.
  const auto deadline = std::chrono::steady_clock::now() + start.timeLimit;
  for (;;) {
    // WNOHANG returns 0 while the child still runs. The deadline is tested only after this call,
    // so a child that has already ended reports its real status even when the limit has passed.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return Status(status);
    if (done < 0 && errno != EINTR) return ChildOutcome{ChildEnd::kNotStarted, errno};
    if (std::chrono::steady_clock::now() >= deadline) break;
    Pause(2'000'000);
  }
  ::kill(start.ownProcessGroup ? -child : child, SIGKILL);
  // SIGKILL still leaves a zombie until it is waited for. The status is dropped because the
  // outcome is kTimeLimit.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return ChildOutcome{ChildEnd::kTimeLimit, 0};
}

std::optional<std::filesystem::path> FindOnHostPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view list(path);
  while (true) {
    const std::size_t colon = list.find(':');
    // With no colon left, substr takes the whole rest. "/bin::/usr/bin" yields "/bin", an empty
    // entry that is skipped, and "/usr/bin".
    std::string_view directory = list.substr(0, colon);
    if (!directory.empty()) {
      std::filesystem::path candidate = std::filesystem::path(directory) / name;
      struct stat info {};
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

bool HostHasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void WriteToTerminal(std::string_view text) {
  // Text still buffered in stdout must go out first, since write bypasses that buffer.
  std::fflush(stdout);
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::filesystem::path UserShell() {
  const char* shell = std::getenv("SHELL");
  if (shell != nullptr && shell[0] == '/') return shell;
  return "/bin/sh";
}

}  // namespace qm
