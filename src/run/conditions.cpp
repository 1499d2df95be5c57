/*
 * Evaluates If and While conditions by shrinking their text. EvaluateCondition takes out the
 * innermost parentheses first; ReducePart has the logical tests in each part replaced by letters,
 * and ReduceFlat then works off the operators, handing each operand that is not yet a letter to
 * PrimitiveValue. Sides of a comparison are expanded only after the text has been split, so
 * operators inside a variable's value are not taken for syntax. An empty Truth means that
 * evaluation stopped; it travels up unchanged and becomes false at the public functions.
 * DriveClassMatches stands apart and asks the machine survey and the CMOS memory.
 */
#include "run/conditions.h"

#include <optional>
#include <string>

#include "base/ascii_text.h"
#include "run/installer.h"
#include "run/logical_tests_port.h"
#include "script/keyword_table.h"
#include "values/text_expansion.h"
#include "values/value_text.h"

namespace qm {
namespace {

constexpr int kMalformedCondition = 116;
constexpr int kUnknownOperator = 43;
constexpr int kTextTooLong = 199;
constexpr std::size_t kConditionLimit = 500;
constexpr std::size_t kComparedTextLimit = 254;
// The keywords of the assignable built-in values ([AdditionalSpaceRequired]
// ... [WindowsDirectory]) are system value names too.

// A truth value, or nothing when an error was reported and the reporter
// returned (a nested run): the condition is abandoned then.
using Truth = std::optional<bool>;

// Returns an empty Truth so that a caller can report and give up in one statement; callers that
// return bool add value_or(false).
Truth Fail(Installer& installer, int code) {
  installer.reporter.ReportError(code, installer.ReportLine());
  return std::nullopt;
}

// The letters come from the installer's variables, not from fixed "Y" and "N". OperandValue and
// PrimitiveValue compare with the same two letters, which is how a reduced piece is read back.
std::string Letter(const Installer& installer, bool value) {
  return std::string(1, value ? installer.variables.YesLetter() : installer.variables.NoLetter());
}

struct OperatorAt {
  std::size_t position = std::string::npos;
  std::size_t length = 0;
};

// The first of ".NOT.", ".AND." and ".OR." at or after from.
OperatorAt NextOperator(const std::string& text, std::size_t from) {
  OperatorAt next;
  for (std::string_view word : {std::string_view(".NOT."), std::string_view(".AND."), std::string_view(".OR.")}) {
    const std::size_t at = text.find(word, from);
    // npos is the largest position, so a word that is not found never replaces one that is.
    if (at < next.position) next = OperatorAt{at, word.size()};
  }
  return next;
}

std::size_t OperandEnd(const std::string& text, std::size_t from) {
  const std::size_t next = NextOperator(text, from).position;
  return next == std::string::npos ? text.size() : next;
}

Truth PrimitiveValue(Installer& installer, std::string_view text);

// An operand of the flat reduction: a truth letter or a primitive test.
Truth OperandValue(Installer& installer, std::string_view operand) {
  operand = TrimWhiteSpace(operand);
  if (operand.empty()) return Fail(installer, kMalformedCondition);
  if (operand.size() == 1) {
    const char letter = installer.variables.UpperCase(operand[0]);
    if (letter == installer.variables.YesLetter()) return true;
    if (letter == installer.variables.NoLetter()) return false;
    // Any other single character is an error here, whereas PrimitiveValue called directly goes on
    // and finds no comparison in it.
    return Fail(installer, kMalformedCondition);
  }
  return PrimitiveValue(installer, operand);
}

// .NOT. first, then .AND., then .OR., each leftmost first, until one truth
// value is left. Every operand is evaluated: there is no short cut.
Truth ReduceFlat(Installer& installer, std::string text) {
  while (true) {
    if (const std::size_t at = text.find(".NOT."); at != std::string::npos) {
      const std::size_t end = OperandEnd(text, at + 5);
      Truth value = OperandValue(installer, std::string_view(text).substr(at + 5, end - at - 5));
      if (!value) return std::nullopt;
      // Operator and operand give way to one letter while the rest stays: "A=1 .AND. .NOT. B=2"
      // becomes "A=1 .AND. N" when B is 2.
      text.replace(at, end - at, Letter(installer, !*value));
      continue;
    }
    if (const std::size_t at = text.find(".AND."); at != std::string::npos) {
      std::size_t start = 0;
      // No .NOT. is left and this is the leftmost .AND., so only an .OR. can bound the left
      // operand. In "Y.OR.N.AND.Y" the .AND. is at 6, the search from 2 finds the .OR. at 1, and
      // the operand starts at 5, leaving "Y.OR.N". The test for 4 keeps at - 4 from wrapping
      // around.
      const std::size_t before = at >= 4 ? text.rfind(".OR.", at - 4) : std::string::npos;
      if (before != std::string::npos) start = before + 4;
      const std::size_t end = OperandEnd(text, at + 5);
      Truth left = OperandValue(installer, std::string_view(text).substr(start, at - start));
      if (!left) return std::nullopt;
      Truth right = OperandValue(installer, std::string_view(text).substr(at + 5, end - at - 5));
      if (!right) return std::nullopt;
      text.replace(start, end - start, Letter(installer, *left && *right));
      continue;
    }
    if (const std::size_t at = text.find(".OR."); at != std::string::npos) {
      const std::size_t end = OperandEnd(text, at + 4);
      // Only .OR. operators are left by now, so the left operand of the first one starts at the
      // beginning of the text.
      Truth left = OperandValue(installer, std::string_view(text).substr(0, at));
      if (!left) return std::nullopt;
      Truth right = OperandValue(installer, std::string_view(text).substr(at + 4, end - at - 4));
      if (!right) return std::nullopt;
      text.replace(0, end, Letter(installer, *left || *right));
      continue;
    }
    return OperandValue(installer, text);
  }
}

// The logical tests of a part replaced by their letters. Until the tests are
// connected, a part that names one reports that it is not available yet.
bool ReplaceLogicalTests(Installer& installer, std::string& text) {
  const LogicalTestsPort& port = installer.logicalTests;
  if (port.evaluateLogicalTests) return port.evaluateLogicalTests(text);
  const std::string_view name = FindLogicalTestName(text);
  if (name.empty()) return true;
  installer.reporter.ReportNotBuilt("The logical test " + std::string(name), installer.ReportLine());
  return false;
}

// The tests must be replaced before the reduction, since PrimitiveValue knows none of them and
// gives false for a text without a comparison.
Truth ReducePart(Installer& installer, std::string part) {
  if (!ReplaceLogicalTests(installer, part)) return std::nullopt;
  return ReduceFlat(installer, std::move(part));
}

bool BeginsWithKnownName(const Installer& installer, std::string_view side) {
  if (installer.logicalTests.beginsWithKnownName) return installer.logicalTests.beginsWithKnownName(side);
  for (std::string_view name : LogicalTestNames()) {
    if (StartsWithNoCase(side, name)) return true;
  }
  // This relies on the opcodes of the built-in values being consecutive. Keywords in that range
  // that are not in brackets are passed over.
  for (int opcode = op::kAdditionalSpaceRequired; opcode <= op::kWindowsDirectory; ++opcode) {
    const std::string_view keyword = KeywordText(opcode);
    if (!keyword.empty() && keyword.front() == '[' && keyword.back() == ']' && StartsWithNoCase(side, keyword)) return true;
  }
  return false;
}

bool NamesSomething(const Installer& installer, std::string_view side) {
  side = TrimWhiteSpace(side);
  if (side.empty()) return false;
  if (installer.variables.FindVariable(FirstWord(side)) != VariableKind::kNone) return true;
  return BeginsWithKnownName(installer, side);
}

// An empty text passes too. CompareNumbers then treats it like a zero, because "0" also becomes
// empty once its leading zeros are gone.
bool DigitsOnly(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Compares two digit texts by their values, whatever their length.
int CompareNumbers(std::string_view a, std::string_view b) {
  while (!a.empty() && a.front() == '0') a.remove_prefix(1);
  while (!b.empty() && b.front() == '0') b.remove_prefix(1);
  // Without leading zeros the longer number is the larger, and numbers of equal length sort like
  // texts. "007" against "12" is "7" against "12", so the first is smaller. Nothing is converted
  // to an integer, so nothing can overflow.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The comparison codes: "=" 1, "<=" 2, ">=" 3, "<" 4, ">" 5, "<>" 6; 0 for another.
int OperatorCode(std::string_view op) {
  if (op == "=") return 1;
  if (op == "<=") return 2;
  if (op == ">=") return 3;
  if (op == "<") return 4;
  if (op == ">") return 5;
  if (op == "<>") return 6;
  return 0;
}

// order is negative, zero or positive as the left side is below, equal to or above the right. Code
// 0, an unknown operator, holds for no order.
bool Holds(int code, int order) {
  switch (code) {
    case 1: return order == 0;
    case 2: return order <= 0;
    case 3: return order >= 0;
    case 4: return order < 0;
    case 5: return order > 0;
    case 6: return order != 0;
    default: return false;
  }
}

Truth CompareTexts(Installer& installer, std::string_view left, std::string_view right, int code) {
  if (code == 0) return Fail(installer, kUnknownOperator);
  // The lengths are checked before quotes are removed and white space is normalised, so these
  // count towards the 254 characters.
  if (left.size() > kComparedTextLimit || right.size() > kComparedTextLimit) return Fail(installer, kTextTooLong);
  const std::string_view rightAsGiven = right;
  if (!right.empty() && right.front() == '"') {
    const std::size_t quote = right.find('"', 1);
    // Keeps what stands between the quotes and drops what follows the closing one; without a
    // closing quote the whole rest is kept. Only the right side is treated this way.
    right = right.substr(1, quote == std::string_view::npos ? std::string_view::npos : quote - 1);
  }
  const std::string leftText = installer.variables.UpperCased(NormaliseWhiteSpace(left));
  std::string rightText = installer.variables.UpperCased(NormaliseWhiteSpace(right));
  // BLANKSTRING is how a condition names the empty text, in quotes or without.
  if (rightText == "BLANKSTRING") rightText.clear();
  // The right side is tested with its quotes, so quoting digits forces a comparison as text: 012
  // equals 12, but not "12".
  if (DigitsOnly(leftText) && DigitsOnly(rightAsGiven)) return Holds(code, CompareNumbers(leftText, rightAsGiven));
  const int order = leftText.compare(rightText);
  return Holds(code, order < 0 ? -1 : (order > 0 ? 1 : 0));
}

bool IsWhiteSpaceAt(std::string_view text, std::size_t at) { return at < text.size() && IsWhiteSpace(text[at]); }

// The word "contains" with white space on both sides, or npos.
std::size_t FindContains(std::string_view text) {
  constexpr std::string_view kWord = "contains";
  // A match inside a longer word is skipped and the search goes on one character later. The test
  // for at > 0 also keeps at - 1 from wrapping around.
  for (std::size_t at = FindNoCase(text, kWord); at != std::string_view::npos; at = FindNoCase(text, kWord, at + 1)) {
    if (at > 0 && IsWhiteSpaceAt(text, at - 1) && IsWhiteSpaceAt(text, at + kWord.size())) return at;
  }
  return std::string_view::npos;
}

// Works on a copy, so the condition's own text stays unexpanded. A failed expansion is not
// reported here; it only yields no value, and the caller abandons the test.
std::optional<std::string> ExpandedSide(Installer& installer, std::string_view side, ExpandMode mode) {
  std::string text(side);
  installer.values.line = installer.ReportLine();
  if (ExpandText(installer.values, text, mode) != ExpandStatus::kOk) return std::nullopt;
  return std::string(TrimWhiteSpace(text));
}

Truth PrimitiveValue(Installer& installer, std::string_view text) {
  text = TrimWhiteSpace(text);
  if (text.size() == 1) {
    const char letter = installer.variables.UpperCase(text[0]);
    if (letter == installer.variables.YesLetter()) return true;
    if (letter == installer.variables.NoLetter()) return false;
  }

  if (const std::size_t at = FindContains(text); at != std::string_view::npos) {
    std::optional<std::string> whole = ExpandedSide(installer, text.substr(0, at), ExpandMode::kPlain);
    if (!whole) return std::nullopt;
    std::optional<std::string> part = ExpandedSide(installer, text.substr(at + 8), ExpandMode::kPlain);
    if (!part) return std::nullopt;
    // Upper and lower case count as equal. A part that expands to nothing is found in every text,
    // so the test is then true.
    return installer.variables.UpperCased(*whole).find(installer.variables.UpperCased(*part)) != std::string::npos;
  }

  const std::size_t op = text.find_first_of("=<>");
  // A text with nothing to compare is false without an error. DriveClassOf is left out although it
  // has a "=", as its operand is a class word and not a value.
  if (op == std::string_view::npos || StartsWithNoCase(text, "DriveClassOf")) return false;
  // Looking one character ahead takes "<=", ">=" and "<>" whole. Pairs such as "=>" are taken
  // whole as well and get code 0.
  const std::size_t opLength = (op + 1 < text.size() && (text[op + 1] == '=' || text[op + 1] == '>')) ? 2 : 1;
  const int code = OperatorCode(text.substr(op, opLength));
  const std::string_view leftSide = text.substr(0, op);
  const std::string_view rightSide = text.substr(op + opLength);
  // One side must begin with a variable or a known name. The check uses the unexpanded text, since
  // after expansion a value could no longer be told from a literal.
  if (!NamesSomething(installer, leftSide) && !NamesSomething(installer, rightSide)) {
    return Fail(installer, kMalformedCondition);
  }
  std::optional<std::string> left = ExpandedSide(installer, leftSide, ExpandMode::kArithmetic);
  if (!left) return std::nullopt;
  std::optional<std::string> right = ExpandedSide(installer, rightSide, ExpandMode::kArithmetic);
  if (!right) return std::nullopt;
  // Two numbers are compared here directly, so the length limit of CompareTexts does not apply to
  // them.
  if (DigitsOnly(*left) && DigitsOnly(*right)) return Holds(code, CompareNumbers(*left, *right));
  return CompareTexts(installer, *left, *right, code);
}

}  // namespace

bool EvaluateCondition(Installer& installer, std::string_view condition) {
  // The operators are searched for in capitals, so the text is converted first; this also lets
  // ".and." work. Characters after the 500th are dropped without an error.
  std::string text = installer.variables.UpperCased(condition.substr(0, std::min(condition.size(), kConditionLimit)));
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(')) {
    const std::size_t close = text.find(')');
    if (close == std::string::npos || close < open) return Fail(installer, kMalformedCondition).value_or(false);
    // The last "(" before the first ")" opens an innermost pair. "(A=1 .OR. (B=2))" first becomes
    // "(A=1 .OR. Y)" when B is 2, then "Y". Each round removes one pair, so the loop ends.
    const std::size_t inner = text.rfind('(', close);
    Truth value = ReducePart(installer, text.substr(inner + 1, close - inner - 1));
    if (!value) return false;
    text.replace(inner, close - inner + 1, Letter(installer, *value));
  }
  return ReducePart(installer, std::move(text)).value_or(false);
}

bool EvaluatePrimitive(Installer& installer, std::string_view text) { return PrimitiveValue(installer, text).value_or(false); }

bool DriveClassMatches(Installer& installer, std::string_view text) {
  std::size_t at = 0;
  auto skip = [&] {
    while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  };
  skip();
  if (at >= text.size() || !IsAsciiLetter(text[at])) return Fail(installer, kMalformedCondition).value_or(false);
  const char letter = AsciiUpper(text[at++]);
  skip();
  if (at >= text.size() || text[at] != '=') return Fail(installer, kMalformedCondition).value_or(false);
  ++at;
  skip();
  const std::string wanted = AsciiUpperCopy(TrimWhiteSpace(text.substr(at)));
  // Stays 0 for FIXED and UNKNOWN, which are decided without it; the other values are the drive
  // type codes that the CMOS memory holds.
  int floppyCode = 0;
  if (wanted == "FLOPPY360") {
    floppyCode = 1;
  } else if (wanted == "FLOPPY120") {
    floppyCode = 2;
  } else if (wanted == "FLOPPY720") {
    floppyCode = 3;
  } else if (wanted == "FLOPPY144") {
    floppyCode = 4;
  } else if (wanted != "FIXED" && wanted != "UNKNOWN") {
    return Fail(installer, kMalformedCondition).value_or(false);
  }

  const DriveType type = installer.survey.drives.Row(letter).type;
  if (wanted == "FIXED") return type == DriveType::kFixedDrive;
  const bool unknownWanted = wanted == "UNKNOWN";
  if (unknownWanted && type == DriveType::kUnknown) return true;
  // Past this point the drive is floppy or removable, and only its size is open.
  if (type != DriveType::kFloppyOrRemovable) return false;
  if (letter == 'A' || letter == 'B') {
    // Machines of the 8086 and 80186 classes have no CMOS memory to ask.
    const ProcessorClass processor = installer.survey.profile.processor;
    const bool noCmos = processor == ProcessorClass::k8086 || processor == ProcessorClass::k80186;
    const std::uint8_t types = noCmos ? 0 : installer.machine.CmosFloppyTypes();
    // One byte describes both drives, A in the high four bits and B in the low four. With 42h, A
    // has code 4 and matches FLOPPY144, and B has code 2 and matches FLOPPY120. Without CMOS
    // memory both codes are 0, so only UNKNOWN matches.
    const int floppyType = letter == 'A' ? (types >> 4) & 0x0F : types & 0x0F;
    return unknownWanted ? floppyType == 0 : floppyType == floppyCode;
  }
  // The byte covers just A and B, so the size of a removable drive with a later letter counts as
  // unknown.
  return unknownWanted;
}

}  // namespace qm
