// Running the built quillmar-make from the tests, in a temporary folder.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qm::test {

// Runs the built tool as a child process and gives tests a scratch folder, with helpers to write,
// read and list files. RunTool quotes its words with ShellQuoted, passes one command line to the
// shell, reads the output through a pipe until it closes, and returns a ToolRun. An exit code of
// -1 means that the pipe could not be opened or the shell did not exit normally. TempFolder owns
// its folder and removes it on destruction, so paths taken from it are useful only while it lives.
struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds \'
// and opens it again: it's becomes 'it'\''s'.
inline std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The tool run with words; in `directory` when one is given.
inline ToolRun RunTool(const std::vector<std::string>& words, const std::string& directory = {}) {
  std::string command = ShellQuoted(QM_MAKE_TOOL);
  if (!directory.empty()) command = "cd " + ShellQuoted(directory) + " && " + command;
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  // The redirection binds to the tool alone, not to a cd placed before it.
  command += " 2>&1";
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-library-XXXXXX").string();
    // mkdtemp rewrites the X characters in place, so it needs a writable copy with its own
    // terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) path_ = name.data();
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes = std::move(text).str();
  return {bytes.begin(), bytes.end()};
}

// Every regular file below a folder, relative to it.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  // Directory iteration has no fixed order; sorting lets a test compare the list with a literal
  // one.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace qm::test
