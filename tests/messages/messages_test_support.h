// Helpers shared by the language module, error index and tool tests: a
// temporary folder, whole-file reading and writing, and running quillmar-make.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare environ. RunTool walks this null-terminated list to
// pass the test's own variables on to the tool.
extern char** environ;

namespace qm::testing {

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A path that cannot be opened gives an empty string instead of an error, which RunTool relies on
// when the tool did not start. Binary mode keeps "\r\n" and high bytes as they are.
inline std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// The stream closes on return, so the text has been flushed before a test starts the tool on the
// same path. Earlier content is dropped.
inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string. If it fails, path_ stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-messages-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    // The empty check skips a folder that was not made, and the error_code form reports failure
    // without throwing out of a destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, perhaps while the other object is still in
  // use.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names in the folder, sorted: shows that nothing else was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

struct ToolRun {
  // Stays -1 when the tool could not be started or was ended by a signal, so a crash cannot pass
  // for an expected exit code, which lies in 0 to 255.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs quillmar-make with the arguments; env gives variables to set (an empty
// value removes the variable). Output is collected through files in dir.
inline ToolRun RunTool(const TempDir& dir, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {}) {
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    // Variables named in env are left out here and added below, so the child does not see two
    // values for one name.
    if (env.count(name) == 0) envText.push_back(entry);
  }
  for (const auto& [name, value] : env) {
    if (!value.empty()) envText.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  // The pointers lead into envText, which must not grow or change from here until the spawn. The
  // same holds for argText and argv.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argText{QUILLMAR_MAKE_PATH};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::filesystem::path outPath = dir / ".tool-stdout";
  std::filesystem::path errPath = dir / ".tool-stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ToolRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // Waiting first means the child has finished writing before its two output files are read.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFileText(outPath);
  run.err = ReadFileText(errPath);
  std::error_code ec;
  // Both files go before the return, so that Names() lists just what the test and the tool left.
  std::filesystem::remove(outPath, ec);
  std::filesystem::remove(errPath, ec);
  return run;
}

}  // namespace qm::testing
