// The Yes/No question and the Ctrl-X exit confirmation.
#include "prompts_test_support.h"

namespace qm::testing {
namespace {

using ::testing::ElementsAre;

class AskYesNoTest : public PromptTest {};

TEST_F(AskYesNoTest, PrintScreen) {
  Start("y");
  bool yes = prompts_->AskYesNo(kCentred, kCentred, "NONE", {".c Install the product now?"});
  EXPECT_TRUE(yes);
  for (const Dump& d : LogDumps()) {
    std::cout << d.header << "\n";
    for (auto& r : d.rows) std::cout << "|" << r << "|\n";
  }
}

}  // namespace
}  // namespace qm::testing
