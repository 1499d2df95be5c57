/*
 * Reads DefineVariables blocks and fills the variable store from their lines. The end of the block
 * is found, the store's level is started, and each line is checked, added and given its value.
 * Definition errors are counted by the reporter while the pass goes on, so one run can report
 * several; a count other than zero then ends the run. The compile entry handles a block at the top
 * of the script at level 0; the run entry handles one met during execution and steps over it if
 * its level is already defined.
 */
#include "values/define_variables.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "base/ascii_text.h"
#include "script/keyword_table.h"
#include "values/full_path.h"
#include "values/text_expansion.h"
#include "values/value_text.h"
#include "values/variable_store.h"

namespace qm {
namespace {

constexpr std::string_view kBlockKeyword = "DefineVariables";
constexpr std::string_view kEndKeyword = "EndDefineVariables";

// Names a declaration may not begin with; each is compared over its own length.
constexpr std::array<std::string_view, 14> kReservedNames = {
    "[Dir",
    "[Number",
    "[String",
    "[YesOrNo",
    "[AdditionalSpaceRequired]",
    "[BootDrive]",
    "[CommandLine",
    "[InstallationDirectory]",
    "[QUILLMARExitCode]",
    "[InstallFromDirectory]",
    "[InstallFromDrive]",
    "[Point",
    "[WindowsDirectory]",
    ":=",
};

struct DeclarationKeyword {
  std::string_view word;
  VariableKind kind;
};

// The order of the tests keeps "TextArray" from being taken for "Text".
constexpr std::array<DeclarationKeyword, 5> kDeclarationKeywords = {{
    {"Number", VariableKind::kNumber},
    {"TextArray", VariableKind::kTextArray},
    {"Text", VariableKind::kString},
    {"Directory", VariableKind::kDirectory},
    {"Logical", VariableKind::kYesOrNo},
}};

// NoExpansion turns expand off for this block alone; level is where its variables are added.
struct BlockOptions {
  bool expand = true;
  int level = 0;
};

// Records number their lines from 0, reports from 1.
int LineOf(const ScriptLine& record) { return record.line + 1; }

// The reserved word a name begins with, if any.
std::optional<std::string_view> ReservedPrefix(std::string_view name) {
  // A prefix match: "[Number" refuses "[NumberOfDisks]" too, while an entry with its closing
  // bracket, such as "[BootDrive]", does not match "[BootDriveName]".
  for (std::string_view word : kReservedNames) {
    if (StartsWithNoCase(name, word)) return word;
  }
  for (const KeywordEntry& entry : KeywordTable()) {
    // An empty keyword would match the beginning of every name.
    if (!entry.keyword.empty() && StartsWithNoCase(name, entry.keyword)) return entry.keyword;
  }
  return std::nullopt;
}

// The name check of a declaration; false (after the report) when it fails.
bool NameIsAcceptable(ValueContext& context, std::string_view name, int line) {
  ValueReporter& reporter = context.reporter;
  // An empty name is refused even with the syntax check off, and the tests further down rely on
  // there being a first and a last character.
  if (name.empty()) {
    reporter.ReportDefinitionError(value_error::kNameWithoutBracket, "*", line);
    return false;
  }
  if (!context.store.SyntaxCheck()) return true;
  if (name.front() != '[') {
    reporter.ReportDefinitionError(value_error::kNameWithoutBracket, name, line);
    return false;
  }
  if (name.back() != ']') {
    reporter.ReportDefinitionError(value_error::kNameWithoutClosingBracket, name, line);
    return false;
  }
  // Refuses "[1st]" and also "[]", where the character after the opening bracket is the closing
  // one.
  if (name.size() < 2 || !IsAsciiLetter(name[1])) {
    reporter.ReportDefinitionError(value_error::kReservedName, name, line);
    return false;
  }
  if (const std::optional<std::string_view> reserved = ReservedPrefix(name)) {
    // The report names the reserved word that was found, not the declared name.
    reporter.ReportDefinitionError(value_error::kReservedName, *reserved, line);
    return false;
  }
  return true;
}

// Expands a declaration's value unless the block says NoExpansion; false when
// the expansion reported an error and the reporter returned.
bool ExpandValue(ValueContext& context, const BlockOptions& options, std::string& value) {
  return !options.expand || ExpandText(context, value) == ExpandStatus::kOk;
}

// Parses a Number declaration's value: every character but a leading "-" must
// be a digit, each other one being error 84.
std::int32_t DeclaredNumber(ValueContext& context, std::string_view text, int line) {
  const std::string normal = NormaliseWhiteSpace(text);
  std::string_view digits = normal;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  // Each bad character makes its own report, so "1x2y" counts twice. A value is returned all the
  // same, since the count ends the run after the pass.
  for (char c : digits) {
    if (!IsDigit(c)) context.reporter.ReportDefinitionError(value_error::kNotANumber, normal, line);
  }
  std::int32_t value = LeadingNumber(digits);
  return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
}

// One line of the block; false when a report ended the statement.
bool DefineLine(ValueContext& context, const BlockOptions& options, std::string_view text, int line) {
  // Counted errors return true so that the next line is still read; false comes only from a failed
  // expansion.
  const DeclarationKeyword* keyword = nullptr;
  for (const DeclarationKeyword& candidate : kDeclarationKeywords) {
    if (StartsWithNoCase(text, candidate.word)) {
      keyword = &candidate;
      break;
    }
  }
  if (!keyword) {
    context.reporter.ReportDefinitionError(value_error::kUnknownDeclaration, "*", line);
    return true;
  }
  const std::string_view rest = SkipWhiteSpace(text.substr(keyword->word.size()));
  const std::string_view name = FirstWord(rest);
  const std::string_view after = SkipWhiteSpace(rest.substr(name.size()));

  if (!NameIsAcceptable(context, name, line)) return true;
  VariableStore& store = context.store;
  if (store.FindVariable(name) != VariableKind::kNone) {
    context.reporter.ReportDefinitionError(value_error::kDuplicateName, name, line);
    return true;
  }

  // Text after an array's name is not read.
  if (keyword->kind == VariableKind::kTextArray) {
    // More arrays than slots: the declaration is refused like a full list.
    if (!store.AddTextArray(options.level, NormaliseWhiteSpace(name))) {
      context.reporter.ReportDefinitionError(value_error::kBadNumberedVariable, name, line);
    }
    return true;
  }

  // Added before its value is read, so a value that fails still leaves the name declared.
  Variable& variable = store.AddVariable(options.level, keyword->kind, std::string(name));
  const std::string variableName = variable.name;  // the table may grow while the value is expanded
  // A name alone is enough, and the variable keeps what AddVariable gave it; any text after the
  // name must contain ":=".
  if (after.empty()) return true;
  const std::size_t assign = after.find(":=");
  if (assign == std::string_view::npos) {
    context.reporter.ReportDefinitionError(value_error::kUndefinedValue, name, line);
    return true;
  }
  const std::string_view valueText = SkipWhiteSpace(after.substr(assign + 2));

  // Holds a copy, because the expansion works in place and the script's own text must stay as it
  // is.
  std::string value;
  switch (keyword->kind) {
    case VariableKind::kNumber: {
      value = std::string(valueText);
      if (!ExpandValue(context, options, value)) return false;
      const std::int32_t number = DeclaredNumber(context, value, line);
      if (Variable* v = store.Lookup(variableName)) v->number = number;
      return true;
    }
    case VariableKind::kString:
    case VariableKind::kDirectory: {
      // Enclosing quotes come off before the expansion here, unlike in an assignment to an array
      // element, so quotes that the expansion brings in stay.
      value = std::string(WithoutEnclosingQuotes(valueText));
      if (!ExpandValue(context, options, value)) return false;
      Variable* v = store.Lookup(variableName);
      if (!v) return true;
      // Stored before the check, so a refused directory is kept in the variable while the error is
      // counted.
      v->text = value;
      if (keyword->kind == VariableKind::kDirectory && store.DirectoryAssignmentChecking() &&
          !PassesDirectoryCheck(value)) {
        context.reporter.ReportDefinitionError(value_error::kBadDirectory, variableName, line);
      }
      return true;
    }
    case VariableKind::kYesOrNo: {
      value = std::string(valueText);
      if (!ExpandValue(context, options, value)) return false;
      value = NormaliseWhiteSpace(value);
      // The null stands for an empty value; the tests below exclude it by name, so it is reported
      // as neither letter.
      const char first = value.empty() ? '\0' : store.UpperCase(value.front());
      Variable* v = store.Lookup(variableName);
      if (!v) return true;
      if (!value.empty() && first == store.YesLetter()) {
        v->flag = 1;
      } else if (!value.empty() && first == store.NoLetter()) {
        v->flag = 0;
      } else {
        context.reporter.ReportDefinitionError(value_error::kNotYesOrNo, variableName, line);
      }
      return true;
    }
    default:
      return true;
  }
}

std::optional<std::size_t> FindBlockEnd(const StatementList& list, std::size_t start) {
  // Records without text are passed over. The first end keyword after the opener closes the block,
  // so blocks do not nest.
  for (std::size_t i = start + 1; i < list.size(); ++i) {
    if (list[i].text && StartsWithNoCase(*list[i].text, kEndKeyword)) return i;
  }
  return std::nullopt;
}

// Ends the definition pass: a non-zero error count ends the run.
bool PassSucceeded(ValueContext& context) {
  // The result is also false when EndAfterDefinitionErrors returns, so callers must stop on it.
  const int count = context.reporter.DefinitionErrorCount();
  if (count == 0) return true;
  char summary[96];
  std::snprintf(summary, sizeof summary, kDefinitionErrorSummaryFormat, count);
  context.reporter.EndAfterDefinitionErrors(summary);
  return false;
}

DefineResult ProcessBlock(ValueContext& context, const StatementList& list, std::size_t index, int level) {
  const ScriptLine& opener = list[index];
  // Looked for first, so a block without an end changes nothing in the store.
  const std::optional<std::size_t> end = FindBlockEnd(list, index);
  if (!end) {
    context.reporter.ReportCompileError(value_error::kBlockWithoutEnd, kEndKeyword, LineOf(opener));
    return {DefineStatus::kEnded, list.size()};
  }

  BlockOptions options;
  options.level = level;
  // Just the word straight after the keyword is tested, so a block takes one option. NoSyntaxCheck
  // is kept in the store and nothing here sets it back, whereas expand ends with the block.
  const std::string_view firstWord = SkipWhiteSpace(std::string_view(*opener.text).substr(kBlockKeyword.size()));
  if (StartsWithNoCase(firstWord, "NoSyntaxCheck")) context.store.SetSyntaxCheck(false);
  if (StartsWithNoCase(firstWord, "NoExpansion")) options.expand = false;

  VariableStore& store = context.store;
  // The level is marked as defined before its lines are read; RunDefineVariables later tests this
  // mark.
  store.StartLevel(level);
  store.SetLastDefinedLevel(level);

  // context.line follows the declarations, so that what is reported through the context during an
  // expansion can name the right line. It is put back on both ways out of the loop.
  const int savedLine = context.line;
  for (std::size_t i = index + 1; i < *end; ++i) {
    if (!list[i].text) continue;
    context.line = LineOf(list[i]);
    // A failed expansion ends the block at once, without the error summary.
    if (!DefineLine(context, options, *list[i].text, context.line)) {
      context.line = savedLine;
      return {DefineStatus::kEnded, *end + 1};
    }
  }
  context.line = savedLine;
  if (!PassSucceeded(context)) return {DefineStatus::kEnded, *end + 1};
  return {DefineStatus::kDone, *end + 1};
}

bool CheckName(ValueContext& context, std::string_view name, int line, int code) {
  if (!context.store.SyntaxCheck()) return true;
  // Just the first word of the name is compared and reported.
  const std::string_view word = FirstWord(SkipWhiteSpace(name));
  if (!context.store.NameClashes(word)) return true;
  context.reporter.ReportCompileError(code, word, line);
  return false;
}

}  // namespace

DefineResult CompileDefineVariables(ValueContext& context, const StatementList& list) {
  // The block counts here only when it is the first record that has text.
  std::size_t first = 0;
  while (first < list.size() && !list[first].text) ++first;
  const int savedLevel = context.store.CallLevel();
  // Level 0 applies while the block is processed, whatever the call level was; the old level is
  // put back before returning.
  context.store.SetCallLevel(0);
  DefineResult result;
  if (first < list.size() && StartsWithNoCase(*list[first].text, kBlockKeyword)) {
    result = ProcessBlock(context, list, first, 0);
  } else {
    // Without a block, level 0 still counts as defined, so RunDefineVariables steps over one met
    // later at that level. The error count is tested all the same, and the index returned is 0,
    // the start of the list.
    context.store.StartLevel(0);
    context.store.SetLastDefinedLevel(0);
    result = {PassSucceeded(context) ? DefineStatus::kDone : DefineStatus::kEnded, 0};
  }
  context.store.SetCallLevel(savedLevel);
  return result;
}

DefineResult RunDefineVariables(ValueContext& context, const StatementList& list, std::size_t index) {
  const int level = context.store.CallLevel();
  // When level 1 was the last one defined, another block met there is skipped, while one met at
  // level 2 is processed. A missing end is reported even for a block that would be skipped.
  if (context.store.LastDefinedLevel() == level) {
    const std::optional<std::size_t> end = FindBlockEnd(list, index);
    if (!end) {
      context.reporter.ReportCompileError(value_error::kBlockWithoutEnd, kEndKeyword, LineOf(list[index]));
      return {DefineStatus::kEnded, list.size()};
    }
    return {DefineStatus::kDone, *end + 1};
  }
  return ProcessBlock(context, list, index, level);
}

// A clash gives false after the report; with the syntax check off each name passes. The procedure
// check below differs just in its error code.
bool CheckLabelName(ValueContext& context, std::string_view name, int line) {
  return CheckName(context, name, line, value_error::kLabelClash);
}

bool CheckProcedureName(ValueContext& context, std::string_view name, int line) {
  return CheckName(context, name, line, value_error::kProcedureClash);
}

}  // namespace qm
