// The lines the installer writes for the person at the host, beside its own
// DOS-style reports: where a compile error is in the script, where it looked
// for a product, and a product named by its host path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bundled_product_test.h"
#include "host_process.h"
#include "startup/startup_run.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test_support::Outcome;
using test_support::RunIn;
using HostNotices = test_support::BundledProductTest;

struct CompileCase {
  const char* script;
  const char* console;  // the installer's own report, unchanged
  const char* notice;   // the host line on standard error
};

TEST_F(HostNotices, CompileErrorsNameFileLineAndStatement) {
  const CompileCase cases[] = {
      {"ClearScreen\r\n\r\n  Frobnicate now\r\n", "Error Code 2025 on line 3",
       "quillmar: SETUP.EXE:3: \"Frobnicate now\": Unknown statement in the installation script. (error 2025)\n"},
      // The If left open is named, though the installer's report says line 0.
      {"ClearScreen\r\nIf [Number1] = 1\r\nIf [Number1] = 2\r\nEndIf\r\nBeep\r\n", "Error Code 2217 on line 0",
       "quillmar: SETUP.EXE:2: If without a matching EndIf. (error 2217)\n"},
      {"Beep\r\nEndIf\r\n", "Error Code 2204 on line 2",
       "quillmar: SETUP.EXE:2: \"EndIf\": EndIf without a matching If. (error 2204)\n"},
  };
  for (const CompileCase& c : cases) {
    SCOPED_TRACE(c.script);
    const fs::path dir = Bundled(c.script);
    fs::copy_file(fs::path(QUILLMAR_DATA_DIR) / "listerrs.idx", dir / "listerrs.idx",
                  fs::copy_options::overwrite_existing);
    const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless"});
    EXPECT_NE(run.out.find(c.console), std::string::npos) << run.out;
    EXPECT_EQ(run.err, c.notice);
    EXPECT_EQ(run.exitCode, 31);
  }
}

TEST_F(HostNotices, WithoutTheErrorIndexTheCodeAloneExplains) {
  const fs::path dir = Bundled("Frobnicate\r\n");
  const Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless"});
  EXPECT_EQ(run.err, "quillmar: SETUP.EXE:1: \"Frobnicate\": error 2025\n");
}

TEST_F(HostNotices, NoProductNamesTheFolderItSearched) {
  const fs::path empty = root_ / "empty";
  fs::create_directories(empty / "c");
  const Outcome run = RunIn(empty, QUILLMAR_PATH, {"--headless", "--drive", "C=c"});
  EXPECT_NE(run.out.find("Error Code 2020, file"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "quillmar: no installer executable with a product in " + fs::canonical(empty).string() +
                         "; use --drive A=DIR or run it in the product's folder\n");
  EXPECT_EQ(run.exitCode, 31);
}

TEST_F(HostNotices, AnExecutableWithoutTrailerIsNamed) {
  const fs::path dir = root_ / "plain";
  fs::create_directories(dir / "c");
  test_support::WriteFile(dir / "SETUP.EXE", std::string(4096, 'x'));
  const Outcome run = RunIn(root_, QUILLMAR_PATH, {"--headless", "--drive", "C=plain/c", "plain/SETUP.EXE"});
  EXPECT_NE(run.err.find(fs::canonical(dir / "SETUP.EXE").string() + ": no product library trailer"),
            std::string::npos)
      << run.err;
}

TEST_F(HostNotices, AHostPathAsFirstWordIsTheProduct) {
  const fs::path dir = Bundled("[QUILLMARExitCode] := 7\r\n");
  fs::create_directories(root_ / "c");
  const std::string product = fs::relative(dir, root_).string();
  // The folder, and the executable in it: both become drive A:. Without "/"
  // a word keeps its installer meaning (here an unknown switch-less word).
  for (const std::string& word : {"./" + product, product + "/SETUP.EXE"}) {
    SCOPED_TRACE(word);
    const Outcome run = RunIn(root_, QUILLMAR_PATH, {"--headless", "--drive", "C=c", word});
    EXPECT_EQ(run.exitCode, 7) << run.out << run.err;
    EXPECT_EQ(run.err, "");
  }
  const Outcome plain = RunIn(root_, QUILLMAR_PATH, {"--headless", "--drive", "C=c", product});
  EXPECT_EQ(plain.exitCode, 31) << plain.out << plain.err;
}

TEST(NoColor, AnyValueAsksForAMonochromeRun) {
  ::unsetenv("NO_COLOR");
  EXPECT_FALSE(HostStartupOptions().noColour);
  for (const char* value : {"", "1", "no"}) {
    ::setenv("NO_COLOR", value, 1);
    EXPECT_TRUE(HostStartupOptions().noColour) << value;
  }
  ::unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace qm
