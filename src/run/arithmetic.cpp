#include "run/arithmetic.h"

#include <limits>
#include <string_view>

#include "run/installer.h"

namespace qm {
namespace {

constexpr std::size_t kOperandDigitLimit = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// A run of at most ten decimal digits, wrapped to 32 bits as the 32-bit
// evaluator reads it.
std::int32_t DigitsValue(std::string_view digits, bool negative) {
  std::uint32_t value = 0;
  for (char c : digits) value = value * 10u + static_cast<std::uint32_t>(c - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::int32_t Wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The operator to apply next: the leftmost "*" or "/", else the leftmost "+"
// or "-". A "-" at the start or after another operator is a number's sign.
std::size_t NextOperator(const std::string& text) {
  std::size_t multiplicative = text.find_first_of("*/");
  if (multiplicative != std::string::npos) return multiplicative;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '+') return i;
    if (text[i] == '-' && IsDigit(text[i - 1])) return i;
  }
  return std::string::npos;
}

// Applies the operator at position p and writes the result in place of the
// operator and its two operands.
int ApplyOperator(std::string& text, std::size_t p) {
  std::size_t digitsStart = p;
  while (digitsStart > 0 && IsDigit(text[digitsStart - 1])) --digitsStart;
  if (digitsStart == p || p - digitsStart > kOperandDigitLimit) return arithmetic_error::kMalformed;
  std::size_t leftStart = digitsStart;
  bool leftNegative = false;
  if (leftStart > 0 && text[leftStart - 1] == '-') {
    --leftStart;
    leftNegative = true;
  }

  std::size_t k = p + 1;
  bool rightNegative = false;
  if (k + 1 < text.size() && text[k] == '-' && IsDigit(text[k + 1])) {
    rightNegative = true;
    ++k;
  }
  const std::size_t rightDigits = k;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k == rightDigits || k - rightDigits > kOperandDigitLimit) return arithmetic_error::kMalformed;

  const std::int32_t left = DigitsValue(std::string_view(text).substr(digitsStart, p - digitsStart), leftNegative);
  const std::int32_t right = DigitsValue(std::string_view(text).substr(rightDigits, k - rightDigits), rightNegative);
  std::int32_t result = 0;
  switch (text[p]) {
    case '+': result = Wrap(static_cast<std::int64_t>(left) + right); break;
    case '-': result = Wrap(static_cast<std::int64_t>(left) - right); break;
    case '*': result = Wrap(static_cast<std::int64_t>(left) * right); break;
    default:
      if (right == 0) return arithmetic_error::kDivisionByZero;
      // The one quotient that does not fit wraps like the others.
      result = (left == std::numeric_limits<std::int32_t>::min() && right == -1) ? left : left / right;
      break;
  }
  std::string replacement = std::to_string(result);
  // A "-" taken as the left operand's sign may be the subtraction before it
  // ("10-2/3"): a result that is not negative keeps that operator as "+".
  if (leftNegative && leftStart > 0 && IsDigit(text[leftStart - 1]) && result >= 0) replacement.insert(0, 1, '+');
  text.replace(leftStart, k - leftStart, replacement);
  return 0;
}

// The remaining number: an optional "-" and at most ten digits.
int ReadNumber(const std::string& text, std::int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > kOperandDigitLimit) return arithmetic_error::kMalformed;
  for (char c : digits) {
    if (!IsDigit(c)) return arithmetic_error::kMalformed;
  }
  value = DigitsValue(digits, negative);
  return 0;
}

// A text without parentheses, replaced by its decimal value.
int EvaluateFlat(std::string& text, std::int32_t& value) {
  std::string kept;
  for (char c : text) {
    if (IsDigit(c) || IsOperator(c)) kept.push_back(c);
  }
  if (!kept.empty() && kept[0] == '+') kept.erase(0, 1);
  if (kept.empty() || !(IsDigit(kept[0]) || kept[0] == '-')) {
    text = std::move(kept);
    return arithmetic_error::kMalformed;
  }
  for (std::size_t p = NextOperator(kept); p != std::string::npos; p = NextOperator(kept)) {
    if (int code = ApplyOperator(kept, p); code != 0) {
      text = std::move(kept);
      return code;
    }
  }
  int code = ReadNumber(kept, value);
  text = code == 0 ? std::to_string(value) : std::move(kept);
  return code;
}

}  // namespace

ArithmeticResult ComputeArithmetic(std::string& text) {
  ArithmeticResult result;
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(')) {
    const std::size_t close = text.find(')');
    if (close == std::string::npos || close < open) {
      result.errorCode = arithmetic_error::kMalformed;
      return result;
    }
    const std::size_t inner = text.rfind('(', close);
    std::string part = text.substr(inner + 1, close - inner - 1);
    std::int32_t value = 0;
    if (int code = EvaluateFlat(part, value); code != 0) {
      result.errorCode = code;
      return result;
    }
    text.replace(inner, close - inner + 1, part);
  }
  result.errorCode = EvaluateFlat(text, result.value);
  return result;
}

bool EvaluateArithmetic(Installer& installer, std::string& text) {
  ArithmeticResult result = ComputeArithmetic(text);
  if (result.errorCode == 0) return true;
  installer.reporter.ReportError(result.errorCode, installer.ReportLine());
  return false;
}

}  // namespace qm
