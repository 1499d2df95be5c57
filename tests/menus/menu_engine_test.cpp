// The menu engine on a test machine: the window and its rows in the screen
// log, the scroll tag, marks, the description window and every key.
#include "../prompts/prompts_test_support.h"
#include "script/compiler.h"
#include "tui/attributes.h"
#include "tui/menu_engine.h"

namespace qm::testing {
namespace {

// Drives RunMenu with a string of key names and checks three results: the returned number, the
// selector flags and the screen dumps taken along the way. Start comes first, because RunMenu
// works on the prompts, and the tests also reach the screen and windows after it. In these tests a
// dump is added for the first display and for each key after which the menu waits again, so
// dumps[n] is the screen after n keys and the final Enter adds none. Dump rows and columns count
// from 0, while the positions in a request count from 1.
class MenuEngineTest : public PromptTest {
 protected:
  // Labels count from 1 like the menu's results, so a returned 10 is the item "Item 10". A count
  // of 0 gives an empty list.
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) items.push_back("Item " + std::to_string(i));
    return items;
  }

  // A request as a script statement makes it: forStatement brings the mark column and lets the
  // menu write the selector flags. Tests of the installer's own menus build a plain MenuRequest
  // instead.
  static MenuRequest Statement(std::vector<std::string> items) {
    MenuRequest request;
    request.items = std::move(items);
    request.forStatement = true;
    request.escapedFlag = kEscapeSelector;
    return request;
  }

  // Runs the menu with the keys; the engine's answer.
  int Run(const MenuRequest& request, const std::string& keys) {
    // Start must precede RunMenu, which dereferences prompts_. Tests that change the screen or
    // windows between the two steps can't use Run and do both themselves.
    Start(keys);
    MenuHooks hooks;
    hooks.beep = [this] { ++beeps_; };
    // The hook records the message and then throws, so control leaves RunMenu here and a test of
    // an unshowable menu expects RunEnd, not a return value.
    hooks.cannotShow = [this](int message) {
      cannotShow_.push_back(message);
      throw RunEnd{31};
    };
    return RunMenu(*prompts_, presentation_, request, flags_, hooks);
  }

  // The screen row of a dump as one text.
  static std::string Row(const Dump& dump, int row) { return dump.rows.at(static_cast<std::size_t>(row)); }

  // Read by RunMenu at the call, so a test changes it before Run. It stays in force for later runs
  // in the same test.
  MenuPresentation presentation_;
  // Indexed by item number, so item 1 is flags_[1]. The flags carry over from one Run to the next
  // within a test, which lets a test see whether old values are cleared.
  ChoiceFlags flags_{};
  // Adds up over all runs of a test and is not reset by Run.
  int beeps_ = 0;
  std::vector<int> cannotShow_;
};

TEST_F(MenuEngineTest, TenItemsShowEightRowsAndTheDownArrow) {
  EXPECT_EQ(Run(Statement(Numbered(10)), "Down Down Down Down Down Down Down Down Down Enter"), 10);
  const std::vector<Dump> dumps = LogDumps();
  // One dump for the first display and one for each of the nine Downs.
  ASSERT_EQ(dumps.size(), 10u);
  // Centred: top row (25 - 8) / 2 = 8 (1-based), 12 columns wide.
  const std::vector<std::string> first = {
      "                                  ┌──────────┐",
      "                                  │ √Item 1  │",
      "                                  │  Item 2  │",
      "                                  │  Item 3  │",
      "                                  │  Item 4  │",
      "                                  │  Item 5  │",
      "                                  │  Item 6  │",
      "                                  │  Item 7  │",
      "                                  │  Item 8  │",
      "                                  └─────  ↓──┘",
  };
  // The 1-based top row 8 is index 7, and the frame with its eight items covers indexes 7 to 16.
  // The rows on either side, 6 and 17, must therefore be blank.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(Row(dumps[0], 7 + r), first[static_cast<std::size_t>(r)]) << r;
  EXPECT_EQ(Row(dumps[0], 6), "");
  EXPECT_EQ(Row(dumps[0], 17), "");
  // Seven times Down: item 8 on the last row, nothing scrolled.
  EXPECT_EQ(Row(dumps[7], 8), "                                  │  Item 1  │");
  EXPECT_EQ(Row(dumps[7], 15), "                                  │ √Item 8  │");
  // Down from the last row scrolls by one: both arrows.
  EXPECT_EQ(Row(dumps[8], 8), "                                  │  Item 2  │");
  // The highlight stays on the bottom row while the list moves: items 2 to 9 are now visible, with
  // item 1 above and item 10 below.
  EXPECT_EQ(Row(dumps[8], 15), "                                  │ √Item 9  │");
  EXPECT_EQ(Row(dumps[8], 16), "                                  └──── ↓↑ ──┘");
  // The last page: the up arrow alone.
  EXPECT_EQ(Row(dumps[9], 8), "                                  │  Item 3  │");
  EXPECT_EQ(Row(dumps[9], 15), "                                  │ √Item 10 │");
  EXPECT_EQ(Row(dumps[9], 16), "                                  └────  ↑ ──┘");
  // RunMenu has to remove its own window before it returns.
  EXPECT_EQ(windows_->Count(), 0);
  EXPECT_EQ(Rows(), ScreenRows(Video()));
  EXPECT_EQ(Rows()[8], "");  // the window is gone
}

TEST_F(MenuEngineTest, TheHighlightedRowIsInverse) {
  // "z" matches nothing: the beep is the moment to look at the screen.
  std::vector<std::uint8_t> row8;
  std::vector<std::uint8_t> row9;
  Start("Down z Enter");
  MenuHooks hooks;
  // The hook runs while RunMenu still has the window open. After the return the window is gone and
  // these attributes could no longer be read.
  hooks.beep = [&] {
    // Columns 34 to 45 are the 12 columns of the window, frame included. Rows 8 and 9 hold items 1
    // and 2, and Down has moved the highlight to item 2.
    for (int c = 34; c < 46; ++c) {
      row8.push_back(AttributeAt(Video(), 8, c));
      row9.push_back(AttributeAt(Video(), 9, c));
    }
  };
  EXPECT_EQ(RunMenu(*prompts_, presentation_, Statement(Numbered(10)), flags_, hooks), 2);
  // Twelve cells also mean exactly one beep, since a second one would append twelve more.
  ASSERT_EQ(row9.size(), 12u);
  const std::uint8_t window = CellAttribute(screen_->Settings().popupAttribute);
  const std::uint8_t inverse = CellAttribute(InverseAttribute(screen_->Settings().popupAttribute, {}));
  EXPECT_EQ(row8, std::vector<std::uint8_t>(12, window));
  // The frame keeps the window's attribute; the whole inner width is inverse.
  EXPECT_EQ(row9.front(), window);
  EXPECT_EQ(row9.back(), window);
  EXPECT_EQ(std::vector<std::uint8_t>(row9.begin() + 1, row9.end() - 1), std::vector<std::uint8_t>(10, inverse));
}

// The page that holds item 10 is cut back to the last full page, 10 - 8 + 1 = 3, so items 3 to 10
// show and the highlight is on the bottom row.
TEST_F(MenuEngineTest, InitialHighlightStartsOnItsPage) {
  MenuRequest request = Statement(Numbered(10));
  request.initialHighlight = 10;
  EXPECT_EQ(Run(request, "Enter"), 10);
  const Dump dump = LogDumps().at(0);
  EXPECT_EQ(Row(dump, 8), "                                  │  Item 3  │");
  EXPECT_EQ(Row(dump, 15), "                                  │ √Item 10 │");
}

// Each run starts again at item 1. The first B accepts the highlighted "Basic" itself, and a
// repeat goes on to the next match: 1, then 3, then round to 1.
TEST_F(MenuEngineTest, FirstLetterSearchCyclesThroughTheMatches) {
  const MenuRequest request = Statement({"Basic", "Advanced", "Backup"});
  EXPECT_EQ(Run(request, "B Enter"), 1);
  EXPECT_EQ(Run(request, "B B Enter"), 3);
  EXPECT_EQ(Run(request, "B b B Enter"), 1);
  EXPECT_EQ(Run(request, "a Enter"), 2);
  // Covers the four runs above together, because the counter is not reset between them.
  EXPECT_EQ(beeps_, 0);
  EXPECT_EQ(Run(request, "Down z Enter"), 2);  // no match: the beep, the highlight stays
  EXPECT_EQ(beeps_, 1);
}

// A key string and the item number RunMenu must return for it.
struct KeyCase {
  const char* keys;
  int result;
};

// Adds the parameter to the menu fixture, so each table row runs as a test of its own with fresh
// flags and settings.
class MenuKeysTest : public MenuEngineTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeysTest, TwentyItemsInPagesOfEight) {
  EXPECT_EQ(Run(Statement(Numbered(20)), GetParam().keys), GetParam().result) << GetParam().keys;
}

// With 20 items in 8 rows the last page starts at 20 - 8 + 1 = 13. Down Down PgDn goes 1, 2, 3,
// then 3 + 8 = 11; PgDn PgDn goes 1, 9, 13, the second step being shortened from 17. End
// highlights the first item of the last page, 13 and not 20, so Up after it gives 12.
INSTANTIATE_TEST_SUITE_P(Table, MenuKeysTest,
                         ::testing::Values(KeyCase{"Enter", 1}, KeyCase{"Down Enter", 2}, KeyCase{"Right Right Enter", 3},
                                           KeyCase{"Down Left Enter", 1}, KeyCase{"Up Enter", 1},
                                           KeyCase{"PgUp Enter", 1},             // on the first page
                                           KeyCase{"Down Down PgDn Enter", 11},  // the row is kept
                                           KeyCase{"PgDn PgDn Enter", 13},       // the last page starts at 13
                                           KeyCase{"PgDn PgDn PgDn Enter", 13},  // on the last page
                                           KeyCase{"Down PgDn PgUp Enter", 2}, KeyCase{"End Enter", 13},
                                           KeyCase{"End Up Enter", 12}, KeyCase{"End Home Enter", 1},
                                           KeyCase{"Space F10 Tab F3 x Enter", 1},  // ignored in a single choice
                                           KeyCase{"Esc Enter", 1}));               // escape is not allowed

TEST_F(MenuEngineTest, EscapeWhenAllowed) {
  settings_.allowEscape = true;
  MenuRequest request = Statement(Numbered(3));
  // A flag left over from before, which the escape must clear.
  flags_[2] = 1;
  EXPECT_EQ(Run(request, "Down Esc"), kMenuEscaped);
  EXPECT_TRUE(settings_.escaped);
  // Only the lines of the Escape selector run.
  for (std::size_t i = 0; i < flags_.size(); ++i) EXPECT_EQ(flags_[i], i == kEscapeSelector ? 1 : 0) << i;
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(MenuEngineTest, EscapeIgnoredLeavesEscapedAlone) {
  // The ignored Esc neither ends the menu nor moves the highlight, so Down still leads from item 1
  // to item 2.
  EXPECT_EQ(Run(Statement(Numbered(3)), "Esc Down Enter"), 2);
  EXPECT_FALSE(settings_.escaped);
}

TEST_F(MenuEngineTest, CtrlXAsksToQuit) {
  // "N" declines: the menu goes on.
  EXPECT_EQ(Run(Statement(Numbered(3)), "CtrlX n Down Enter"), 2);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_GE(dumps.size(), 2u);
  std::string second;
  // The line breaks keep rows apart, so the search below succeeds only if the whole question
  // stands on one row.
  for (const std::string& row : dumps[1].rows) second += row + "\n";
  EXPECT_NE(second.find("Please confirm that you wish to quit installing."), std::string::npos);
  EXPECT_EQ(aborts_, 0);
  // "Y" ends the installation.
  EXPECT_THROW(Run(Statement(Numbered(3)), "CtrlX y"), RunEnd);
  EXPECT_EQ(aborts_, 1);
}

TEST_F(MenuEngineTest, CtrlXIgnoredWithoutAllowExit) {
  settings_.allowExit = false;
  EXPECT_EQ(Run(Statement(Numbered(3)), "CtrlX Down Enter"), 2);
  // The first display, the ignored CtrlX and Down make three; a question would have added a dump
  // for its answer.
  EXPECT_EQ(LogDumps().size(), 3u);  // no question in between
  EXPECT_EQ(aborts_, 0);
}

TEST_F(MenuEngineTest, SingleChoiceSetsTheFlagOfTheResult) {
  // Starting with all flags set shows that the choice clears the others, including flag 0 and
  // those beyond the five items.
  flags_.fill(1);
  EXPECT_EQ(Run(Statement(Numbered(5)), "Down Down Enter"), 3);
  for (std::size_t i = 0; i < flags_.size(); ++i) EXPECT_EQ(flags_[i], i == 3 ? 1 : 0) << i;
}

TEST_F(MenuEngineTest, InstallerMenusKeepTheFlagsAndShowNoMarks) {
  // forStatement stays unset, so no mark column is drawn: 8 characters, two blanks and the frame
  // give 12 columns. The flags must come through untouched, both the old flag 7 and the flag of
  // the chosen item 2.
  MenuRequest request;
  request.items = {"Drive C:", "Drive D:"};
  flags_[7] = 1;
  EXPECT_EQ(Run(request, "Down Enter"), 2);
  EXPECT_EQ(flags_[7], 1);
  EXPECT_EQ(flags_[2], 0);
  EXPECT_EQ(Row(LogDumps().at(1), 12), "                                  │ Drive D: │");
}

TEST_F(MenuEngineTest, CheckMarksOffShowNoMarkColumn) {
  presentation_.checkMarks = false;
  EXPECT_EQ(Run(Statement({"One", "Two"}), "Enter"), 1);
  // Without the mark column the window is 3 + 2 + 2 = 7 columns wide and starts after 36 blanks.
  EXPECT_EQ(Row(LogDumps().at(0), 11), "                                    │ One │");
}

TEST_F(MenuEngineTest, MultipleSelectionInCuaModeShowsBoxes) {
  presentation_.cua = true;
  MenuRequest request = Statement({"Program files", "Examples", "Documentation"});
  request.multiple = true;
  // In a multiple choice the result is the highlighted item, here 2 after Up, although items 1 and
  // 3 are the marked ones. The marks are found in the flags.
  EXPECT_EQ(Run(request, "Space Down Down Space Up Enter"), 2);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 6u);
  // 13 + 4 + 1 columns of items, 22 with the frame; centred at row (25 - 3) / 2 = 11.
  const std::vector<std::string> start = {
      "                             ┌────────────────────┐",
      "                             │  [ ] Program files │",
      "                             │  [ ] Examples      │",
      "                             │  [ ] Documentation │",
      "                             └────────────────────┘",
  };
  for (int r = 0; r < 5; ++r) EXPECT_EQ(Row(dumps[0], 10 + r), start[static_cast<std::size_t>(r)]) << r;
  EXPECT_EQ(Row(dumps[1], 11), "                             │  [■] Program files │");
  const std::vector<std::string> end = {
      "                             │  [■] Program files │",
      "                             │  [ ] Examples      │",
      "                             │  [■] Documentation │",
  };
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Row(dumps[5], 11 + r), end[static_cast<std::size_t>(r)]) << r;
  EXPECT_EQ(flags_[1], 1);
  EXPECT_EQ(flags_[2], 0);
  EXPECT_EQ(flags_[3], 1);
}

TEST_F(MenuEngineTest, MultipleSelectionInTextModeMarksTheFirstColumn) {
  MenuRequest request = Statement({"Program files", "Examples"});
  request.multiple = true;
  // Three Spaces set, clear and set the mark of item 2, and dumps 2 to 4 show these states in
  // turn.
  EXPECT_EQ(Run(request, "Down Space Space Space Enter"), 2);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 5u);
  EXPECT_EQ(Row(dumps[1], 11), "                               │  Program files │");  // no mark follows the highlight
  EXPECT_EQ(Row(dumps[1], 12), "                               │  Examples      │");
  EXPECT_EQ(Row(dumps[2], 12), "                               │ √Examples      │");
  EXPECT_EQ(Row(dumps[3], 12), "                               │  Examples      │");
  EXPECT_EQ(Row(dumps[4], 12), "                               │ √Examples      │");
  EXPECT_EQ(flags_[1], 0);
  EXPECT_EQ(flags_[2], 1);
}

TEST_F(MenuEngineTest, F10SetsAndClearsEveryMark) {
  MenuRequest request = Statement(Numbered(12));
  request.multiple = true;
  // F10 sets all, F10 clears all, F10 sets all, Space clears item 1.
  EXPECT_EQ(Run(request, "F10 F10 F10 Space Enter"), 1);
  EXPECT_EQ(flags_[1], 0);
  // Items 9 to 12 lie below the eight visible rows, so F10 has to reach the items out of view as
  // well. Flag 13 shows that it stops at the last item.
  for (int i = 2; i <= 12; ++i) EXPECT_EQ(flags_[static_cast<std::size_t>(i)], 1) << i;
  EXPECT_EQ(flags_[13], 0);
  const std::vector<Dump> dumps = LogDumps();
  EXPECT_EQ(Row(dumps[1], 8), "                                  │ √Item 1  │");
  EXPECT_EQ(Row(dumps[2], 8), "                                  │  Item 1  │");
}

TEST_F(MenuEngineTest, PreselectAllMarksEverythingAndF10ClearsFirst) {
  MenuRequest request = Statement(Numbered(4));
  request.multiple = true;
  request.preselectAll = true;
  // An old flag far beyond the four items, which must be cleared too.
  flags_[200] = 1;
  EXPECT_EQ(Run(request, "Enter"), 1);
  for (std::size_t i = 0; i < flags_.size(); ++i) EXPECT_EQ(flags_[i], (i >= 1 && i <= 4) ? 1 : 0) << i;
  // Flags 1 to 4 are still set from the first run. As everything is preselected, F10 clears all
  // the marks, and Space then leaves item 2 alone.
  EXPECT_EQ(Run(request, "F10 Down Space Enter"), 2);
  for (std::size_t i = 0; i < flags_.size(); ++i) EXPECT_EQ(flags_[i], i == 2 ? 1 : 0) << i;
}

TEST_F(MenuEngineTest, NothingMarkedAsksWhetherThatIsMeant) {
  MenuRequest request = Statement(Numbered(3));
  request.multiple = true;
  // No: back to the list; then a mark and Enter finish without a question.
  EXPECT_EQ(Run(request, "Enter n Down Space Enter"), 2);
  const std::vector<Dump> dumps = LogDumps();
  // The list, the question, the list after "n", then Down and Space. Enter with a mark set adds no
  // further question.
  ASSERT_EQ(dumps.size(), 5u);
  std::string question;
  for (const std::string& row : dumps[1].rows) question += row + "\n";
  EXPECT_NE(question.find("Did you wish to select none of the listed items?"), std::string::npos);
  EXPECT_EQ(Row(dumps[2], 11), Row(dumps[0], 11));  // the list again
  EXPECT_EQ(flags_[2], 1);
  // Yes: nothing chosen.
  EXPECT_EQ(Run(request, "Enter y"), kMenuNoneChosen);
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(MenuEngineTest, AllowIfNoneAcceptsAnEmptySelection) {
  MenuRequest request = Statement(Numbered(3));
  request.multiple = true;
  request.allowNone = true;
  // The result is kMenuNoneChosen rather than the highlighted 2, so callers can tell an empty
  // selection from a choice.
  EXPECT_EQ(Run(request, "Down Enter"), kMenuNoneChosen);
  // The first display and Down; no question came up on Enter.
  EXPECT_EQ(LogDumps().size(), 2u);
}

TEST_F(MenuEngineTest, DescriptionWindowFollowsTheHighlight) {
  MenuRequest request = Statement({"Minimal", "Complete"});
  // Descriptions go by item position, and an empty one means no window for that item.
  request.descriptions = {{}, {"Everything, with examples.", "Needs 12 MB."}};
  EXPECT_EQ(Run(request, "Down Up Enter"), 1);
  const std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 3u);
  // The menu sits higher to leave 8 rows: (25 - 2 - 8) / 2 = 7.
  EXPECT_EQ(Row(dumps[0], 6), "                                 ┌───────────┐");
  auto text = [](const Dump& dump) {
    std::string all;
    for (const std::string& row : dump.rows) all += row + "\n";
    return all;
  };
  EXPECT_EQ(text(dumps[0]).find("Description"), std::string::npos);
  // On "Complete": the Description window at menu row + 2 + 4, centred under the menu
  // (13 columns at column 34, so 30 columns from column 26).
  EXPECT_EQ(Row(dumps[1], 12), "                         ┌────────Description─────────┐");
  // The longest line has 26 characters, and a blank and a frame column on each side make the 30
  // columns.
  EXPECT_EQ(Row(dumps[1], 13), "                         │ Everything, with examples. │");
  EXPECT_EQ(Row(dumps[1], 14), "                         │ Needs 12 MB.               │");
  EXPECT_EQ(Row(dumps[1], 15), "                         └────────────────────────────┘");
  // Back on "Minimal": closed again.
  EXPECT_EQ(text(dumps[2]).find("Description"), std::string::npos);
  EXPECT_EQ(Row(dumps[2], 12), "");
  EXPECT_EQ(windows_->Count(), 0);
}

TEST_F(MenuEngineTest, DescriptionWindowIsAtLeastTwentyFiveColumns) {
  MenuRequest request = Statement({"A", "B"});
  // There may be fewer descriptions than items; item 2 simply has none here.
  request.descriptions = {{"Short."}};
  EXPECT_EQ(Run(request, "Enter"), 1);
  const std::string top = Row(LogDumps().at(0), 12);
  // A 6-column menu at column 38; the 25 columns centred under it start at column 29.
  EXPECT_EQ(top.find_first_not_of(' '), 28u);
  EXPECT_EQ(top, "                            ┌──────Description──────┐");
}

TEST_F(MenuEngineTest, LongItemsAreCut) {
  // Of the 90 characters the first 67 are kept and "..." is added, 70 in all. The change of letter
  // falls exactly at the cut, so a single "b" on the row would show that it came too late.
  const std::string item = std::string(67, 'a') + std::string(23, 'b');
  EXPECT_EQ(Run(Statement({item}), "Enter"), 1);
  const std::string row = Row(LogDumps().at(0), 12);
  EXPECT_NE(row.find(" √" + std::string(67, 'a') + "... "), std::string::npos) << row;
  EXPECT_EQ(row.find('b'), std::string::npos);
}

TEST_F(MenuEngineTest, NoItemsOrTooManyCannotBeShown) {
  EXPECT_THROW(Run(Statement({}), ""), RunEnd);
  EXPECT_THROW(Run(Statement(Numbered(256)), ""), RunEnd);
  // Both messages are here in call order, as the list keeps growing over the two runs.
  EXPECT_EQ(cannotShow_, (std::vector<int>{menu_message::kNoItems, menu_message::kCannotDisplayMenu}));
  // 255 items are shown.
  EXPECT_EQ(Run(Statement(Numbered(255)), "End Enter"), 248);
}

TEST_F(MenuEngineTest, MaximumMenuLength) {
  presentation_.maximumLength = 3;
  // Two Downs reach the last of the three rows, and the third scrolls by one, so items 2 to 4
  // show.
  EXPECT_EQ(Run(Statement(Numbered(10)), "Down Down Down Enter"), 4);
  const Dump dump = LogDumps().at(3);
  // (25 - 3) / 2 = 11: three rows, the fourth item scrolled in.
  EXPECT_EQ(Row(dump, 11), "                                  │  Item 2  │");
  EXPECT_EQ(Row(dump, 13), "                                  │ √Item 4  │");
  // Item 1 is hidden above and items 5 to 10 below, hence both arrows.
  EXPECT_EQ(Row(dump, 14), "                                  └──── ↓↑ ──┘");
}

TEST_F(MenuEngineTest, PositionAndStyle) {
  MenuRequest request = Statement({"One"});
  request.column = 3;
  request.row = 2;
  request.style = "YellowOnBlue";
  EXPECT_EQ(Run(request, "Enter"), 1);
  // Row 2 and column 3 count from 1 and name the frame's corner: index 1, after two blanks.
  EXPECT_EQ(Row(LogDumps().at(0), 1), "  ┌──────┐");
  EXPECT_EQ(Row(LogDumps().at(0), 2), "  │ √One │");
}

TEST_F(MenuEngineTest, TitleOnTheFrame) {
  windows_ = nullptr;
  Start("Enter");
  // The title has to be set between Start, which provides windows_, and RunMenu, whose window
  // takes it. Run would leave no room for this.
  windows_->SetPendingTitle("Setup");
  MenuHooks hooks;
  EXPECT_EQ(RunMenu(*prompts_, presentation_, Statement({"One", "Two"}), flags_, hooks), 1);
  // The items alone need 3 + 1 + 2 + 2 = 8 columns; the title with a line on each side and the
  // corners needs 9.
  EXPECT_EQ(Row(LogDumps().at(0), 10), "                                   ┌─Setup─┐");  // the title widens the window
  // The title is used up by this window and does not pass to a later one.
  EXPECT_TRUE(windows_->PendingTitle().empty());
}

TEST_F(MenuEngineTest, WithoutPopupBordersTheDescriptionSitsCloser) {
  MenuRequest request = Statement({"Minimal", "Complete"});
  request.descriptions = {{"Only the program."}};
  Start("Enter");
  // Set after Start and before RunMenu, which works out the positions from the border style.
  screen_->Settings().popupBorder = BorderStyle::kNone;
  MenuHooks hooks;
  EXPECT_EQ(RunMenu(*prompts_, presentation_, request, flags_, hooks), 1);
  const Dump dump = LogDumps().at(0);
  // 6 rows kept: the menu's top row is (25 - 2 - 6) / 2 = 8, the description's 8 + 2 + 2 = 12.
  EXPECT_EQ(Row(dump, 7), "                                   √Minimal");
  EXPECT_EQ(Row(dump, 8), "                                    Complete");
  // Without frames the menu ends at index 8, and two blank rows separate it from the description
  // at index 11.
  EXPECT_EQ(Row(dump, 10), "");
  // 25 columns centred under the 11-column menu at column 35, so from column
  // 28; no frame and no title, the text after one blank.
  EXPECT_EQ(Row(dump, 11), "                            Only the program.");
  EXPECT_EQ(dump.rows[11].find("Description"), std::string::npos);
}

}  // namespace
}  // namespace qm::testing
