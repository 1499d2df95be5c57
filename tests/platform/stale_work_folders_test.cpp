// The private work folders of runs that are gone are removed when a new one
// is made; nothing else that is there, or that a link leads to, is touched.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dos_test_support.h"
#include "machine/host_work_folder.h"
#include "machine/stale_work_folders.h"
#include "scoped_environment.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ReadHostFile;
using test::TempDir;
using test::WriteHostFile;

// The number of a process that has ended.
pid_t GonePid() {
  // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
  // output buffers copied from the test process. Waiting for it matters as well: until it is
  // reaped, its number still belongs to a process entry.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

// The order of directory iteration is unspecified, so the names are sorted before they are
// compared.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StaleWorkFolders, OnlyFoldersOfGoneRunsOfTheKindAreRemoved) {
  TempDir base;
  TempDir outside;
  WriteHostFile(outside / "KEEP.TXT", "keep");
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(::getpid());
  // The one folder to go: right kind, a process that has ended, and a suffix of six characters.
  // Each entry below differs from it in one respect and must stay.
  WriteHostFile(base / ("quillmar-dosbox-" + gone + "-AbC123/SUB/DEEP/F.TXT"), "stale");
  // This link sits inside the folder that is removed, so the link goes but its target must not be
  // emptied.
  fs::create_directory_symlink(outside.Path(), base / ("quillmar-dosbox-" + gone + "-AbC123/SUB/OUT"));
  // The name fits in full, but the entry is a link and not a folder.
  fs::create_directory_symlink(outside.Path(), base / ("quillmar-dosbox-" + gone + "-LINKED"));
  WriteHostFile(base / ("quillmar-dosbox-" + gone + "-AFILE1"), "a file");
  WriteHostFile(base / ("quillmar-dosbox-" + alive + "-ALIVE1/F.TXT"), "alive");
  WriteHostFile(base / ("quillmar-media-" + gone + "-OTHERK/F.TXT"), "another kind");
  // Seven characters where the form has six.
  WriteHostFile(base / ("quillmar-dosbox-" + gone + "-SEVENCH/F.TXT"), "another form");
  WriteHostFile(base / "quillmar-dosbox-x1-ABCDEF/F.TXT", "no number");

  EXPECT_EQ(RemoveStaleWorkFolders(base.Path(), "dosbox"), 1);
  const std::vector<std::string> expected = {
      "quillmar-dosbox-" + alive + "-ALIVE1", "quillmar-dosbox-" + gone + "-AFILE1",
      "quillmar-dosbox-" + gone + "-LINKED",  "quillmar-dosbox-" + gone + "-SEVENCH",
      "quillmar-dosbox-x1-ABCDEF",            "quillmar-media-" + gone + "-OTHERK"};
  std::vector<std::string> sorted = expected;
  // The two process numbers differ from run to run, and so does the order of the names.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(Names(base.Path()), sorted);
  EXPECT_EQ(ReadHostFile(outside / "KEEP.TXT"), "keep");  // the links inside were not followed
}

TEST(StaleWorkFolders, ANewEmulatorFolderCarriesItsRunAndRemovesAGoneRunsFolder) {
  TempDir base;
  const std::string gone = std::to_string(GonePid());
  WriteHostFile(base / ("quillmar-dosbox-" + gone + "-QwErTy/DOSBOX.CONF"), "stale");
  // Set before Make(), which places its folder under TMPDIR and clears out stale ones there.
  const test_support::ScopedEnvironment temporary("TMPDIR", base.Path().string());
  {
    std::optional<HostWorkFolder> folder = HostWorkFolder::Make();
    ASSERT_TRUE(folder);
    const std::string name = folder->Path().filename().string();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(name.rfind("quillmar-dosbox-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
    EXPECT_EQ(Names(base.Path()), std::vector<std::string>{name});
  }
  // The folder's owner went out of scope with the block and took its own folder along.
  EXPECT_TRUE(Names(base.Path()).empty());
}

}  // namespace
}  // namespace qm
