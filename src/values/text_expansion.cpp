/*
 * Expands variables and system values inside a text. ExpandText cuts the text at its bars and
 * hands segments to ExpandSegment, which replaces user variables, then bracketed system names,
 * then system words, and may finish with arithmetic; each pass works on the output of the one
 * before. Every pass that inserts a value goes through Replace, which keeps the length limit. A
 * failure ends the passes at once, and ExpandSegment may by then have changed its text.
 */
#include "values/text_expansion.h"

#include "base/ascii_text.h"
#include "values/value_text.h"

namespace qm {
namespace {

// Replaces text[start, start + length) by value unless the text would exceed
// the limit, which is error 199.
bool Replace(ValueContext& context, std::string& text, std::size_t start, std::size_t length, std::string_view value) {
  // The size after replacing is what counts: 8 characters put in place of 5 in a text of 100 give
  // 103. length must not exceed the text's size, or the unsigned subtraction wraps.
  if (text.size() - length + value.size() > kExpandedTextLimit) {
    context.reporter.ReportError(value_error::kTextTooLong, context.line);
    return false;
  }
  text.replace(start, length, value);
  return true;
}

// The element that replaces "[Name][n]": nullopt after a reported error.
// end receives the position just after the index.
std::optional<std::string> ArrayReference(ValueContext& context, std::string_view text, std::size_t nameEnd, int slot,
                                          std::size_t& end) {
  const std::size_t open = nameEnd;
  const std::size_t close =
      (open < text.size() && text[open] == '[') ? MatchingBracket(text, open) : std::string_view::npos;
  std::string index;
  if (close != std::string_view::npos) {
    index = std::string(text.substr(open + 1, close - open - 1));
    // The index is expanded before it is tested, so it may be a variable that holds a number. This
    // recurses, since ExpandSegment can come back here for an array inside the index.
    if (ExpandSegment(context, index) != ExpandStatus::kOk) return std::nullopt;
    index = std::string(TrimWhiteSpace(index));
  }
  // Without a closed index, the string is still empty and close is npos, so this test has to
  // refuse it before end is computed from close. Index 0 is refused too, as elements count from 1.
  if (!AllDigits(index) || LeadingNumber(index) <= 0) {
    context.reporter.ReportError(value_error::kBadNumberedVariable, context.line);
    return std::nullopt;
  }
  end = close + 1;
  return TextArrayElementText(context.store.ArrayAt(slot), static_cast<std::size_t>(LeadingNumber(index)));
}

bool ExpandUserVariables(ValueContext& context, std::string& text) {
  int substitutions = 0;
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find('[', from);
    if (open == std::string::npos) return true;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string::npos) return true;
    // A view into text, valid only until Replace changes the string.
    const std::string_view word = std::string_view(text).substr(open, close - open + 1);
    const VariableKind kind = context.store.FindVariable(word);
    std::optional<std::string> value;
    std::size_t end = close + 1;
    if (kind == VariableKind::kTextArray) {
      value = ArrayReference(context, text, close + 1, context.store.FindTextArray(word), end);
      if (!value) return false;
    } else if (kind != VariableKind::kNone) {
      value = context.store.GetVariableText(word);
    }
    if (!value) {
      // Steps past the bracket, not past the word, so an inner name is still tried: "[x[Name]]" is
      // looked up first as "[x[Name]" and then as "[Name]".
      from = open + 1;
      continue;
    }
    // Inserted text is scanned again, so a variable whose value contains its own name would loop
    // without this limit.
    if (++substitutions > kSubstitutionLimit) {
      context.reporter.ReportError(value_error::kTextTooLong, context.line);
      return false;
    }
    if (!Replace(context, text, open, end - open, *value)) return false;
    from = open;  // the inserted value is expanded as well
  }
}

bool ExpandBracketedNames(ValueContext& context, std::string& text) {
  if (!context.systemValues) return true;
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find('[', from);
    if (open == std::string::npos) return true;
    SystemValueMatch match = context.systemValues->BracketedName(text, open);
    if (match.status == SystemValueStatus::kFailed) return false;
    // Compares length with what is left after start, because start + length could overflow. A
    // match outside the text counts as no match.
    if (match.status == SystemValueStatus::kNone || match.start > text.size() ||
        match.length > text.size() - match.start) {
      from = open + 1;
      continue;
    }
    if (!Replace(context, text, match.start, match.length, match.value)) return false;
    // Goes on behind the inserted value, which this pass does not scan again: a 10-character value
    // put in at 4 resumes the search at 14.
    from = match.start + match.value.size();
  }
}

bool ExpandSystemWords(ValueContext& context, std::string& text) {
  if (!context.systemValues) return true;
  for (int substitutions = 0;; ++substitutions) {
    SystemValueMatch match = context.systemValues->FindSystemWord(text);
    if (match.status == SystemValueStatus::kFailed) return false;
    if (match.status == SystemValueStatus::kNone || match.start > text.size() ||
        match.length > text.size() - match.start) {
      return true;
    }
    // Each search starts again from the front and sees inserted values, so a value that yields a
    // system word again could repeat forever without this count.
    if (substitutions >= kSubstitutionLimit) {
      context.reporter.ReportError(value_error::kTextTooLong, context.line);
      return false;
    }
    if (!Replace(context, text, match.start, match.length, match.value)) return false;
  }
}

}  // namespace

// With 3 elements, index 1 to 3 gives the stored text, 4 an empty string, and 0 or 5 a single
// space.
std::string TextArrayElementText(const TextArray& array, std::size_t index) {
  const std::size_t length = array.Length();
  if (index >= 1 && index <= length) return *array.elements[index - 1];
  if (index == length + 1) return {};
  return " ";
}

// Text that does not start with a known array comes back unchanged. Whatever follows the index is
// appended unexpanded; nullopt means that the index was refused or could not be expanded.
std::optional<std::string> GetTextArrayElement(ValueContext& context, std::string_view text) {
  const std::size_t close = text.find(']');
  if (text.empty() || text.front() != '[' || close == std::string_view::npos) return std::string(text);
  const int slot = context.store.FindTextArray(text.substr(0, close + 1));
  if (slot < 0) return std::string(text);
  std::size_t end = 0;
  std::optional<std::string> element = ArrayReference(context, text, close + 1, slot, end);
  if (!element) return std::nullopt;
  return *element + std::string(text.substr(end));
}

ExpandStatus ExpandSegment(ValueContext& context, std::string& text, ExpandMode mode) {
  // Compared with the whole segment before any expansion, so the word within a longer text, or
  // coming out of a variable, is not cleared here.
  if (EqualsNoCase(text, "BlankString")) {
    text.clear();
    return ExpandStatus::kOk;
  }
  if (!ExpandUserVariables(context, text)) return ExpandStatus::kFailed;
  if (!ExpandBracketedNames(context, text)) return ExpandStatus::kFailed;
  if (!ExpandSystemWords(context, text)) return ExpandStatus::kFailed;
  // Comes last so that variables have already been replaced by their numbers. Text that fails
  // either test stays as it is.
  if (mode == ExpandMode::kArithmetic && HasArithmeticOperator(text) && IsArithmeticText(text) &&
      context.evaluateArithmetic) {
    if (!context.evaluateArithmetic(text)) return ExpandStatus::kFailed;
  }
  return ExpandStatus::kOk;
}

ExpandStatus ExpandText(ValueContext& context, std::string& text, ExpandMode mode) {
  std::string result;
  std::size_t start = 0;
  bool literal = false;  // with the override on, every second segment stays as written
  bool first = true;
  while (true) {
    const std::size_t bar = text.find('|', start);
    std::string segment = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!literal && ExpandSegment(context, segment, mode) != ExpandStatus::kOk) return ExpandStatus::kFailed;
    // With the override off, "a|b|c" has all three segments expanded and keeps its bars. With it
    // on, the bars are dropped and act as switches: a and c are expanded, b is copied.
    if (!first && !context.store.ExpansionOverride()) result.push_back('|');
    result += segment;
    if (bar == std::string::npos) break;
    start = bar + 1;
    first = false;
    if (context.store.ExpansionOverride()) literal = !literal;
  }
  // Each segment keeps to the limit; together they must too, unless the
  // text was that long before.
  if (result.size() > kExpandedTextLimit && result.size() > text.size()) {
    context.reporter.ReportError(value_error::kTextTooLong, context.line);
    return ExpandStatus::kFailed;
  }
  // Assigned only here, so a failure further up leaves the caller's text untouched.
  text = std::move(result);
  return ExpandStatus::kOk;
}

}  // namespace qm
