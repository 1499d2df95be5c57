// Console output lands on the screen as the BIOS teletype writes it, and is
// kept back from standard output while a presenter draws on the terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine/tick_clock.h"

namespace qm {
namespace {

// A presenter that claims the terminal until the run finishes; with
// showsEndScreen it leaves the final screen on the terminal itself.
class TerminalOwningPresenter final : public Presenter {
 public:
  explicit TerminalOwningPresenter(bool showsEndScreen = false) : showsEndScreen_(showsEndScreen) {}
  void Show(const VideoMemory&) override {}
  bool KeyAvailable(const VideoMemory&) override { return false; }
  std::uint16_t ReadKey(const VideoMemory&) override { return key::kEnter; }
  void FlushKeys() override {}
  void Tone(unsigned) override {}
  // True from construction until Finish, which is the period in which the machine has to hold its
  // console text back.
  bool OwnsTerminal() const override { return owns_; }
  // The result tells the machine whether the final screen is already on the terminal, and so
  // whether the held text still needs printing.
  bool Finish(const VideoMemory&, int) override {
    owns_ = false;
    return showsEndScreen_;
  }

 private:
  bool showsEndScreen_;
  bool owns_ = true;
};

// The members are destroyed in reverse order, so printed outlives the machine whose console
// callback appends to it.
struct ConsoleMachine {
  std::string printed;
  std::unique_ptr<Machine> machine;

  // The callback captures this, so the object must stay where it was built; a moved copy would
  // leave the callback writing to the old one. The tests assert that machine is not null before
  // they use it.
  explicit ConsoleMachine(std::unique_ptr<Presenter> presenter) {
    MachineParts parts;
    parts.presenter = std::move(presenter);
    parts.clock = MakeVirtualTickClock();
    parts.console = [this](std::string_view text) { printed += text; };
    MachineResult result = Machine::Create(std::move(parts));
    machine = std::move(result.machine);
  }
};

// Reads one screen row with its trailing blanks cut. On a blank row find_last_not_of gives npos,
// and adding 1 wraps to 0, so the result is an empty string.
std::string Row(const Machine& machine, int row) {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) text += static_cast<char>(machine.GetCell(row, column).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The screen receives the text at once, while standard output gets it at Finish. After that the
// presenter has given up the terminal and writes go straight through.
TEST(MachineConsole, TextHeldWhileThePresenterOwnsTheTerminalIsPrintedAfterFinish) {
  ConsoleMachine test(std::make_unique<TerminalOwningPresenter>());
  ASSERT_NE(test.machine, nullptr);
  test.machine->ConsoleWrite("\nError Code 2116\n");
  EXPECT_EQ(test.printed, "");
  EXPECT_EQ(Row(*test.machine, 1), "Error Code 2116");
  test.machine->Finish(3);
  EXPECT_EQ(test.printed, "\nError Code 2116\n");
  test.machine->ConsoleWrite("after");
  EXPECT_EQ(test.printed, "\nError Code 2116\nafter");
}

// Here Finish reports that the end screen was left on the terminal, so the held text is dropped;
// printing it would show it twice. Later writes are still printed.
TEST(MachineConsole, TextHeldIsNotPrintedAgainWhenThePresenterLeftTheEndScreen) {
  ConsoleMachine test(std::make_unique<TerminalOwningPresenter>(true));
  ASSERT_NE(test.machine, nullptr);
  test.machine->ConsoleWrite("\n\nBye.\n");
  test.machine->Finish(0);
  EXPECT_EQ(test.printed, "");
  test.machine->ConsoleWrite("after");
  EXPECT_EQ(test.printed, "after");
}

// Drawing cells takes the screen from the user, while teletype text and cursor calls leave its
// state as it was. The 2430 characters fill more than 30 rows of 80, enough to force scrolling on
// the 25-row screen.
TEST(MachineConsole, TheScreenIsTheUsersUntilTheInstallerDrawsAndAgainWhenMarked) {
  ConsoleMachine test(std::make_unique<TerminalOwningPresenter>());
  ASSERT_NE(test.machine, nullptr);
  Machine& machine = *test.machine;
  EXPECT_TRUE(machine.Video().usersScreen);
  machine.ConsoleWrite("\nSETUP\n" + std::string(30 * 81, 'x'));  // text and scrolling keep it the user's
  EXPECT_TRUE(machine.Video().usersScreen);
  machine.SetCursorPosition(3, 4);
  machine.SetCursorShape(0x20, 7);
  EXPECT_TRUE(machine.Video().usersScreen);
  machine.PutCell(5, 5, Cell{0xB1, 0x1F});
  EXPECT_FALSE(machine.Video().usersScreen);
  machine.ConsoleWrite("more");  // text on the installer's screen leaves it the installer's
  EXPECT_FALSE(machine.Video().usersScreen);
  machine.MarkUsersScreen();
  EXPECT_TRUE(machine.Video().usersScreen);
  machine.FillCells(0, 0, 80, Cell{0xC4, 0x1F});
  EXPECT_FALSE(machine.Video().usersScreen);
}

TEST(MachineConsole, TeletypeWrapsTabsBacksUpAndScrolls) {
  ConsoleMachine test(std::make_unique<TerminalOwningPresenter>());
  ASSERT_NE(test.machine, nullptr);
  Machine& machine = *test.machine;
  // 85 characters fill row 0 and leave the cursor at column 5 of row 1.
  machine.ConsoleWrite(std::string(85, 'x'));
  EXPECT_EQ(Row(machine, 0), std::string(80, 'x'));
  EXPECT_EQ(Row(machine, 1), "xxxxx");
  // The tab moves from column 5 to column 8, where a is written. The backspace only moves the
  // cursor, so b replaces a, and after the carriage return c replaces the x in column 0.
  machine.ConsoleWrite("\ta\bb\rc");
  EXPECT_EQ(Row(machine, 1), "cxxxx   b");
  machine.SetCursorPosition(24, 0);
  // The newline on the bottom row scrolls the screen by one and also returns to column 0, so
  // "next" starts at the left edge and ends with the cursor in column 4.
  machine.ConsoleWrite("last\nnext");
  EXPECT_EQ(Row(machine, 23), "last");
  EXPECT_EQ(Row(machine, 24), "next");
  EXPECT_EQ(Row(machine, 0), "cxxxx   b");  // the top row scrolled away
  EXPECT_EQ(machine.Video().cursorRow, 24);
  EXPECT_EQ(machine.Video().cursorColumn, 4);
}

}  // namespace
}  // namespace qm
