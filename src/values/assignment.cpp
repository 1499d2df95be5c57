/*
 * Stores values into user variables and TextArray elements. A statement is split into target,
 * optional index and value while it is still unexpanded; arrays are looked up before scalars, and
 * each branch then expands or evaluates the parts it needs. The direct setter skips that
 * evaluation and takes its text literally. Errors go through the reporter, and a failed status
 * tells the caller that the reporter came back.
 */
#include "values/assignment.h"

#include <optional>
#include <string>

#include "base/ascii_text.h"
#include "values/full_path.h"
#include "values/text_expansion.h"
#include "values/text_functions.h"
#include "values/value_text.h"
#include "values/variable_store.h"

namespace qm {
namespace {

AssignStatus Fail(ValueContext& context, int code) {
  context.reporter.ReportError(code, context.line);
  return AssignStatus::kFailed;
}

// Sets a YesOrNo from the first character of a text; false when it is
// neither letter.
bool SetFlag(const VariableStore& store, Variable& variable, std::string_view text) {
  if (text.empty()) return false;
  // Just the text is raised to upper case; the store's letters are compared as they are.
  const char first = store.UpperCase(text.front());
  if (first == store.YesLetter()) {
    variable.flag = 1;
    return true;
  }
  if (first == store.NoLetter()) {
    variable.flag = 0;
    return true;
  }
  return false;
}

AssignStatus AssignElement(ValueContext& context, int slot, std::string_view indexText, std::string_view value) {
  // The index may itself hold variables, so it is expanded before it is checked.
  std::string index(indexText);
  if (ExpandText(context, index) != ExpandStatus::kOk) return AssignStatus::kFailed;
  const std::string_view digits = TrimWhiteSpace(index);
  // Nine digits fit a 32-bit number, so the conversion cannot overflow ahead of the range test.
  if (!AllDigits(digits) || digits.size() > 9) return Fail(context, value_error::kBadNumberedVariable);
  const std::int32_t n = LeadingNumber(digits);
  if (n <= 0 || static_cast<std::size_t>(n) > kTextArrayIndexLimit) {
    return Fail(context, value_error::kBadNumberedVariable);
  }
  // White space and backslashes are treated in the stored text, before the expansion adds its own;
  // enclosing quotes come off after it, so a pair brought in by the expansion goes too.
  std::string text = ReduceBackslashes(NormaliseWhiteSpace(value));
  if (ExpandText(context, text) != ExpandStatus::kOk) return AssignStatus::kFailed;
  TextArray& array = context.store.ArrayAt(slot);
  // Indexes count from 1: assigning element 3 of a one-element array grows it to three, leaves the
  // second empty and stores at position 2.
  if (array.elements.size() < static_cast<std::size_t>(n)) array.elements.resize(static_cast<std::size_t>(n));
  array.elements[static_cast<std::size_t>(n) - 1] = std::string(WithoutEnclosingQuotes(text));
  return AssignStatus::kDone;
}

AssignStatus AssignScalar(ValueContext& context, Variable& variable, std::string_view value) {
  VariableStore& store = context.store;
  // The variable table may change during the evaluation, so the variable is found again by this
  // copy of its name. If it has gone, the value is dropped and the statement still counts as done.
  const std::string name = variable.name;
  if (variable.kind == VariableKind::kNumber) {
    const std::optional<std::string> text = EvaluateNumberValue(context, value);
    if (!text) return AssignStatus::kFailed;
    if (Variable* target = store.Lookup(name)) target->number = LeadingNumber(*text);
    return AssignStatus::kDone;
  }
  std::optional<std::string> text = EvaluateTextValue(context, value);
  if (!text) return AssignStatus::kFailed;
  Variable* target = store.Lookup(name);
  if (!target) return AssignStatus::kDone;
  switch (target->kind) {
    case VariableKind::kDirectory:
      // The text is stored before the check, so a refused directory stays in the variable.
      target->text = ReduceBackslashes(*text);
      if (store.DirectoryAssignmentChecking() && !PassesDirectoryCheck(target->text)) {
        return Fail(context, value_error::kBadDirectory);
      }
      return AssignStatus::kDone;
    case VariableKind::kString:
      target->text = std::move(*text);
      return AssignStatus::kDone;
    case VariableKind::kYesOrNo:
      if (!SetFlag(store, *target, *text)) return Fail(context, value_error::kNotYesOrNo);
      return AssignStatus::kDone;
    default:
      return AssignStatus::kDone;
  }
}

}  // namespace

AssignStatus AssignStatement(ValueContext& context, std::string_view statementText) {
  std::string_view text = statementText;
  // After a leading "=", the assignment begins behind the first colon: "=12: [N] := 5" leaves "[N]
  // := 5". Without a colon nothing is left and the statement is malformed.
  if (!text.empty() && text.front() == '=') {
    const std::size_t colon = text.find(':');
    text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  }
  text = SkipWhiteSpace(text);
  if (text.empty()) return Fail(context, value_error::kMalformedAssignment);

  // A "[" in the first position belongs to the name and a later one opens the index: "[List][3] :=
  // x" gives the name "[List]" and the index "3".
  std::size_t nameEnd = 0;
  // The name also ends at ":=", so that "[N]:=1" needs no blanks.
  while (nameEnd < text.size() && !IsWhiteSpace(text[nameEnd]) && !(nameEnd > 0 && text[nameEnd] == '[') &&
         text.substr(nameEnd, 2) != ":=") {
    ++nameEnd;
  }
  const std::string_view name = text.substr(0, nameEnd);
  std::string_view indexText;
  std::size_t afterTarget = nameEnd;
  if (nameEnd < text.size() && text[nameEnd] == '[') {
    const std::size_t close = MatchingBracket(text, nameEnd);
    if (close == std::string_view::npos) return Fail(context, value_error::kMalformedAssignment);
    indexText = text.substr(nameEnd + 1, close - nameEnd - 1);
    afterTarget = close + 1;
  }
  // Searched for behind the index, so a ":=" inside its brackets is not taken for the operator.
  const std::size_t assign = text.find(":=", afterTarget);
  if (assign == std::string_view::npos) return Fail(context, value_error::kMalformedAssignment);
  const std::string_view value = SkipWhiteSpace(text.substr(assign + 2));
  if (value.empty()) return Fail(context, value_error::kMalformedAssignment);

  VariableStore& store = context.store;
  const int slot = store.FindTextArray(name);
  if (slot >= 0) {
    // Without an index the whole array is meant, and that can be filled only by one of these two
    // list functions.
    if (afterTarget == nameEnd) {
      if (!StartsWithNoCase(value, "GetFileNames") && !StartsWithNoCase(value, "FileListFromLibrary")) {
        return Fail(context, value_error::kNotAListFunction);
      }
      return AssignTextArray(context, slot, value) ? AssignStatus::kDone : AssignStatus::kFailed;
    }
    return AssignElement(context, slot, indexText, value);
  }

  Variable* variable = store.Lookup(name);
  if (!variable) return Fail(context, value_error::kUnknownVariable);
  return AssignScalar(context, *variable, value);
}

AssignStatus SetVariableFromText(ValueContext& context, std::string_view name, std::string_view value) {
  VariableStore& store = context.store;
  Variable* variable = store.Lookup(name);
  if (!variable) return Fail(context, value_error::kUnknownVariable);
  switch (variable->kind) {
    case VariableKind::kNumber: {
      // Leading white space is allowed; after the optional sign every remaining character must be
      // a digit, so "12 " is refused.
      std::string_view digits = SkipWhiteSpace(value);
      const bool negative = !digits.empty() && digits.front() == '-';
      if (negative) digits.remove_prefix(1);
      for (char c : digits) {
        if (!IsDigit(c)) return Fail(context, value_error::kNotANumber);
      }
      const std::int32_t n = LeadingNumber(digits);
      // Negated as unsigned, where wrapping is defined, so signed overflow cannot occur.
      variable->number = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(n)) : n;
      return AssignStatus::kDone;
    }
    case VariableKind::kDirectory:
      // Unlike in AssignScalar, the backslashes are not reduced.
      variable->text = std::string(value);
      if (store.DirectoryAssignmentChecking() && !PassesDirectoryCheck(variable->text)) {
        return Fail(context, value_error::kBadDirectory);
      }
      return AssignStatus::kDone;
    case VariableKind::kString:
      variable->text = std::string(value);
      return AssignStatus::kDone;
    case VariableKind::kYesOrNo:
      if (!SetFlag(store, *variable, value)) return Fail(context, value_error::kNotYesOrNo);
      return AssignStatus::kDone;
    default:
      return Fail(context, value_error::kUnknownVariable);
  }
}

}  // namespace qm
