// Random scripts of nested Ifs, loops, labels, jumps and procedure calls:
// every run ends (normally, by a report, or at the step limit) and leaves no
// nested run behind; the sanitizers watch the jumps.
#include <gtest/gtest.h>

#include <random>

#include "control_flow_test_support.h"

namespace qm::test {
namespace {

// Jumps in the generated scripts can loop for ever. The limit turns such a run into a normal end
// with a code that differs from the 31 of a report.
constexpr int kStepLimit = 4000;
constexpr int kStepLimitExitCode = 200;

// Builds a script from a seed. The mapping of std::uniform_int_distribution differs between
// standard libraries, so a seed gives the same script only within one library; a failing check
// therefore prints the listing.
class ScriptGenerator {
 public:
  explicit ScriptGenerator(unsigned seed) : random_(seed) {}

  std::vector<std::string> Generate() {
    lines_.clear();
    const int procedures = Pick(0, 3);
    for (int p = 0; p < procedures; ++p) {
      lines_.push_back("Procedure P" + std::to_string(p));
      // Procedures nest one level less than the main part. They may call any procedure, themselves
      // included, which is how the call limit is reached.
      Block(2, procedures);
      lines_.push_back("EndProcedure");
    }
    Block(3, procedures);
    return lines_;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Counter() { return "[Number" + std::to_string(Pick(1, 4)) + "]"; }

  void Block(int depth, int procedures) {
    const int count = Pick(1, 5);
    for (int i = 0; i < count; ++i) Statement(depth, procedures);
  }

  void Statement(int depth, int procedures) {
    // Cases 4 to 8 need depth above 0. The nested blocks get depth - 1, so the recursion stops at
    // 0, where only single lines remain.
    switch (Pick(0, depth > 0 ? 8 : 3)) {
      case 0:
        lines_.push_back("IncrementNumber " + Counter());
        break;
      case 1:
        lines_.push_back(":L" + std::to_string(labels_++));
        break;
      case 2:
        // Only numbers already given out are picked, so the label exists and lies further up.
        // Every jump therefore goes backwards, and may land inside a loop, an If or a procedure.
        if (labels_ > 0) lines_.push_back("GoTo L" + std::to_string(Pick(0, labels_ - 1)));
        break;
      case 3:
        if (procedures > 0) lines_.push_back("Do P" + std::to_string(Pick(0, procedures - 1)));
        break;
      case 4:
      case 5:
        lines_.push_back("If " + Counter() + " < " + std::to_string(Pick(0, 4)));
        Block(depth - 1, procedures);
        if (Pick(0, 1) == 1) {
          lines_.push_back("Else");
          Block(depth - 1, procedures);
        }
        lines_.push_back("EndIf");
        break;
      case 6:
      case 7: {
        const std::string counter = Counter();
        lines_.push_back("While " + counter + " < " + std::to_string(Pick(1, 6)));
        // The counter grows at the top of the body, and no line lowers a counter, so the loop ends
        // by itself unless a jump or a Return leaves it first.
        lines_.push_back("IncrementNumber " + counter);
        Block(depth - 1, procedures);
        lines_.push_back("EndWhile");
        break;
      }
      default:
        lines_.push_back(Pick(0, 3) == 0 ? "Return" : "IncrementNumber [Number4]");
        break;
    }
  }

  std::mt19937 random_;
  std::vector<std::string> lines_;
  int labels_ = 0;
};

class RandomFlow : public ControlFlowTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomFlow, RunEndsAndLeavesNoNestedRun) {
  ScriptGenerator generator(GetParam());
  const std::vector<std::string> lines = generator.Generate();
  std::string listing;
  for (const std::string& line : lines) listing += line + "\n";
  int steps = 0;
  InterpreterHooks hooks;
  Installer& in = In();
  // The line is refreshed before each expansion so that a report from it names the current script
  // line. SetHooks receives a whole new set of hooks, so expansion is supplied along with the step
  // counter.
  hooks.expandText = [&in](std::string& text) {
    in.values.line = in.ReportLine();
    return ExpandText(in.values, text) == ExpandStatus::kOk;
  };
  // The hook refers to the local counter, so it may run only while this test body is active.
  hooks.traceHook = [&steps](const ScriptLine&) {
    if (++steps > kStepLimit) throw RunEnd{kStepLimitExitCode};
  };
  In().interpreter.SetHooks(std::move(hooks));
  const std::optional<int> ended = RunScript(lines);
  if (ended) {
    // A report ends with the ExitCode: only the call limit, the loop limit and
    // an EndProcedure reached by a jump without its call can fire.
    if (*ended != kStepLimitExitCode) {
      EXPECT_EQ(*ended, 31) << listing;
      const std::string text = PopupText();
      EXPECT_TRUE(text.find("Error Code 2045") != std::string::npos || text.find("Error Code 2248") != std::string::npos ||
                  text.find("Error Code 2046") != std::string::npos)
          << text << listing;
    }
  } else {
    EXPECT_TRUE(popups_.empty()) << PopupText() << listing;
  }
  EXPECT_EQ(In().run.hotKeyDepth, 0);
  // A run stopped by a report or the step limit can leave calls and loops on their stacks, so only
  // their limits are checked, not that they are empty.
  EXPECT_LE(In().controlFlow.calls.size(), kCallStackLimit);
  EXPECT_LE(In().controlFlow.whileStack.size(), kWhileStackLimit);
}

// The end of the range is excluded, so the seeds are 1 to 60.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomFlow, ::testing::Range(1u, 61u));

}  // namespace
}  // namespace qm::test
