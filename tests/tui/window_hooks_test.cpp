/*
 * Checks how a failed window opening ends the run. The fixture joins a test machine, a small
 * message catalog and an error reporter through the window hooks; a refused OpenPopup calls a
 * hook, which throws RunEnd with the exit code held in the reporter's state. The tests tell the
 * three causes apart by the two flags and the console text.
 */
#include "tui/window_hooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "tui_test_support.h"

namespace qm {
namespace {

// A catalog of numbered messages with the ones the hooks and the reporter read.
MessageCatalog MakeCatalog() {
  std::vector<std::vector<std::string>> messages(222, std::vector<std::string>{"message"});
  messages[2] = {"Y"};
  messages[4] = {"N"};
  messages[113] = {"Continue installing?"};
  messages[152] = {"Unable to set up window."};
  std::vector<std::uint8_t> index, text;
  for (const auto& lines : messages) {
    const std::size_t offset = text.size();
    // An index entry is four bytes: offset low, offset high, line count and 0. Each text line has
    // its length in front, so "message" takes 8 bytes and message 1 starts at offset 8.
    index.insert(index.end(), {static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(offset >> 8),
                               static_cast<std::uint8_t>(lines.size()), 0});
    for (const std::string& line : lines) {
      text.push_back(static_cast<std::uint8_t>(line.size()));
      text.insert(text.end(), line.begin(), line.end());
    }
  }
  MessageCatalog catalog;
  catalog.Load(index, text);
  return catalog;
}

class WindowHooksTest : public testing::TuiTest {
 protected:
  void Begin(std::string keys) {
    TestMachineOptions options;
    options.keys = std::move(keys);
    // Start replaces the machine and screen, so the reporter and the hooks are built after it;
    // hooks set earlier would be lost with the old screen.
    Start(std::move(options));
    catalog_ = MakeCatalog();
    reporter_ = std::make_unique<ErrorReporter>(M(), catalog_, state_);
    state_.exitCode = 44;
    S().SetHooks(MakeWindowHooks(*reporter_, catalog_, state_, {&outOfMemory_, &windowOverflow_}, [] { return 7; }));
    Init();
  }

  // The exit code the call ended the run with, or nothing when it returned.
  template <typename F>
  std::optional<int> EndCode(F&& call) {
    try {
      call();
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }

  MessageCatalog catalog_;
  ReporterState state_;
  std::unique_ptr<ErrorReporter> reporter_;
  bool outOfMemory_ = false;
  bool windowOverflow_ = false;
};

TEST_F(WindowHooksTest, AWindowThatDoesNotFitAsksMessage152AndEndsTheRun) {
  Begin("Y");
  std::vector<std::string> lines{"too low"};
  // One line makes a window three rows high, so row 25 leaves room for its top frame only.
  EXPECT_EQ(EndCode([&] { W().OpenPopup(25, 1, lines, 0x3F00); }), 44);
  EXPECT_NE(machine_->ConsoleText().find("Unable to set up window."), std::string::npos);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
  EXPECT_EQ(W().Count(), 0);
  EXPECT_FALSE(outOfMemory_);
  EXPECT_FALSE(windowOverflow_);
}

TEST_F(WindowHooksTest, TheTwentySixthWindowSetsTheOverflowFlag) {
  Begin("");
  std::vector<std::string> lines{"w"};
  for (int i = 0; i < kMaxOpenWindows; ++i) ASSERT_EQ(W().OpenPopup(1, 1, lines, 0x3F00), OpenResult::kOpened);
  EXPECT_EQ(EndCode([&] { W().OpenPopup(1, 1, lines, 0x3F00); }), 44);
  EXPECT_TRUE(windowOverflow_);
  EXPECT_FALSE(outOfMemory_);
}

TEST_F(WindowHooksTest, TooLittleMemorySetsTheOutOfMemoryFlag) {
  Begin("");
  // The 34 characters make a 38 x 3 window; with its shadow that is 39 x 4 cells of two bytes, 312
  // bytes against 64.
  M().Facts().memory.largestFreeParagraphs = 4;  // 64 bytes
  std::vector<std::string> lines{"a window with more cells than that"};
  EXPECT_EQ(EndCode([&] { W().OpenPopup(kCentred, kCentred, lines, 0x3F00); }), 44);
  EXPECT_TRUE(outOfMemory_);
  EXPECT_FALSE(windowOverflow_);
  EXPECT_EQ(W().Count(), 0);
}

}  // namespace
}  // namespace qm
