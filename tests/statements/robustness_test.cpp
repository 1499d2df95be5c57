// Random texts through the arithmetic and the conditions: every answer is a
// value or a reported code, never a crash, and the texts stay bounded.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "run/arithmetic.h"
#include "run/conditions.h"
#include "statements_test_support.h"

namespace qm {
namespace {

// The length runs from 0 to maxLength inclusive, so empty texts occur too. The alphabet must not
// be empty, or size() - 1 would wrap around.
std::string RandomText(std::mt19937& random, std::string_view alphabet, std::size_t maxLength) {
  std::uniform_int_distribution<std::size_t> length(0, maxLength);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text;
  for (std::size_t n = length(random); n > 0; --n) text.push_back(alphabet[pick(random)]);
  return text;
}

TEST(ArithmeticRobustness, RandomExpressionsGiveAValueOrACode) {
  std::mt19937 random(1234);
  for (int i = 0; i < 20000; ++i) {
    std::string text = RandomText(random, "0123456789+-*/() x", 40);
    // ComputeArithmetic overwrites its argument with the result, so the failure messages need this
    // copy of the input.
    const std::string original = text;
    ArithmeticResult result = ComputeArithmetic(text);
    ASSERT_TRUE(result.errorCode == 0 || result.errorCode == 113 || result.errorCode == 234) << original;
    if (result.errorCode == 0) {
      EXPECT_EQ(text, std::to_string(result.value)) << original;
    }
  }
}

TEST(ArithmeticRobustness, AgreesWithIntegerArithmeticOnSimpleSums) {
  std::mt19937 random(99);
  // The operands keep every result within int: at most 9999 + 9999 * 9999 = 99990000. Negative
  // ones also put a sign right after an operator, as in 5--3*2, which must give 11.
  std::uniform_int_distribution<int> operand(-9999, 9999);
  for (int i = 0; i < 2000; ++i) {
    const int a = operand(random), b = operand(random), c = operand(random);
    std::string text = std::to_string(a) + "-" + std::to_string(b) + "*" + std::to_string(c);
    ArithmeticResult result = ComputeArithmetic(text);
    ASSERT_EQ(result.errorCode, 0) << text;
    EXPECT_EQ(result.value, a - b * c) << a << "-" << b << "*" << c;
    if (c != 0) {
      std::string quotient = std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(c);
      ArithmeticResult divided = ComputeArithmetic(quotient);
      ASSERT_EQ(divided.errorCode, 0) << quotient;
      // Division must bind tighter than minus and drop the fraction toward zero as C++ does:
      // 0--7/2 is 0 - (-3) = 3.
      EXPECT_EQ(divided.value, a - b / c) << quotient;
    }
  }
}

using ConditionRobustness = test::StatementsTest;

TEST_F(ConditionRobustness, RandomConditionsGiveATruthOrACode) {
  AddNumber("[Number1]", 3);
  AddString("[String1]", "abc");
  In().logicalTests = LogicalTestsPort{};
  std::mt19937 random(4321);
  // Whole tokens are joined instead of single characters, so that many conditions get past the
  // first word and mix operators, brackets and variables in odd orders.
  const std::string_view pieces[] = {"Y", "N", "X", " ", ".AND.", ".OR.", ".NOT.", "(", ")", "[Number1]", "[String1]",
                                     "=", "<", ">", "<>", "3", "abc", "\"", " contains ", "BLANKSTRING"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(0, 12);
  for (int i = 0; i < 3000; ++i) {
    std::string condition;
    for (int n = count(random); n > 0; --n) condition += pieces[pick(random)];
    // The evaluation returns only a bool and leaves its code in the run state. Without this reset,
    // a code from an earlier condition could be blamed on the next one.
    In().run.scriptErrorCode = 0;
    const bool value = EvaluateCondition(In(), condition);
    const int code = In().run.scriptErrorCode;
    ASSERT_TRUE(code == 0 || code == 116 || code == 43 || code == 199) << condition << " gave " << code;
    if (code != 0) {
      // A condition that reports a code must also count as false.
      EXPECT_FALSE(value) << condition;
    }
  }
}

}  // namespace
}  // namespace qm
