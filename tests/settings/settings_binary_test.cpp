// Headless runs of the real quillmar binary on a bundled installer whose
// script sets settings: the exit message on the way out, the completion
// status read back as a system value, and the codes of bad settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_process.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;
using test_support::WriteFile;

// Each test bundles its own script into a real executable in a temporary folder, runs it there
// without a window and looks only at the exit code and the text that came out.
class SettingsScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
  }

  // Runs the script bundled with the English module behind the installer.
  Outcome RunScript(const std::string& script, const std::string& keys = "Enter") {
    // The executable gets a subfolder of its own and is started in it, so the relative name
    // screen.log lands beside it and not beside the script.
    const fs::path dir = root_ / "product";
    fs::create_directories(dir);
    WriteFile(root_ / "setup.inf", script);
    const Outcome made = RunIn(root_, QUILLMAR_MAKE_PATH,
                               {"bundle", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM",
                                "--script", (root_ / "setup.inf").string(), "-o", (dir / "SETUP.EXE").string()});
    // An ASSERT would return without a value, which does not compile in a function that returns an
    // Outcome, so a failed bundling is noted here with the tool's error text.
    EXPECT_EQ(made.exitCode, 0) << made.err;
    // The add option keeps the permissions the file already has and only sets the owner's execute
    // bit.
    fs::permissions(dir / "SETUP.EXE", fs::perms::owner_exec, fs::perm_options::add);
    // The log is appended to the output below, so one left by an earlier run in the same test
    // would bring in old text. Removing a file that does not exist is no error.
    fs::remove(dir / "screen.log");
    Outcome run = RunIn(dir, (dir / "SETUP.EXE").string(), {"--headless", "--keys", keys, "--screen-log", "screen.log"});
    // Reports made once the window system is up are windows: their text is in the screen log.
    run.out += ReadFile(dir / "screen.log");
    return run;
  }

  test_support::TempFolder temp_{"qm-settings"};
  fs::path root_;
};

TEST_F(SettingsScript, ExitMessageIsPrintedAtTheEnd) {
  const Outcome run = RunScript(
      "TestMode\r\n"
      "SetExitMessageTo \"Type GO to start the product\" (ignored)\r\n"
      "[QUILLMARExitCode] := 3\r\n");
  // The last script line sets the exit code, so 3 also shows that the script ran to its end.
  EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
  // The two newlines in front pin a blank line before the message, and the one behind it shows
  // that nothing follows on the same line.
  EXPECT_NE(run.out.find("\n\nType GO to start the product\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("(ignored)"), std::string::npos) << run.out;
}

TEST_F(SettingsScript, CompletionStatusIsReadBackAsASystemValue) {
  const Outcome run = RunScript(
      "TestMode\r\n"
      "SetCompletionStatusTo Finished\r\n"
      "SetExitMessageTo Status: COMPLETIONSTATUS\r\n"
      "[QUILLMARExitCode] := 2\r\n");
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
  // The script writes Finished and the message reads finished, so the value comes from the stored
  // status and not from the word as the script spelled it.
  EXPECT_NE(run.out.find("\n\nStatus: finished\n"), std::string::npos) << run.out;
}

TEST_F(SettingsScript, ForceErrorShowsTheSupportInformationExpanded) {
  const Outcome run = RunScript(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 6\r\n"
      "SetSupportInformation\r\n"
      "Call the help desk\r\n"
      "Status: COMPLETIONSTATUS\r\n"
      "EndSetSupportInformation\r\n"
      "ForceError\r\n"
      "[QUILLMARExitCode] := 5\r\n");
  // Code 6 is set before ForceError and 5 after it. Ending with 5 shows that the script went on
  // once the error had been displayed.
  EXPECT_EQ(run.exitCode, 5) << run.out << run.err;
  const std::size_t help = run.out.find("│ Call the help desk");
  ASSERT_NE(help, std::string::npos) << run.out;
  // The search starts at the first support line, so the second must come after it. No status was
  // set in this script, which is why it reads dontcare.
  EXPECT_NE(run.out.find("│ Status: dontcare", help), std::string::npos) << run.out;
}

TEST_F(SettingsScript, ForceErrorWithoutSupportInformationIsError172) {
  const Outcome run = RunScript(
      "TestMode\r\n"
      "[QUILLMARExitCode] := 6\r\n"
      "ForceError\r\n"
      "[QUILLMARExitCode] := 5\r\n");
  // Here the code stays at 6: without support lines ForceError is itself an error, and the
  // statement that would set 5 is not reached.
  EXPECT_EQ(run.exitCode, 6) << run.out << run.err;
  EXPECT_NE(run.out.find("Error Code 2172"), std::string::npos) << run.out;
}

// A line may hold several script lines joined by line ends, as the support block does. The code is
// the text shown to the user, which is the statement's own code plus 2000: 116 appears as 2116.
struct BadSettingCase {
  const char* line;
  const char* code;
};

class BadSettingScript : public SettingsScript, public ::testing::WithParamInterface<BadSettingCase> {};

TEST_P(BadSettingScript, IsReportedWithItsCodeOnItsLine) {
  const Outcome run = RunScript(std::string("TestMode\r\n[QUILLMARExitCode] := 9\r\n") + GetParam().line + "\r\n"
                                "[QUILLMARExitCode] := 4\r\n");
  EXPECT_EQ(run.exitCode, 9) << run.out << run.err;
  EXPECT_NE(run.out.find("On script line 3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(std::string("Error Code ") + GetParam().code), std::string::npos) << run.out;
}

// SetSound and SetBetaTestMode stand without an argument and give their missing codes 169 and 167.
// The support block has eleven lines, one past its limit, and the other cases carry a value that
// the statement refuses.
INSTANTIATE_TEST_SUITE_P(Codes, BadSettingScript,
                         ::testing::Values(BadSettingCase{"SetAllowExit perhaps", "2116"},
                                           BadSettingCase{"SetSound", "2169"},
                                           BadSettingCase{"SetBetaTestMode", "2167"},
                                           BadSettingCase{"SetDisplayModeTo GUI", "2146"},
                                           BadSettingCase{"SetSupportInformation\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n"
                                                          "8\r\n9\r\n10\r\n11\r\nEndSetSupportInformation",
                                                          "2212"},
                                           BadSettingCase{"SetTraceMode on please", "2170"},
                                           BadSettingCase{"SetMainBorderTo THICK", "2109"},
                                           BadSettingCase{"SetPopupAttrTo PURPLE", "2107"},
                                           BadSettingCase{"SetExitMessageTo xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                                                          "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                                          "2053"}));

}  // namespace
}  // namespace qm
