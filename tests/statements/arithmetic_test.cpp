/*
 * Checks the script language's integer arithmetic, mostly through tables of expressions.
 * ComputeArithmetic works on the caller's string: on success it returns error code 0 and the
 * value, and leaves the result in the string as decimal text. The last two tests use the
 * interpreter state of the shared fixture, to see an error reach the popup and a variable take
 * part in a calculation.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/arithmetic.h"
#include "statements_test_support.h"

namespace qm {
namespace {

struct ValueCase {
  const char* text;
  std::int32_t value;
};

class ArithmeticValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ArithmeticValue, LeavesTheDecimalResult) {
  std::string text = GetParam().text;
  ArithmeticResult result = ComputeArithmetic(text);
  ASSERT_EQ(result.errorCode, 0) << GetParam().text;
  EXPECT_EQ(result.value, GetParam().value) << GetParam().text;
  // The text is written anew even where nothing is calculated: "007" becomes "7".
  EXPECT_EQ(text, std::to_string(GetParam().value)) << GetParam().text;
}

// Division cuts towards zero, so -7/2 is -3. Spaces inside a number are skipped (1 000 is 1000),
// and 12a counts as 12. An operand too big for 32 bits wraps as well: 9999999999 less twice
// 4294967296 is 1410065407.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticValue,
    ::testing::Values(ValueCase{"2+3*4", 14}, ValueCase{"10-2-3", 5}, ValueCase{"(2+3)*4", 20}, ValueCase{"-5-3", -8},
                      ValueCase{"2*-3", -6}, ValueCase{"7/2", 3}, ValueCase{"-7/2", -3}, ValueCase{"1 000 + 1", 1001},
                      ValueCase{"12a+1", 13}, ValueCase{"+5+1", 6}, ValueCase{"8/2/2", 2}, ValueCase{"2*3+4*5", 26},
                      ValueCase{"((1+2)*(3+4))", 21}, ValueCase{"2-(0-3)", 5}, ValueCase{"-(2+3)", -5},
                      // The "-" before a product's left operand is the subtraction, not its sign.
                      ValueCase{"10-2*3", 4}, ValueCase{"10-2/3", 10}, ValueCase{"10-2*-3", 16}, ValueCase{"1+-2*-3", 7},
                      ValueCase{"007", 7},
                      // Signed 32-bit arithmetic wraps.
                      ValueCase{"2147483647+1", -2147483647 - 1}, ValueCase{"65536*65536", 0},
                      ValueCase{"-2147483648/-1", -2147483647 - 1}, ValueCase{"9999999999+0", 1410065407}));

struct ErrorCase {
  const char* text;
  int code;
};

class ArithmeticError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ArithmeticError, ReportsItsCode) {
  std::string text = GetParam().text;
  EXPECT_EQ(ComputeArithmetic(text).errorCode, GetParam().code) << GetParam().text;
}

// 234 is a division by zero, also when the divisor is calculated, as in 3-3. 113 covers malformed
// text and operands of more than ten digits. A minus sign may follow an operator, but a plus sign
// may not: 5*+3 fails where 2*-3 is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticError,
    ::testing::Values(ErrorCase{"5/0", 234}, ErrorCase{"1+5/(3-3)", 234}, ErrorCase{"12345678901+1", 113},
                      ErrorCase{"1+12345678901", 113}, ErrorCase{"-12345678901", 113}, ErrorCase{"(1+2", 113},
                      ErrorCase{")1+2(", 113}, ErrorCase{"*5", 113}, ErrorCase{"5+", 113}, ErrorCase{"5*+3", 113},
                      ErrorCase{"", 113}, ErrorCase{"abc", 113}, ErrorCase{"()", 113}, ErrorCase{"--5", 113}));

TEST(Arithmetic, TenDigitOperandsAreAllowed) {
  std::string text = "1000000000+1";
  EXPECT_EQ(ComputeArithmetic(text).value, 1000000001);
}

using ArithmeticReports = test::StatementsTest;

TEST_F(ArithmeticReports, ErrorsGoToTheReporterOnTheCurrentLine) {
  std::string text = "5/0";
  // The current line counts from 0, so the popup shows 9. It also shows the code with 2000 added:
  // 234 becomes 2234.
  In().interpreterState.currentLine = 8;
  EXPECT_FALSE(EvaluateArithmetic(In(), text));
  EXPECT_EQ(In().run.scriptErrorCode, 234);
  EXPECT_NE(PopupText().find("9"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("2234"), std::string::npos) << PopupText();
}

TEST_F(ArithmeticReports, ExpansionComputesNumericTexts) {
  AddNumber("[Number1]", 6);
  std::string text = "[Number1] * 7";
  ASSERT_EQ(ExpandText(In().values, text, ExpandMode::kArithmetic), ExpandStatus::kOk);
  EXPECT_EQ(text, "42");
}

}  // namespace
}  // namespace qm
