// quillmar-make ended by a signal while it writes its output: no
// "name.partial" file stays behind, and a library that is there is whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "library_test_support.h"
#include "tool_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::FilesBelow;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using test::WriteText;

pid_t StartTool(const std::vector<std::string>& words) {
  std::vector<const char*> argv = {QM_MAKE_TOOL};
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(QM_MAKE_TOOL, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  return pid;
}

bool HasPartial(const fs::path& folder) {
  for (const std::string& name : FilesBelow(folder)) {
    if (name.ends_with(".partial")) return true;
  }
  return false;
}

// Signals the tool as soon as a ".partial" file shows in folder (or when it
// has run for a while without one); answers whether one was seen.
bool SignalWhenWriting(pid_t pid, const fs::path& folder, int signalNumber) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool seen = false;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HasPartial(folder)) {
      seen = true;
      break;
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;  // ended before writing was seen
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, signalNumber);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
  return seen;
}

constexpr std::size_t kPartBytes = 8u << 20;

// Stored members copy straight through, so the time goes to writing.
void WriteProduct(const TempFolder& dir) {
  for (int i = 0; i < 3; ++i) WriteBytes(dir / ("src/PART" + std::to_string(i) + ".DAT"), test::Pattern(kPartBytes, i + 1));
  WriteText(dir / "manifest.toml",
            "[library]\nname = \"PRODUCT\"\ntitle = \"Signalled\"\n\n[defaults]\npacking = \"stored\"\n\n"
            "[[member]]\nsource = \"src/*\"\ndate = 1995-06-07\n");
}

TEST(ToolInterrupted, ASignalWhileWritingLeavesNoPartialFileAndNoHalfLibrary) {
  TempFolder dir;
  WriteProduct(dir);
  ASSERT_EQ(test::RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "whole").string(), "-q"}).exitCode, 0);
  const std::vector<std::uint8_t> whole = ReadBytes(dir / "whole/PRODUCT.PVL");
  ASSERT_FALSE(whole.empty());

  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    const fs::path out = dir / ("out" + std::to_string(signalNumber));
    fs::create_directories(out);
    const pid_t pid = StartTool({"build-library", (dir / "manifest.toml").string(), "-o", out.string(), "-q"});
    const bool seen = SignalWhenWriting(pid, out, signalNumber);
    EXPECT_FALSE(HasPartial(out)) << "signal " << signalNumber;
    if (fs::exists(out / "PRODUCT.PVL")) {
      EXPECT_EQ(ReadBytes(out / "PRODUCT.PVL"), whole) << "signal " << signalNumber;
    }
    if (!seen) ADD_FAILURE() << "the build ended before its output was seen being written (signal " << signalNumber << ")";
  }

  // extract of the large members, signalled while one streams out.
  const fs::path to = dir / "unpacked";
  fs::create_directories(to);
  const pid_t pid = StartTool({"extract", (dir / "whole/PRODUCT.PVL").string(), "--to", to.string()});
  EXPECT_TRUE(SignalWhenWriting(pid, to, SIGTERM));
  EXPECT_FALSE(HasPartial(to));
  for (const std::string& name : FilesBelow(to)) {
    EXPECT_EQ(ReadBytes(to / name), test::Pattern(kPartBytes, std::stoi(name.substr(4, 1)) + 1)) << name;
  }
}

}  // namespace
}  // namespace qm
