// docs/writing-an-installer.md: its shell blocks, run in order in an empty
// folder with the built quillmar and quillmar-make first on PATH, do what the
// tutorial says (each step checks its own result and fails the run if not).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "doc_blocks.h"
#include "host_process.h"
#include "temp_folder.h"

namespace qm::docs_test {
namespace {

namespace fs = std::filesystem;

TEST(Tutorial, EveryStepRunsInAnEmptyFolder) {
  const std::string tutorial =
      test_support::ReadFile(fs::path(QUILLMAR_SOURCE_DIR) / "docs" / "writing-an-installer.md");
  std::string steps;
  int blocks = 0;
  for (const FencedBlock& block : FencedBlocks(tutorial)) {
    if (block.info.empty() || block.info[0] != "sh") continue;
    ++blocks;
    steps += "# docs/writing-an-installer.md:" + std::to_string(block.line) + "\n" + block.text;
  }
  ASSERT_GE(blocks, 5);
  test_support::TempFolder temp("qm-tutorial");
  const fs::path work = temp.Path() / "work";
  fs::create_directories(work);
  test_support::WriteFile(temp.Path() / "steps.sh", steps);
  const char* path = std::getenv("PATH");
  const std::string searched = fs::path(QUILLMAR_PATH).parent_path().string() + ":" +
                               fs::path(QUILLMAR_MAKE_PATH).parent_path().string() + ":" + (path ? path : "");
  const test_support::Outcome ran =
      test_support::RunIn(work, "/usr/bin/env", {"bash", "-euo", "pipefail", "-x", (temp.Path() / "steps.sh").string()},
                          {{"PATH", searched}, {"QUILLMAR_SHARE", QUILLMAR_DATA_DIR}, {"HOME", temp.Path().string()}});
  EXPECT_EQ(ran.exitCode, 0) << ran.out << ran.err;
}

}  // namespace
}  // namespace qm::docs_test
