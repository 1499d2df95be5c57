// Generated texts made of system names, test names, brackets, letters and
// blanks: expansion and the logical tests never grow a text beyond its
// limits, never crash, and either answer or report.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "run/logical_tests.h"
#include "run/system_values.h"
#include "sysvalues_test_support.h"

namespace qm::testing {
namespace {

// The list mixes lone delimiters and blanks with half-open and complete names, so that joined
// pieces give broken brackets and names glued together. "[COMMANDLINE" lacks its end on purpose:
// followed by the pieces "1" and "]" it becomes the name of slot 1.
std::vector<std::string> Pieces() {
  std::vector<std::string> pieces = {" ", "  ", "[", "]", "=", "C", "a", "1", "5", "\"", ":", "\\", "X", "|",
                                     "[COMMANDLINE", "[InstallationDirectory]", "BlankString", ".AND.", "C:\\"};
  for (std::string_view name : SystemWordNames()) pieces.emplace_back(name);
  for (std::string_view name : BracketedSystemNames()) pieces.emplace_back(name);
  for (const LogicalTestEntry& test : LogicalTestTable()) pieces.emplace_back(test.name);
  return pieces;
}

class Robustness : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.Ok());
    // Reports go to windows that answer at once, so no key is awaited.
    ReporterWindows windows;
    windows.showErrorPopup = [this](const std::vector<std::string>&) { ++reports; };
    windows.askYesNo = [this](const std::vector<std::string>&) {
      ++reports;
      return true;
    };
    // Both windows count a report, and the question is answered yes, so a test can tell afterwards
    // whether the reporting path was reached.
    rig.installer().reporter.SetWindows(windows);
    rig.installer().run.uiReady = true;
    // The 200-character argument makes overflow likely: three references to slot 1 alone would
    // give 600 characters, beyond the limit of 499.
    rig.installer().commandLine.slots.Fill("C:\\SETUP\\INSTALL.EXE", {std::string(200, 'P'), "/D", "B"});
  }

  std::string RandomText(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> count(1, 12);
    // Both ends of the distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
    return text;
  }

  Rig rig;
  std::vector<std::string> pieces = Pieces();
  int reports = 0;
};

TEST_F(Robustness, ExpansionStaysWithinItsLimit) {
  std::mt19937 random(20261222);
  int answered = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = RandomText(random);
    std::optional<std::string> expanded = rig.Expand(text);
    if (!expanded) continue;
    ++answered;
    // A text that starts out longer than 499 characters is only required not to grow.
    EXPECT_LE(expanded->size(), std::max<std::size_t>(499, text.size())) << text;
  }
  // Without this the loop would also pass if every text ended in a report.
  EXPECT_GT(answered, 0);
}

TEST_F(Robustness, LogicalTestsNeverGrowTheCondition) {
  std::mt19937 random(7);
  int answered = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = rig.installer().variables.UpperCased(RandomText(random));
    std::optional<std::string> replaced = rig.Tests(text);
    if (!replaced) continue;
    ++answered;
    EXPECT_LE(replaced->size(), text.size()) << text;
  }
  EXPECT_GT(answered, 0);
  // The fixture is new for each test, so these reports come from this loop alone and show that
  // failing conditions occurred too.
  EXPECT_GT(reports, 0);
}

}  // namespace
}  // namespace qm::testing
