// The integer expression evaluator: signed 32-bit decimal arithmetic with
// "+", "-", "*", "/" and parentheses, worked out on the text itself. Text
// expansion calls it for a numeric text that holds an operator.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

class Installer;

namespace arithmetic_error {
inline constexpr int kMalformed = 113;       // unbalanced parentheses, an empty or too long operand, a bad start
inline constexpr int kDivisionByZero = 234;
}  // namespace arithmetic_error

struct ArithmeticResult {
  int errorCode = 0;       // 0, or one of arithmetic_error
  std::int32_t value = 0;  // the result when errorCode is 0
};

// Computes the expression in text and leaves its decimal result there. On an
// error the text is left as far as the evaluation got.
ArithmeticResult ComputeArithmetic(std::string& text);

// ComputeArithmetic with the error reported on the current line. False when
// an error was reported and the reporter returned (a nested run).
bool EvaluateArithmetic(Installer& installer, std::string& text);

}  // namespace qm
