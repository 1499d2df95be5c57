// Shared by the benchmarks that run programs: a child started through
// child_usage (wall time and peak resident memory of that program alone),
// medians, and a temporary tree removed on every way out.
#pragma once

#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qm::bench {

namespace fs = std::filesystem;

struct ChildRun {
  double seconds = 0;
  double peakMb = 0;  // ru_maxrss of this child
  int status = -1;    // exit code, or -1 when it did not exit normally
};

// Runs argv in directory with standard output and error in logFile, through
// child_usage, which times the whole process (fork to the end of wait4) and
// takes its ru_maxrss free of this process's own memory.
inline ChildRun RunChild(const fs::path& childUsage, const std::vector<std::string>& argv, const fs::path& directory,
                         const fs::path& logFile) {
  const fs::path report = logFile.string() + ".usage";
  std::vector<std::string> full = {childUsage.string(), report.string()};
  full.insert(full.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (const std::string& a : full) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ChildRun run;
  std::error_code ec;
  fs::remove(report, ec);
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDONLY);
    if (log < 0 || null < 0) _exit(127);
    dup2(null, 0);
    dup2(log, 1);
    dup2(log, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream in(report);
  long maxrssKb = 0;
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && in >> run.seconds >> maxrssKb >> run.status)) {
    run.status = -1;
  }
  run.peakMb = static_cast<double>(maxrssKb) / 1024.0;
  return run;
}

inline std::string Tail(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

inline void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The temporary tree, removed on every way out unless --keep.
class TempTree {
 public:
  // Under dir (the system's temporary folder when empty); an empty Root()
  // when it cannot be made, which is said on standard error.
  TempTree(const fs::path& dir, const std::string& prefix, bool keep) : keep_(keep) {
    std::error_code ec;
    const fs::path parent = dir.empty() ? fs::temp_directory_path(ec) : dir;
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
      root_ = pattern;
    } else {
      std::fprintf(stderr, "cannot make a temporary folder in %s\n", parent.c_str());
    }
  }
  ~TempTree() {
    std::error_code ec;
    if (!root_.empty() && !keep_) fs::remove_all(root_, ec);
    if (!root_.empty() && keep_) std::printf("kept %s\n", root_.c_str());
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
  bool keep_;
};

// A fresh empty folder at path.
inline void Fresh(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  fs::create_directories(path);
}

}  // namespace qm::bench
