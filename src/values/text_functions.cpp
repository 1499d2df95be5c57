/*
 * Turns the value text of an assignment into a text, a number written as text, or the lines of a
 * file list. EvaluateTextValue and EvaluateNumberValue look at the leading word and pass what
 * follows to the matching function; other values are tried as a text-file query or expanded.
 * Operands are split off the statement before they are expanded, so FROM, TO and IN are sought in
 * the statement itself and not in substituted values. Errors go to context.reporter, and since the
 * reporter may return, an empty optional or false carries the stop up to the caller.
 */
#include "values/text_functions.h"

#include <cstdio>

#include "base/ascii_text.h"
#include "machine/dos_attributes.h"
#include "machine/dos_files.h"
#include "values/full_path_to.h"
#include "values/text_expansion.h"
#include "values/value_text.h"
#include "values/variable_store.h"

namespace qm {
namespace {

constexpr std::uint8_t kListAttributes = kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem | kDosAttrArchive;

void Malformed(ValueContext& context) { context.reporter.ReportError(value_error::kMalformedFunction, context.line); }

// ExpandText works in place, so the caller's view is copied first and stays as it was.
std::optional<std::string> Expanded(ValueContext& context, std::string_view text) {
  std::string copy(text);
  if (ExpandText(context, copy) != ExpandStatus::kOk) return std::nullopt;
  return copy;
}

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// One operand of PositionOf: a quoted literal as it stands, or a word that is
// expanded. rest moves past it. nullopt after error 116.
std::optional<std::string> PositionOperand(ValueContext& context, std::string_view& rest) {
  rest = SkipWhiteSpace(rest);
  if (rest.empty()) {
    Malformed(context);
    return std::nullopt;
  }
  if (rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    // A close at 1 means two quotes with nothing between them; an empty literal is refused just
    // like one without an end.
    if (close == std::string_view::npos || close == 1) {
      Malformed(context);
      return std::nullopt;
    }
    std::string literal(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
    return literal;
  }
  // Only one word is taken, so an unquoted operand ends at the first white space of the statement,
  // while the value it expands to may hold blanks.
  const std::string_view word = FirstWord(rest);
  rest.remove_prefix(word.size());
  return Expanded(context, word);
}

// A position word of SubStringOf: expanded; "beginning", "end" or digits.
std::optional<int> SubStringPosition(ValueContext& context, std::string_view word) {
  const std::optional<std::string> text = Expanded(context, word);
  if (!text) return std::nullopt;
  const std::string_view value = TrimWhiteSpace(*text);
  if (EqualsNoCase(value, "beginning")) return 1;
  if (EqualsNoCase(value, "end")) return kSubStringMaximum;
  if (!AllDigits(value)) {
    Malformed(context);
    return std::nullopt;
  }
  // Long digit runs are simply large: no need to read them all.
  if (value.size() > 4) return kSubStringMaximum;
  int n = LeadingNumber(value);
  // Positions count from 1, so 0 is raised to 1. With this the result lies between 1 and
  // kSubStringMaximum, and SubStringOf can subtract 1 from it once the text is known not to be
  // empty.
  if (n == 0) n = 1;
  if (n > kSubStringMaximum) n = kSubStringMaximum;
  return n;
}

}  // namespace

std::optional<std::string> SubStringOf(ValueContext& context, std::string_view arguments) {
  std::string_view rest = SkipWhiteSpace(arguments);
  std::string text;
  // A quoted text ends at its second quote and keeps its case; unlike PositionOperand, this
  // accepts an empty literal.
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      Malformed(context);
      return std::nullopt;
    }
    text = std::string(rest.substr(1, close - 1));
    rest = SkipWhiteSpace(rest.substr(close + 1));
    if (!StartsWithWord(rest, "from")) {
      Malformed(context);
      return std::nullopt;
    }
  } else {
    // Without quotes the first "from" found ends the text, wherever it stands, and the
    // StartsWithWord test below then demands white space after it.
    const std::size_t from = FindNoCase(rest, "FROM");
    if (from == std::string_view::npos) {
      Malformed(context);
      return std::nullopt;
    }
    // Upper case is applied before the expansion, so it changes the characters written in the
    // statement but not the values ExpandText puts in later.
    text = context.store.UpperCased(TrimWhiteSpace(rest.substr(0, from)));
    rest = rest.substr(from);
    if (!StartsWithWord(rest, "from")) {
      Malformed(context);
      return std::nullopt;
    }
  }
  if (ExpandText(context, text) != ExpandStatus::kOk) return std::nullopt;

  // Skips the four letters of "from", which both branches above have checked to be at the front of
  // rest.
  rest = SkipWhiteSpace(rest.substr(4));
  const std::string_view startWord = FirstWord(rest);
  rest = SkipWhiteSpace(rest.substr(startWord.size()));
  if (startWord.empty() || !StartsWithWord(rest, "to")) {
    Malformed(context);
    return std::nullopt;
  }
  const std::string_view endWord = FirstWord(SkipWhiteSpace(rest.substr(2)));
  const std::optional<int> start = SubStringPosition(context, startWord);
  if (!start) return std::nullopt;
  const std::optional<int> end = SubStringPosition(context, endWord);
  if (!end) return std::nullopt;

  const std::size_t length = text.size();
  // Both ends are clamped to the text. "ABCDEF" from 2 to 4 gives first 2 and last 4, so substr(1,
  // 3) returns "BCD"; from 5 to end lowers 500 to 6 and returns "EF".
  const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(*start), length);
  const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(*end), length);
  // Positions are at least 1, so first is 0 only for an empty text, where first - 1 would wrap
  // around. An end before the start gives the empty text and no error.
  if (first == 0 || last < first) return std::string();
  return Cut(text.substr(first - 1, last - first + 1), kExpandedTextLimit);
}

std::optional<std::string> UpperCaseOf(ValueContext& context, std::string_view argument) {
  std::optional<std::string> text = Expanded(context, argument);
  if (!text) return std::nullopt;
  return context.store.UpperCased(*text);
}

// Both sides are upper-cased before the search, so case does not matter. The result counts from 1
// and 0 means not found: "ab" in "xABy" is found at index 1 and gives 2.
std::optional<std::int32_t> PositionOf(ValueContext& context, std::string_view arguments) {
  std::string_view rest = arguments;
  const std::optional<std::string> needle = PositionOperand(context, rest);
  if (!needle) return std::nullopt;
  rest = SkipWhiteSpace(rest);
  if (!StartsWithWord(rest, "in")) {
    Malformed(context);
    return std::nullopt;
  }
  rest.remove_prefix(2);
  const std::optional<std::string> haystack = PositionOperand(context, rest);
  if (!haystack) return std::nullopt;
  const std::string upperNeedle = context.store.UpperCased(*needle);
  const std::string upperHaystack = context.store.UpperCased(*haystack);
  // find would report an empty needle at index 0, which would count as a match at 1; an operand
  // that expanded to nothing gives 0 instead.
  if (upperNeedle.empty()) return 0;
  const std::size_t at = upperHaystack.find(upperNeedle);
  return at == std::string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

std::optional<std::int32_t> LengthOf(ValueContext& context, std::string_view argument) {
  argument = SkipWhiteSpace(argument);
  if (!argument.empty() && argument.front() == '"') {
    // A quoted argument is measured as written, without expansion, up to its last quote: for "abc"
    // that quote is at index 4, giving 3. A lone quote is its own last one and gives 0.
    const std::size_t last = argument.rfind('"');
    return static_cast<std::int32_t>(last == 0 ? 0 : last - 1);
  }
  const std::optional<std::string> text = Expanded(context, argument);
  if (!text) return std::nullopt;
  return static_cast<std::int32_t>(text->size());
}

std::optional<std::string> AddressOf(ValueContext& context, std::string_view name) {
  const std::string_view word = FirstWord(SkipWhiteSpace(name));
  const Variable* variable = context.store.Lookup(word);
  if (!variable || variable->kind != VariableKind::kString) {
    context.reporter.ReportTypeError(value_error::kUnknownVariable, word, context.line);
    return std::nullopt;
  }
  return VariableStore::AddressText(*variable);
}

// Tries the functions first, then the text-file query, then expansion. The query receives the
// value unexpanded, in a copy that becomes the result only when the query accepts it.
std::optional<std::string> EvaluateTextValue(ValueContext& context, std::string_view value) {
  value = SkipWhiteSpace(value);
  if (StartsWithWord(value, "SubStringOf")) return SubStringOf(context, value.substr(11));
  // The word has 11 letters; 12 also drops the white-space character that StartsWithWord has found
  // after it.
  if (StartsWithWord(value, "UpperCaseOf")) return UpperCaseOf(context, value.substr(12));
  if (StartsWithWord(value, "FullPathTo")) {
    std::optional<std::string> path = FullPathTo(context, value.substr(10));
    if (!path) return std::nullopt;
    return ReduceBackslashes(*path);
  }
  if (StartsWithNoCase(value, "AddressOf")) return AddressOf(context, value.substr(9));
  std::string query(value);
  if (context.runTextFileQuery && context.runTextFileQuery(query)) return query;
  std::optional<std::string> text = Expanded(context, value);
  if (!text) return std::nullopt;
  // The cut comes before the quotes are taken off, so enclosing quotes count towards the 254
  // characters.
  return std::string(WithoutEnclosingQuotes(Cut(std::move(*text), kValueTextLimit)));
}

std::optional<std::string> EvaluateNumberValue(ValueContext& context, std::string_view value) {
  value = SkipWhiteSpace(value);
  if (StartsWithWord(value, "PositionOf")) {
    const std::optional<std::int32_t> position = PositionOf(context, value.substr(10));
    if (!position) return std::nullopt;
    return std::to_string(*position);
  }
  if (StartsWithWord(value, "LengthOf")) {
    const std::optional<std::int32_t> length = LengthOf(context, value.substr(8));
    if (!length) return std::nullopt;
    return std::to_string(*length);
  }
  // This first expansion only decides whether the value can be a query. A result made of digits
  // and operators, or an empty one, skips the query, and the original value is then expanded again
  // in the proper mode.
  const std::optional<std::string> scratch = Expanded(context, value);
  if (!scratch) return std::nullopt;
  std::string query(value);
  if (IsArithmeticText(*scratch) || !context.runTextFileQuery || !context.runTextFileQuery(query)) {
    std::string text(value);
    // The operator is sought in the value as written, not in its expansion: "[Number1]+1" is
    // computed, while "[Number1]" holding -5 stays plain and gives "-5".
    const ExpandMode mode = HasArithmeticOperator(value) ? ExpandMode::kArithmetic : ExpandMode::kPlain;
    if (ExpandText(context, text, mode) != ExpandStatus::kOk) return std::nullopt;
    return Cut(NormaliseWhiteSpace(text), kValueTextLimit);
  }
  return query;
}

std::string FormatFileLine(const ListedFile& file) {
  // DOS packs the date as seven bits of years since 1980, four of month and five of day: 0x2A6F
  // holds 21, 3 and 15, which is 15 March 2001. The time has five bits of hour, six of minute and
  // five of two-second units: 0x6DAF is 13:45:30.
  const int year = 1980 + ((file.stamp.date >> 9) & 0x7F);
  const int month = (file.stamp.date >> 5) & 0x0F;
  const int day = file.stamp.date & 0x1F;
  const int hour = (file.stamp.time >> 11) & 0x1F;
  const int minute = (file.stamp.time >> 5) & 0x3F;
  const int second = (file.stamp.time & 0x1F) * 2;
  char line[128];
  // snprintf stops at the buffer's size, so a very long name shortens the line and cannot overrun
  // it. The cast to long matches the %ld of the format.
  std::snprintf(line, sizeof line, kFileLineFormat, file.name.c_str(), static_cast<long>(file.size), month, day, year,
                hour, minute, second);
  return line;
}

std::vector<ListedFile> ListMatchingFiles(DosFileSystem& files, std::string_view pattern) {
  std::vector<ListedFile> found;
  FindData data;
  // Any error ends the loop, "no more files" included, so a pattern that matches nothing gives an
  // empty list and no report.
  for (DosError error = files.FindFirst(pattern, kListAttributes, data); error == DosError::kNone;
       error = files.FindNext(data)) {
    if (!data.entry.name.empty() && data.entry.name.front() == '.') continue;
    found.push_back({data.entry.name, data.entry.size, data.entry.stamp});
  }
  return found;
}

// The slot must be one the store handed out, since it goes straight to ArrayAt. The list is built
// completely before the array is touched.
bool AssignTextArray(ValueContext& context, int slot, std::string_view value) {
  // With white space trimmed and reduced, the function name is at the very front and the pattern
  // starts at index 12, the length of "GetFileNames".
  const std::string normal = ReduceBackslashes(NormaliseWhiteSpace(value));
  std::vector<ListedFile> listed;
  if (StartsWithNoCase(normal, "GetFileNames")) {
    std::optional<std::string> pattern = Expanded(context, std::string_view(normal).substr(12));
    if (!pattern) return false;
    // Cleaned a second time because substituted values can bring in blanks and doubled
    // backslashes, such as a directory ending in "\" put before "\*.*".
    const std::string cleaned = ReduceBackslashes(NormaliseWhiteSpace(*pattern));
    if (context.files && !cleaned.empty()) listed = ListMatchingFiles(*context.files, cleaned);
  } else if (StartsWithNoCase(normal, "FileListFromLibrary")) {
    // No current library is not an error: listed stays empty, and the array is emptied with
    // success, as it is when the file services or the pattern are absent.
    if (context.libraryMembers) {
      if (std::optional<std::vector<ListedFile>> members = context.libraryMembers()) listed = std::move(*members);
    }
  } else {
    context.reporter.ReportError(value_error::kNotAListFunction, context.line);
    return false;
  }
  TextArray& array = context.store.ArrayAt(slot);
  // Reached only after the error returns above, so a failed assignment leaves the old elements in
  // place.
  array.elements.clear();
  for (const ListedFile& file : listed) array.elements.emplace_back(FormatFileLine(file));
  return true;
}

}  // namespace qm
