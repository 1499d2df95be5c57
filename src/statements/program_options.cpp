#include "statements/program_options.h"

#include "base/ascii_text.h"
#include "script/argument_forms.h"
#include "values/value_text.h"

namespace qm {
namespace {

// Marks the option a word is (each is recognised by its beginning, in any
// case); false when it is none.
bool TakeOption(std::string_view word, ProgramOptions& options, int& positions) {
  if (StartsWithNoCase(word, "quietly")) return options.quietly = true;
  if (StartsWithNoCase(word, "noprompt")) return options.noPrompt = true;
  if (StartsWithNoCase(word, "usesecond")) return options.useSecond = true;
  if (StartsWithNoCase(word, "swapout")) return options.swapOut = true;
  if (StartsWithNoCase(word, "NoFrame")) return true;
  if (StartsWithNoCase(word, "noreturn")) return options.noReturn = true;
  if (StartsWithNoCase(word, "@xy(")) {
    ++positions;
    return true;
  }
  if (!word.empty() && ColourPairLength(word) == word.size()) {
    // The last word read is the first in the text: that one counts.
    options.attributeWord = std::string(word);
    return true;
  }
  return false;
}

}  // namespace

ProgramOptions ParseProgramOptions(std::string_view argument) {
  ProgramOptions options;
  std::string_view rest = argument;
  while (!rest.empty() && IsBlankOrTab(rest.back())) rest.remove_suffix(1);
  int positions = 0;
  while (!rest.empty()) {
    std::size_t blank = rest.find_last_of(" \t");
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    if (!TakeOption(rest.substr(start), options, positions)) break;
    rest = rest.substr(0, start);
    while (!rest.empty() && IsBlankOrTab(rest.back())) rest.remove_suffix(1);
  }
  // Positions come in pairs (the corners of the child's window).
  if (positions % 2 != 0) options.errorCode = kLonePosition;
  options.command = ReduceBackslashes(WithoutQuotes(rest));
  return options;
}

}  // namespace qm
