// Arbitrary texts through expansion, assignments, text functions and
// declarations: nothing may crash, hang or grow past the limits, and every
// report carries one of the codes of the values layer.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "value_test_support.h"
#include "values/assignment.h"
#include "values/define_variables.h"
#include "values/text_expansion.h"
#include "values/text_functions.h"

namespace qm {
namespace {

using test::ValuesFixture;

// Pieces are joined without a separator, so words that take arguments carry their own trailing
// blank; SubStringOf directly followed by a letter is not seen as the function. Loose brackets,
// quotes and bars beside whole names give both valid and broken syntax.
const std::vector<std::string> kPieces = {"[",
                                          "]",
                                          "|",
                                          "\"",
                                          "\\",
                                          " ",
                                          ":=",
                                          "=",
                                          ":",
                                          "a",
                                          "1",
                                          "0",
                                          "-",
                                          "+",
                                          "*",
                                          "/",
                                          "(",
                                          ")",
                                          "[Number1]",
                                          "[String1]",
                                          "[String2]",
                                          "[List]",
                                          "[List][2]",
                                          "[Dir1]",
                                          "[YesOrNo1]",
                                          "from",
                                          "to",
                                          "in",
                                          "BlankString",
                                          "DOSVERSION",
                                          "SubStringOf ",
                                          "PositionOf ",
                                          "LengthOf ",
                                          "UpperCaseOf ",
                                          "AddressOf ",
                                          "GetFileNames ",
                                          "Number ",
                                          "Text ",
                                          "TextArray ",
                                          "Logical ",
                                          "Directory ",
                                          "beginning",
                                          "end",
                                          "\t"};

std::string RandomText(std::mt19937& random, int maxPieces) {
  // Both bounds are inclusive: the count may be 0, which gives an empty text, and the highest
  // piece index has to be size() - 1.
  std::uniform_int_distribution<int> count(0, maxPieces);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::string text;
  for (int n = count(random); n > 0; --n) text += kPieces[piece(random)];
  return text;
}

class Robustness : public ::testing::Test {
 protected:
  void SetUp() override {
    // The names must be known and level 0 started before the Lookup calls below, whose results are
    // dereferenced without a check.
    f.store.ScanLine("[Number1] [String1] [String2] [Dir1] [YesOrNo1]", 1, f.reporter);
    f.store.StartLevel(0);
    // [String1] becomes [String2]x and then [Number1]x before the number itself appears, so a
    // single name already needs nested expansion.
    f.store.Lookup("[String1]")->text = "[String2]x";
    f.store.Lookup("[String2]")->text = "[Number1]";
    f.store.AddTextArray(0, "[List]");
    f.system.words = {{"DOSVERSION", "6.22"}};
    f.context.evaluateArithmetic = [](std::string& text) {
      text = "1";
      return true;
    };
  }

  void CheckCodes() {
    static const std::set<int> known = {83, 84, 85, 86, 87, 88, 90, 92, 93, 94, 96, 97, 98, 99, 100, 116, 199, 239};
    for (const test::Report& r : f.reporter.reports) {
      if (r.kind != test::ReportKind::kSummary) {
        EXPECT_TRUE(known.count(r.code)) << r;
      }
    }
    // Emptied so that the next round is judged by its own reports.
    f.reporter.reports.clear();
  }

  ValuesFixture f;
  // The constant seed makes the generator repeat its numbers, and since each test gets a fresh
  // fixture, one test does not shift the texts of another.
  std::mt19937 random{20240229};
};

TEST_F(Robustness, Expansion) {
  for (int i = 0; i < 3000; ++i) {
    std::string text = RandomText(random, 24);
    const std::size_t before = text.size();
    // The two remainders run independently, so six rounds cover all four combinations of override
    // and mode: i = 0 has override and arithmetic, i = 3 arithmetic alone.
    f.store.SetExpansionOverride(i % 2 == 0);
    const ExpandStatus status = ExpandText(f.context, text, i % 3 ? ExpandMode::kPlain : ExpandMode::kArithmetic);
    if (status == ExpandStatus::kOk) {
      EXPECT_LE(text.size(), std::max(before, kExpandedTextLimit));
    }
    CheckCodes();
  }
}

TEST_F(Robustness, AssignmentsAndFunctions) {
  for (int i = 0; i < 3000; ++i) {
    // Taking the first piece in turn lets all 44 pieces begin a target at least 68 times in 3000
    // rounds. Assigned values stay in the store, so later rounds work on what earlier ones left.
    const std::string target = kPieces[static_cast<std::size_t>(i) % kPieces.size()];
    AssignStatement(f.context, target + RandomText(random, 4) + " := " + RandomText(random, 12));
    EvaluateTextValue(f.context, RandomText(random, 12));
    EvaluateNumberValue(f.context, RandomText(random, 12));
    SubStringOf(f.context, RandomText(random, 10));
    PositionOf(f.context, RandomText(random, 10));
    // An index can itself be a variable, as in [List][[Number1]], so array growth has to stay
    // bounded for whatever value it holds.
    for (int slot = 0; slot < kTextArraySlots; ++slot) EXPECT_LE(f.store.ArrayAt(slot).elements.size(), 4096u);
    CheckCodes();
  }
}

TEST_F(Robustness, Declarations) {
  for (int i = 0; i < 500; ++i) {
    // A new store for each block keeps the declarations of one round out of the next; the random
    // generator is shared.
    ValuesFixture g;
    std::vector<std::string> lines{"DefineVariables" + RandomText(random, 2)};
    for (int n = 0; n < 8; ++n) lines.push_back(RandomText(random, 6));
    // When i is a multiple of 5 the end line is left out, giving 100 unterminated blocks among the
    // 500.
    if (i % 5) lines.push_back("EndDefineVariables");
    const StatementList list = test::Lines(lines);
    for (const ScriptLine& line : list) {
      if (line.text) g.store.ScanLine(*line.text, line.line + 1, g.reporter);
    }
    CompileDefineVariables(g.context, list);
    // The run follows even if compiling reported errors, so both passes meet the same malformed
    // lines.
    g.store.SetCallLevel(1);
    RunDefineVariables(g.context, list, 0);
    // Narrower than the set in CheckCodes: 86, 96, 97, 99 and 239 are not accepted from
    // declarations.
    static const std::set<int> known = {83, 84, 85, 87, 88, 90, 92, 93, 94, 98, 100, 116, 199};
    for (const test::Report& r : g.reporter.reports) {
      if (r.kind != test::ReportKind::kSummary) {
        EXPECT_TRUE(known.count(r.code)) << r;
      }
    }
  }
}

}  // namespace
}  // namespace qm
