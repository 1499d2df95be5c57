/*
 * Evaluates script conditions and drive class tests on a prepared installer and compares the truth
 * value, and in most tests the error code, with what is expected. Tables of cases feed the
 * parameterised tests, while single tests cover behaviour that needs changed state. The fixtures
 * fill script variables or the drive map in SetUp, after the base class's own SetUp, because they
 * work on what In() returns. A malformed condition and a false one both return false, so
 * run.scriptErrorCode and popups_ are what tell the two apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/run_end.h"
#include "run/conditions.h"
#include "statements_test_support.h"

namespace qm {
namespace {

struct ConditionCase {
  const char* condition;
  bool expected;
};

// The values are picked for the comparison rules: "007" is a number with leading zeros, "1+2"
// holds an operator, [String2] is empty and [String3] has a run of four spaces inside.
class ConditionFixture : public test::StatementsTest {
 protected:
  void SetUp() override {
    test::StatementsTest::SetUp();
    AddNumber("[Number1]", 10);
    AddString("[String1]", "abc");
    AddString("[String2]", "");
    AddString("[String3]", "Hello    World");
    AddString("[String4]", "007");
    AddString("[String5]", "1+2");
  }
};

class Conditions : public ConditionFixture, public ::testing::WithParamInterface<ConditionCase> {};

// The error code and the popups are checked for false results too, so a case that is false only
// because it was reported as malformed fails here.
TEST_P(Conditions, Evaluate) {
  EXPECT_EQ(EvaluateCondition(In(), GetParam().condition), GetParam().expected) << GetParam().condition;
  EXPECT_EQ(In().run.scriptErrorCode, 0) << GetParam().condition;
  EXPECT_TRUE(popups_.empty()) << PopupText();
}

// Several cases only come out right under one rule. "Y .OR. N .AND. N" is true as Y .OR. (N .AND.
// N) but would be false read from the left. "[Number1] > 9" is true for 10 as a number, while as
// text "10" sorts before "9". "[String3] CONTAINS lo wo" is false because "contains" keeps the
// four spaces that an equality test collapses. Text after a closing quote is ignored, so "abc"
// followed by more words still equals abc.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditions,
    ::testing::Values(
        // Truth letters.
        ConditionCase{"Y", true}, ConditionCase{"N", false}, ConditionCase{" y ", true},
        // .NOT. binds tightest, then .AND., then .OR., each from the left.
        ConditionCase{"N .AND. Y .OR. Y", true}, ConditionCase{"Y .OR. N .AND. N", true},
        ConditionCase{"N .OR. Y .AND. N", false}, ConditionCase{".NOT. N .AND. Y", true},
        ConditionCase{".NOT. Y .AND. Y", false}, ConditionCase{".NOT. Y .OR. Y", true},
        ConditionCase{"Y .AND. .NOT. N", true}, ConditionCase{"y .and. n", false},
        // Parentheses, innermost first.
        ConditionCase{"(Y .OR. N) .AND. N", false}, ConditionCase{"(N .OR. Y) .AND. Y", true},
        ConditionCase{".NOT. (Y .AND. N)", true}, ConditionCase{"((Y))", true},
        ConditionCase{"(Y .AND. (N .OR. Y)) .AND. .NOT. N", true},
        // Numbers compare as numbers.
        ConditionCase{"[Number1] = 10", true}, ConditionCase{"[Number1] > 9", true},
        ConditionCase{"[Number1] < 9", false}, ConditionCase{"[Number1]<>10", false},
        ConditionCase{"[Number1] >= 10", true}, ConditionCase{"[Number1] <= 9", false},
        ConditionCase{"[String4] = 7", true}, ConditionCase{"[String4] < 10", true},
        ConditionCase{"99999999999 > [Number1]", true},
        // An expanded side holding an operator is computed.
        ConditionCase{"[String5] = 3", true}, ConditionCase{"[Number1] = 5*2", true},
        // Texts compare without regard to case, white space collapsed.
        ConditionCase{"[String1] = ABC", true}, ConditionCase{"[String1] = abd", false},
        ConditionCase{"[String1] < abd", true}, ConditionCase{"[String3] = hello world", true},
        ConditionCase{"[String1] = \"abc\" and more", true}, ConditionCase{"[String1] <> xyz", true},
        ConditionCase{"[Number1] = ten", false},
        // BLANKSTRING is the empty text.
        ConditionCase{"[String2] = BLANKSTRING", true}, ConditionCase{"[String1] = BLANKSTRING", false},
        ConditionCase{"[String1] <> BlankString", true},
        // "contains": the second part inside the first, any case.
        ConditionCase{"[String1] contains B", true}, ConditionCase{"[String3] CONTAINS lo wo", false},
        ConditionCase{"[String3] contains WORLD", true}, ConditionCase{"[String1] contains z", false},
        // Comparisons among the operators.
        ConditionCase{"[Number1] = 10 .AND. [String1] = abc", true},
        ConditionCase{"[Number1] = 11 .OR. .NOT. [String1] = abd", true},
        // A primitive without a comparison is false.
        ConditionCase{"[String1] abc", false}));

struct ErrorCase {
  const char* condition;
  int code;
};

// [String9] holds 300 characters for the single case that expects 199, where a side grows too long
// once it is expanded.
class ConditionErrors : public test::StatementsTest, public ::testing::WithParamInterface<ErrorCase> {
 protected:
  void SetUp() override {
    test::StatementsTest::SetUp();
    AddNumber("[Number1]", 10);
    AddString("[String1]", "abc");
    AddString("[String9]", std::string(300, 'x'));
  }
};

// Exactly one popup is expected, so one bad condition must not be reported twice, for instance
// once per operand.
TEST_P(ConditionErrors, AreReportedAndFalse) {
  EXPECT_FALSE(EvaluateCondition(In(), GetParam().condition)) << GetParam().condition;
  EXPECT_EQ(In().run.scriptErrorCode, GetParam().code) << GetParam().condition;
  EXPECT_EQ(popups_.size(), 1u) << GetParam().condition;
}

// A comparison needs a variable or known name on at least one side, which is why "5 = 5" and "abc
// = abc" are 116 although both sides are equal. Code 43 stands for an unknown operator between
// texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionErrors,
    ::testing::Values(ErrorCase{"X", 116}, ErrorCase{"5 = 5", 116}, ErrorCase{"abc = abc", 116}, ErrorCase{"(Y", 116},
                      ErrorCase{")Y(", 116}, ErrorCase{".NOT.", 116}, ErrorCase{"Y .AND.", 116},
                      ErrorCase{".OR. Y", 116}, ErrorCase{"Y .AND. Q", 116},
                      // No short cut: the operand after a true .OR. is still evaluated.
                      ErrorCase{"Y .OR. X", 116}, ErrorCase{"N .AND. X", 116},
                      ErrorCase{"[String1] => abc", 43}, ErrorCase{"[String1] >> abc", 43},
                      ErrorCase{"[String9] = x", 199}, ErrorCase{"[String1] = (a", 116}));

// The same operator between texts is error 43, as the table above shows. With a number on both
// sides it gives plain false and leaves no code.
TEST_F(ConditionFixture, AnUnknownOperatorBetweenNumbersIsFalse) {
  EXPECT_FALSE(EvaluateCondition(In(), "[Number1] => 5"));
  EXPECT_EQ(In().run.scriptErrorCode, 0);
}

// In the first call "Y" and 499 spaces fill the 500 characters, so ".AND. N" is cut off and Y
// alone is true. In the second, 491 characters come before the seven of ".AND. N", 498 in all, so
// the N counts.
TEST_F(ConditionFixture, OnlyTheFirst500CharactersCount) {
  EXPECT_TRUE(EvaluateCondition(In(), "Y" + std::string(499, ' ') + ".AND. N"));
  EXPECT_FALSE(EvaluateCondition(In(), "Y" + std::string(490, ' ') + ".AND. N"));
  EXPECT_EQ(In().run.scriptErrorCode, 0);
}

TEST_F(ConditionFixture, TheRunEndsOnAReportOutsideANestedRun) {
  // Depth 0 means no nested run is active. The report for X then throws RunEnd instead of
  // returning false with a code.
  In().run.hotKeyDepth = 0;
  EXPECT_THROW(EvaluateCondition(In(), "X"), RunEnd);
}

// EvaluatePrimitive handles a single test without operators or parentheses and ignores blanks
// around it.
TEST_F(ConditionFixture, EvaluatePrimitiveTakesOneTest) {
  EXPECT_TRUE(EvaluatePrimitive(In(), "  [Number1] = 10  "));
  EXPECT_TRUE(EvaluatePrimitive(In(), "Y"));
  EXPECT_FALSE(EvaluatePrimitive(In(), "N"));
  EXPECT_FALSE(EvaluatePrimitive(In(), "[String1] contains q"));
}

// Once J replaces Y, a "Y" is an unknown word and gives 116. The letters are matched in either
// case, so "j" counts as true.
TEST_F(ConditionFixture, TheTruthLettersComeFromTheModule) {
  In().variables.SetLetters('J', 'N');
  EXPECT_TRUE(EvaluateCondition(In(), "j .AND. .NOT. N"));
  EXPECT_FALSE(EvaluateCondition(In(), "Y"));
  EXPECT_EQ(In().run.scriptErrorCode, 116);
}

// An empty port has no function to ask, so a name such as VGA is reported as 134 rather than taken
// as false or as a malformed condition.
TEST_F(ConditionFixture, LogicalTestsAreNotGuessedBeforeTheyAreConnected) {
  In().logicalTests = LogicalTestsPort{};
  EXPECT_FALSE(EvaluateCondition(In(), "VGA .AND. Y"));
  EXPECT_EQ(In().run.scriptErrorCode, 134);
  EXPECT_NE(PopupText().find("The logical test VGA is not available"), std::string::npos) << PopupText();
}

TEST_F(ConditionFixture, LogicalTestsReplaceTheirNamesThroughThePort) {
  std::vector<std::string> seen;
  In().logicalTests.evaluateLogicalTests = [&seen](std::string& text) {
    seen.push_back(text);
    // Each search starts again at the front. The loops end because neither "Y" nor "N" contains
    // the name that is being replaced.
    for (std::size_t at = text.find("VGA"); at != std::string::npos; at = text.find("VGA")) text.replace(at, 3, "Y");
    for (std::size_t at = text.find("EGA"); at != std::string::npos; at = text.find("EGA")) text.replace(at, 3, "N");
    return true;
  };
  // The part in parentheses becomes "N .OR. Y", which is Y. That result is put back into the outer
  // text before the port sees it, giving "Y .AND. Y".
  EXPECT_TRUE(EvaluateCondition(In(), "vga .AND. (ega .OR. Y)"));
  // The innermost part first, then the rest; both upper-cased.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "EGA .OR. Y");
  EXPECT_EQ(seen[1], "VGA .AND. Y");
  // A test named in a comparison's form stays a primitive that is false.
  EXPECT_FALSE(EvaluateCondition(In(), "DriveClassOf A = FIXED"));
  EXPECT_EQ(In().run.scriptErrorCode, 0);
  // A port that returns false makes the whole condition false, even one as simple as "Y".
  In().logicalTests.evaluateLogicalTests = [](std::string&) { return false; };
  EXPECT_FALSE(EvaluateCondition(In(), "Y"));
}

TEST_F(ConditionFixture, AKnownNameOnOneSideAllowsTheComparison) {
  EXPECT_FALSE(EvaluateCondition(In(), "WORD = WORD"));
  EXPECT_EQ(In().run.scriptErrorCode, 116);
  // The code stays set after a report, so it is cleared before the next evaluation is checked.
  In().run.scriptErrorCode = 0;
  In().logicalTests.beginsWithKnownName = [](std::string_view side) { return side.substr(0, 4) == "WORD"; };
  EXPECT_TRUE(EvaluateCondition(In(), "WORD = WORD"));
  EXPECT_EQ(In().run.scriptErrorCode, 0);
  // Without the port, the built-in value names count.
  In().logicalTests.beginsWithKnownName = nullptr;
  EXPECT_TRUE(EvaluateCondition(In(), "[BootDrive]x = [BOOTDRIVE]X"));
  EXPECT_EQ(In().run.scriptErrorCode, 0);
}

struct DriveCase {
  const char* text;
  bool expected;
};

class DriveFixture : public test::StatementsTest {
 protected:
  void SetUp() override {
    test::StatementsTest::SetUp();
    // Only A and B have a floppy type entry, and B's is kNone. Drive E is removable but lies
    // beyond the two entries, and D gets no row at all, so B, D and E all end up as UNKNOWN by
    // different routes.
    machine_.Get().Facts().bios.floppyTypes = std::array<FloppyType, 2>{FloppyType::k1440K, FloppyType::kNone};
    DriveMap& drives = In().survey.drives;
    drives.SetRow('A', DriveRow{DriveClass::kPresent, DriveType::kFloppyOrRemovable});
    drives.SetRow('B', DriveRow{DriveClass::kPresent, DriveType::kFloppyOrRemovable});
    drives.SetRow('C', DriveRow{DriveClass::kLocal, DriveType::kFixedDrive});
    drives.SetRow('E', DriveRow{DriveClass::kPresent, DriveType::kFloppyOrRemovable});
  }
};

class DriveClasses : public DriveFixture, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveClasses, Match) {
  EXPECT_EQ(DriveClassMatches(In(), GetParam().text), GetParam().expected) << GetParam().text;
  EXPECT_EQ(In().run.scriptErrorCode, 0) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, DriveClasses,
                         ::testing::Values(DriveCase{"A=FLOPPY144", true}, DriveCase{"a = floppy144", true},
                                           DriveCase{"A=FLOPPY720", false}, DriveCase{"A=UNKNOWN", false},
                                           DriveCase{"B=UNKNOWN", true}, DriveCase{"B=FLOPPY360", false},
                                           DriveCase{"C=FIXED", true}, DriveCase{"C=UNKNOWN", false},
                                           DriveCase{"C=FLOPPY144", false}, DriveCase{"A=FIXED", false},
                                           DriveCase{"D=UNKNOWN", true}, DriveCase{"D=FIXED", false},
                                           DriveCase{"E=UNKNOWN", true}, DriveCase{"E=FLOPPY144", false}));

// The machine still lists a 1.44 MB type for A, but with an 8086 processor that entry is not used.
// A therefore matches UNKNOWN and no longer FLOPPY144.
TEST_F(DriveFixture, MachinesWithoutCmosReadFloppyTypeZero) {
  In().survey.profile.processor = ProcessorClass::k8086;
  EXPECT_FALSE(DriveClassMatches(In(), "A=FLOPPY144"));
  EXPECT_TRUE(DriveClassMatches(In(), "A=UNKNOWN"));
}

// The class word must match as a whole: "FLOPPY" is too short and "FIXEDX" too long. A missing
// equals sign, a missing class and a drive that is not a letter fail alike.
TEST_F(DriveFixture, MalformedArgumentsAre116) {
  for (const char* text : {"", "1=FIXED", "A FIXED", "A=", "A=FLOPPY", "A=FIXEDX"}) {
    In().run.scriptErrorCode = 0;
    EXPECT_FALSE(DriveClassMatches(In(), text)) << text;
    EXPECT_EQ(In().run.scriptErrorCode, 116) << text;
  }
}

}  // namespace
}  // namespace qm
