/*
 * Checks how an assignment statement is carried out against a variable store, and how a ready text
 * is put into a named variable. The fixture fills a store with numbered and named variables and
 * swaps the arithmetic for a stub. The tests then feed in statements and compare three things: the
 * returned status, the text read back from the store and the codes gathered by the reporter.
 */
#include "values/assignment.h"

#include <gtest/gtest.h>

#include "value_test_support.h"

namespace qm {
namespace {

using test::Report;
using test::ReportKind;
using test::ValuesFixture;

class Assignment : public ::testing::Test {
 protected:
  void SetUp() override {
    f.context.line = 33;
    f.store.ScanLine("[Number1] [Dir1] [String1] [YesOrNo1]", 1, f.reporter);
    f.store.StartLevel(0);
    f.store.AddVariable(0, VariableKind::kString, "[Name]").text = "old";
    f.store.AddVariable(0, VariableKind::kYesOrNo, "[Flag]").flag = 1;
    f.store.AddTextArray(0, "[List]");
    // Records the text it is handed, then overwrites it in place, so a number statement that
    // reaches the arithmetic ends as 14 whatever it says.
    f.context.evaluateArithmetic = [this](std::string& text) {
      arithmeticSeen.push_back(text);
      text = arithmeticResult;
      return true;
    };
  }

  AssignStatus Run(std::string_view text) { return AssignStatement(f.context, text); }
  std::string Text(std::string_view name) { return f.store.GetVariableText(name).value_or("<none>"); }
  std::vector<std::optional<std::string>>& Elements() { return f.store.ArrayAt(0).elements; }

  ValuesFixture f;
  std::vector<std::string> arithmeticSeen;
  std::string arithmeticResult = "14";
};

TEST_F(Assignment, EveryScalarKind) {
  struct Case {
    const char* statement;
    const char* name;
    const char* expected;
  };
  // The rows share one store and run in order: [Name] becomes a\\b! because the row before it set
  // [String1]. Numbers keep their leading digits, so 12abc gives 12 and abc gives 0. The four
  // backslashes for [Dir1] shrink to one, while the two for [String1] stay.
  const Case cases[] = {
      {"[Number1] := 12abc", "[Number1]", "12"},
      {"[Number1] := abc", "[Number1]", "0"},
      {"[Number1] := -7", "[Number1]", "14"},  // a "-" asks for the arithmetic
      {"[Number1]:=5", "[Number1]", "5"},
      {"[Dir1] := C:\\\\\\\\APP", "[Dir1]", "C:\\APP"},
      {"[String1] := \"  quoted  \"", "[String1]", "  quoted  "},
      {"[String1] := a\\\\b", "[String1]", "a\\\\b"},
      {"[Name] := [String1]!", "[Name]", "a\\\\b!"},
      {"[YesOrNo1] := yes", "[YesOrNo1]", "Y"},
      {"[YesOrNo1] := No", "[YesOrNo1]", "N"},
      {"=3: [String1] := chosen", "[String1]", "chosen"},
      {"  [name]   :=   spaced", "[Name]", "spaced"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.statement), AssignStatus::kDone) << c.statement;
    EXPECT_EQ(Text(c.name), c.expected) << c.statement;
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_F(Assignment, NumberArithmeticGetsTheExpandedText) {
  f.store.Lookup("[Number1]")->number = 3;
  ASSERT_EQ(Run("[Number1] := 2 * ([Number1] + 4)"), AssignStatus::kDone);
  EXPECT_EQ(arithmeticSeen, (std::vector<std::string>{"2 * (3 + 4)"}));
  EXPECT_EQ(Text("[Number1]"), "14");
}

TEST_F(Assignment, Errors) {
  struct Case {
    const char* statement;
    int code;
  };
  // A missing value gives 86 whether the statement is blank, stops after its prefix or has nothing
  // behind the sign. An index of 0, a non-number and a far too large one all give 90.
  const Case cases[] = {
      {"", 86},
      {"   ", 86},
      {"=1:", 86},
      {"[String1] :=", 86},
      {"[String1] :=   ", 86},
      {"[Nobody] := 1", 99},
      {"[Flag] := maybe", 88},
      {"[List] := a b", 239},
      {"[List][0] := a", 90},
      {"[List][x] := a", 90},
      {"[List][99999] := a", 90},
  };
  for (const Case& c : cases) {
    f.reporter.reports.clear();
    EXPECT_EQ(Run(c.statement), AssignStatus::kFailed) << c.statement;
    ASSERT_EQ(f.reporter.reports.size(), 1u) << c.statement;
    EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kError, c.code, "", 33})) << c.statement;
  }
  EXPECT_EQ(Text("[Flag]"), "Y");  // the old value stays
}

// The value is stored even though the check fails, so kFailed does not mean the variable is
// unchanged. A relative path such as APPS\TOOLS passes.
TEST_F(Assignment, DirectoryCheckKeepsTheValueAndReports87) {
  f.store.SetDirectoryAssignmentChecking(true);
  EXPECT_EQ(Run("[Dir1] := APPS\\TOOLS"), AssignStatus::kDone);
  EXPECT_EQ(Run("[Dir1] := C:\\NOT VALID"), AssignStatus::kFailed);
  EXPECT_EQ(Text("[Dir1]"), "C:\\NOT VALID");
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{87}));
}

// Script indexes start at 1 and the vector at 0, so [List][2] is Elements()[1].
TEST_F(Assignment, ArrayElements) {
  ASSERT_EQ(Run("[List][1] := a"), AssignStatus::kDone);
  ASSERT_EQ(Run("[List][2] := \"b  c\""), AssignStatus::kDone);
  EXPECT_EQ(f.store.ArrayAt(0).Length(), 2u);
  EXPECT_EQ(Elements()[1], "b c");  // white space is normalised before the quotes go
  ASSERT_EQ(Run("[List][1] := C:\\\\X"), AssignStatus::kDone);
  EXPECT_EQ(Elements()[0], "C:\\X");
  f.store.Lookup("[Number1]")->number = 2;
  // The inner [Number1] is expanded first, which makes the index 2 and replaces the "b c" stored
  // above.
  ASSERT_EQ(Run("[list][[Number1]] := [Name]"), AssignStatus::kDone);
  EXPECT_EQ(Elements()[1], "old");
}

TEST_F(Assignment, IndexBeyondTheEndLeavesEmptySlots) {
  ASSERT_EQ(Run("[List][3] := c"), AssignStatus::kDone);
  ASSERT_EQ(Elements().size(), 3u);
  EXPECT_FALSE(Elements()[0].has_value());
  EXPECT_FALSE(Elements()[1].has_value());
  EXPECT_EQ(Elements()[2], "c");
  // Three slots exist, yet the length is 0: a value behind empty slots does not count.
  EXPECT_EQ(f.store.ArrayAt(0).Length(), 0u);
}

TEST(SetVariableFromText, EveryKind) {
  ValuesFixture f;
  f.context.line = 5;
  f.store.ScanLine("[Number1] [Dir1] [String1] [YesOrNo1]", 1, f.reporter);
  f.store.StartLevel(0);
  struct Case {
    const char* name;
    const char* value;
    AssignStatus status;
    const char* expected;
    int code;
  };
  // Rows run in order, so a failed row expects the value left by the last good one, such as -25.
  // Unlike an assignment statement, this call takes a signed number directly and refuses trailing
  // characters, even a blank.
  const Case cases[] = {
      {"[Number1]", "  -25", AssignStatus::kDone, "-25", 0},
      {"[Number1]", "2x", AssignStatus::kFailed, "-25", 84},
      {"[Number1]", "3 ", AssignStatus::kFailed, "-25", 84},
      {"[Dir1]", "C:\\A", AssignStatus::kDone, "C:\\A", 0},
      {"[String1]", " as is ", AssignStatus::kDone, " as is ", 0},
      {"[YesOrNo1]", "y", AssignStatus::kDone, "Y", 0},
      {"[YesOrNo1]", "", AssignStatus::kFailed, "Y", 88},
      {"[Missing]", "1", AssignStatus::kFailed, "<none>", 99},
  };
  for (const Case& c : cases) {
    f.reporter.reports.clear();
    EXPECT_EQ(SetVariableFromText(f.context, c.name, c.value), c.status) << c.name << c.value;
    EXPECT_EQ(f.store.GetVariableText(c.name).value_or("<none>"), c.expected) << c.name << c.value;
    if (c.code == 0) {
      EXPECT_TRUE(f.reporter.reports.empty());
    } else {
      EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{c.code}));
    }
  }
  f.store.SetDirectoryAssignmentChecking(true);
  f.reporter.reports.clear();
  // The doubled backslash reaches the check as it is and fails there; an assignment statement
  // would have reduced it to one.
  EXPECT_EQ(SetVariableFromText(f.context, "[Dir1]", "C:\\A\\\\B"), AssignStatus::kFailed);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{87}));
}

}  // namespace
}  // namespace qm
