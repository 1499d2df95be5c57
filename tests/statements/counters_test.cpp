/*
 * Runs one counter or scrambling statement at a time and checks the returned code and the text or
 * number left behind. Variables are added through the fixture and held by reference, so a test can
 * read the result or plant a new starting value between runs. A missing operand comes back as a
 * return code, while a variable of the wrong kind raises RunEnd after a question is shown.
 * Command-line slots are stepped by the same string statements but follow their own edge rules.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/run_end.h"
#include "statements_test_support.h"

namespace qm {
namespace {

using Counters = test::StatementsTest;

TEST_F(Counters, IncrementAndDecrementNumber) {
  Variable& number = AddNumber("[Number1]", 41);
  EXPECT_EQ(Run("IncrementNumber [Number1]"), 0);
  EXPECT_EQ(number.number, 42);
  // The lower-case spelling must reach the same variable: 42 goes to 41 here and to 40 on the next
  // run.
  EXPECT_EQ(Run("DecrementNumber [number1]"), 0);
  EXPECT_EQ(Run("DecrementNumber [Number1]"), 0);
  EXPECT_EQ(number.number, 40);
  number.number = 2147483647;
  Run("IncrementNumber [Number1]");
  // Stepping past the largest 32-bit value wraps to the smallest, with no error. It is written as
  // a subtraction because 2147483648 does not fit an int literal.
  EXPECT_EQ(number.number, -2147483647 - 1);
}

TEST_F(Counters, AStatementWithoutItsVariableIs163) {
  for (const char* statement : {"IncrementNumber", "DecrementNumber", "IncrementString", "DecrementString",
                                "EncryptString", "DecryptString"}) {
    EXPECT_EQ(Run(statement), 163) << statement;
  }
}

struct WrongKind {
  const char* statement;
};

class CounterKinds : public test::StatementsTest, public ::testing::WithParamInterface<WrongKind> {};

// A variable of another kind, or none, is error 99 with its name; the run ends.
TEST_P(CounterKinds, AVariableOfAnotherKindIs99) {
  AddNumber("[Number1]", 1);
  AddString("[String1]", "x");
  EXPECT_THROW(Run(GetParam().statement), RunEnd);
  ASSERT_EQ(questions_.size(), 1u);
  std::string shown;
  for (const std::string& line : questions_[0]) shown += line;
  const std::string statement = GetParam().statement;
  // The name is whatever follows the first blank, so "IncrementNumber [String1]" gives
  // "[String1]". Each parameter therefore needs exactly one blank before its variable. Code 99
  // appears in the question as 2099.
  const std::string name = statement.substr(statement.find(' ') + 1);
  EXPECT_NE(shown.find("Error (" + name + "): 2099"), std::string::npos) << shown;
}

// Three statements name an existing variable of the other kind and three name one that was never
// added; both cases must give the same error.
INSTANTIATE_TEST_SUITE_P(Statements, CounterKinds,
                         ::testing::Values(WrongKind{"IncrementNumber [String1]"}, WrongKind{"DecrementNumber [Nothing]"},
                                           WrongKind{"IncrementString [Number1]"}, WrongKind{"DecrementString [Nothing]"},
                                           WrongKind{"EncryptString [Number1]"}, WrongKind{"DecryptString [Nothing]"}));

TEST_F(Counters, IncrementStringStepsTheLastCharacter) {
  Variable& disk = AddString("[String1]", "Disk 1");
  Run("IncrementString [String1]");
  EXPECT_EQ(disk.text, "Disk 2");
  Run("DecrementString [String1]");
  Run("DecrementString [String1]");
  EXPECT_EQ(disk.text, "Disk 0");
}

TEST_F(Counters, AnEmptyStringStaysEmpty) {
  Variable& empty = AddString("[String1]", "");
  EXPECT_EQ(Run("IncrementString [String1]"), 0);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(Run("DecrementString [String1]"), 0);
  EXPECT_EQ(empty.text, "");
}

// A character code of zero cuts the text there, from either side: \x01 stepped down leaves "ab",
// and \xFF stepped up wraps to zero and leaves "a".
TEST_F(Counters, ACharacterSteppedToZeroEndsTheText) {
  Variable& text = AddString("[String1]", "ab\x01");
  Run("DecrementString [String1]");
  EXPECT_EQ(text.text, "ab");
  text.text = "a\xFF";
  Run("IncrementString [String1]");
  EXPECT_EQ(text.text, "a");
}

TEST_F(Counters, CommandLineSlotsStepTheirFirstCharacter) {
  auto& slots = In().commandLine.slots.slots;
  slots[3] = "abc";
  Run("IncrementString [CommandLine3]");
  EXPECT_EQ(slots[3], "bbc");
  Run("DecrementString [COMMANDLINE3]");
  EXPECT_EQ(slots[3], "abc");
  // Stepping slot 3 must leave the other slots empty.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i != 3) {
      EXPECT_EQ(slots[i], "") << i;
    }
  }
  // The empty slot: up gives it a first character, down leaves it empty.
  Run("DecrementString [CommandLine5]");
  EXPECT_EQ(slots[5], "");
  Run("IncrementString [CommandLine5]");
  EXPECT_EQ(slots[5], "\x01");
  Run("DecrementString [CommandLine5]");
  EXPECT_EQ(slots[5], "");
  slots[6] = "\xFFz";
  Run("IncrementString [CommandLine6]");
  // Unlike a string variable, a slot whose first character is \xFF stays unchanged when stepped
  // up, so the "z" behind it survives.
  EXPECT_EQ(slots[6], "\xFFz");
}

TEST_F(Counters, EncryptStringUpperCasesAndScrambles) {
  Variable& secret = AddString("[String1]", "Serial Key");
  EXPECT_EQ(Run("EncryptString [String1]"), 0);
  EXPECT_EQ(secret.text, ScrambleText("SERIAL KEY", kDefaultScrambleKey));
  EXPECT_EQ(Run("EncryptString [String1]"), 0);
  // A second pass undoes the scrambling but not the upper-casing, so "Serial Key" comes back as
  // "SERIAL KEY".
  EXPECT_EQ(secret.text, "SERIAL KEY");
}

TEST_F(Counters, ScramblingTwiceRestoresDigitsAndBlanks) {
  Variable& secret = AddString("[String1]", "Disk 2 of 3, serial 0123456789");
  Run("EncryptString [String1]");
  // Without this check, a statement that only upper-cased the text would pass the round trip
  // below.
  EXPECT_NE(secret.text, "DISK 2 OF 3, SERIAL 0123456789");
  Run("DecryptString [String1]");
  EXPECT_EQ(secret.text, "DISK 2 OF 3, SERIAL 0123456789");
}

TEST_F(Counters, DecryptStringIsTheSameOperation) {
  // A key other than the default shows that the statement takes its key from the installer.
  In().scrambleKey = 0x5A;
  Variable& secret = AddString("[String1]", "abc");
  Run("DecryptString [String1]");
  EXPECT_EQ(secret.text, ScrambleText("ABC", 0x5A));
  Run("EncryptString [String1]");
  EXPECT_EQ(secret.text, "ABC");
}

}  // namespace
}  // namespace qm
