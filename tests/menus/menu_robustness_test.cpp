// Random menus under random keys: every run ends with an answer in range,
// the marks inside the items, no window left open and the screen as before.
#include <random>

#include "../prompts/prompts_test_support.h"
#include "script/compiler.h"
#include "tui/menu_engine.h"

namespace qm::testing {
namespace {

class MenuRobustnessTest : public PromptTest {};

TEST_F(MenuRobustnessTest, RandomMenusAndKeys) {
  // The fixed seed makes a failing round repeatable with the same standard library. All draws
  // share this one generator, so adding or removing a draw changes every menu that comes after it.
  std::mt19937 random(20261222);
  const std::vector<std::string> keyWords = {"Up",    "Down", "Left", "Right", "PgUp", "PgDn", "Home", "End",
                                             "Space", "F10",  "Esc",  "Tab",   "a",    "I",    "7",    "F3"};
  for (int round = 0; round < 150; ++round) {
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    MenuRequest request;
    for (int i = 1; i <= count; ++i) {
      const int length = std::uniform_int_distribution<int>(0, 90)(random);
      // A length of 0 is possible, so empty items are tried too, as are items wider than the 80
      // columns of the screen.
      std::string item(static_cast<std::size_t>(length), ' ');
      for (char& c : item) c = static_cast<char>(std::uniform_int_distribution<int>(0x20, 0xFE)(random));
      request.items.push_back(item);
      // About one item in four gets descriptions. If item 3 is the first one drawn, the list grows
      // to three entries, the first two stay empty and the third is filled below. Items after the
      // last one drawn have no entry at all, so the list can be shorter than the items.
      if (random() % 4 == 0) request.descriptions.resize(static_cast<std::size_t>(i), {});
      if (!request.descriptions.empty() && request.descriptions.size() == static_cast<std::size_t>(i)) {
        request.descriptions.back().assign(static_cast<std::size_t>(random() % 6), "about " + std::to_string(i));
      }
    }
    request.forStatement = random() % 4 != 0;
    request.escapedFlag = kEscapeSelector;
    request.multiple = request.forStatement && random() % 2 == 0;
    request.preselectAll = request.multiple && random() % 3 == 0;
    request.allowNone = random() % 2 == 0;
    // The range reaches past both ends on purpose: the engine has to cope with a highlight below 1
    // or above the item count.
    request.initialHighlight = std::uniform_int_distribution<int>(-2, count + 2)(random);
    if (random() % 3 == 0) {
      request.row = std::uniform_int_distribution<int>(1, 3)(random);
      request.column = std::uniform_int_distribution<int>(1, 3)(random);
    }
    MenuPresentation presentation;
    presentation.maximumLength = std::uniform_int_distribution<int>(0, 30)(random);
    presentation.checkMarks = random() % 2 == 0;
    presentation.cua = random() % 2 == 0;
    std::string keys;
    const int presses = std::uniform_int_distribution<int>(0, 40)(random);
    for (int k = 0; k < presses; ++k) keys += keyWords[random() % keyWords.size()] + " ";
    // The closing keys bring the menu to an end whatever came before: the "y" is there for the
    // question asked when a multiple selection has nothing marked.
    keys += "Enter y Enter";

    Start(keys);
    settings_.allowEscape = random() % 2 == 0;
    screen_->Settings().popupBorder = random() % 3 == 0 ? BorderStyle::kNone : BorderStyle::kSingle;
    // Taken after the border style is set and right before the menu opens, so the comparison below
    // sees just what the menu left behind.
    const std::vector<std::string> before = Rows();
    ChoiceFlags flags{};
    MenuHooks hooks;
    int result = -1;
    try {
      result = RunMenu(*prompts_, presentation, request, flags, hooks);
    } catch (const RunEnd&) {
      ADD_FAILURE() << "round " << round << " ended the run";
      continue;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    // Zero counts as a valid answer; the escaped result is accepted only in rounds where Escape
    // was allowed.
    EXPECT_TRUE((result >= 0 && result <= count) || (result == kMenuEscaped && settings_.allowEscape)) << result;
    EXPECT_EQ(windows_->Count(), 0);
    EXPECT_EQ(Rows(), before);
    if (request.forStatement && result != kMenuEscaped) {
      // A mark beyond the last item would make a script branch run for a choice that does not
      // exist, so the flags from count + 1 to 255 must be zero.
      for (int i = count + 1; i < 256; ++i) EXPECT_EQ(flags[static_cast<std::size_t>(i)], 0) << i;
    }
    settings_ = PromptSettings{};
  }
}

}  // namespace
}  // namespace qm::testing
