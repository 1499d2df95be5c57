/*
 * Keeps the script's variables in one table per call level and kind, with the text arrays in a
 * separate row of slots. ScanLine collects the numbered variables while lines are read, and
 * StartLevel(0) then creates them, followed by the declared ones through AddVariable. Lookups walk
 * from level 0 up to the current call level, so SetCallLevel decides which names are visible.
 * Tables are vectors, so a pointer or reference to a variable holds only until its table grows or
 * its level is started again.
 */
#include "values/variable_store.h"

#include <cstdio>

#include "base/ascii_text.h"
#include "values/value_services.h"
#include "values/value_text.h"

namespace qm {
namespace {

struct NumberedPrefix {
  std::string_view upper;  // as searched in the upper-cased line
  std::string_view name;   // as the variable is named
  VariableKind kind;
};

// The scan order of the numbered-variable prefixes.
constexpr std::array<NumberedPrefix, 4> kNumberedPrefixes = {{
    {"[DIR", "[Dir", VariableKind::kDirectory},
    {"[NUMBER", "[Number", VariableKind::kNumber},
    {"[STRING", "[String", VariableKind::kString},
    {"[YESORNO", "[YesOrNo", VariableKind::kYesOrNo},
}};

// The number after a prefix: one digit and "]", or two digits and "]" not
// above the limit; nullopt for anything else.
std::optional<int> NumberAfterPrefix(std::string_view rest, int limit) {
  // "7]" gives 7 and so does "07]", so both spellings lead to the same variable. The digits must
  // touch the prefix and the bracket.
  if (rest.size() >= 2 && IsDigit(rest[0]) && rest[1] == ']') return rest[0] - '0';
  if (rest.size() >= 3 && IsDigit(rest[0]) && IsDigit(rest[1]) && rest[2] == ']') {
    const int value = (rest[0] - '0') * 10 + (rest[1] - '0');
    if (value <= limit) return value;
  }
  return std::nullopt;
}

// The name as it is looked up: white space normalised, cut at its first blank.
std::string LookupName(std::string_view name) {
  std::string normal = NormaliseWhiteSpace(name);
  const std::size_t blank = normal.find(' ');
  if (blank != std::string::npos) normal.resize(blank);
  return normal;
}

}  // namespace

// Counts up to the first element without a value, so a gap ends the array: with elements 1, 2 and
// 4 set, the length is 2.
std::size_t TextArray::Length() const {
  std::size_t n = 0;
  while (n < elements.size() && elements[n].has_value()) ++n;
  return n;
}

// Fills the table with ASCII upper case, so UpperCased works before a country table is set; other
// characters map to themselves.
VariableStore::VariableStore() {
  for (std::size_t c = 0; c < upper_.size(); ++c) {
    upper_[c] = static_cast<unsigned char>(AsciiUpper(static_cast<char>(c)));
  }
}

void VariableStore::SetLetters(char yes, char no) {
  yesLetter_ = yes;
  noLetter_ = no;
}

std::string VariableStore::UpperCased(std::string_view text) const {
  std::string out(text);
  for (char& c : out) c = UpperCase(c);
  return out;
}

void VariableStore::SetCallLevel(int level) {
  // Lookup and NameClashes index levels_ up to callLevel_ without another test, so the clamp keeps
  // them inside the array.
  callLevel_ = level < 0 ? 0 : (level >= kCallLevels ? kCallLevels - 1 : level);
}

// Every occurrence of a prefix must be followed by a valid number. A bad one stops the scan with
// false, if the reporter returns; a full list is only counted as a definition error, and the scan
// goes on.
bool VariableStore::ScanLine(std::string_view text, int line, ValueReporter& reporter) {
  // Uses ASCII upper case and not the country table, so finding the prefixes does not depend on
  // the language settings.
  const std::string upper = AsciiUpperCopy(text);
  for (const NumberedPrefix& prefix : kNumberedPrefixes) {
    const int limit = kNumberedLimits[ScalarIndex(prefix.kind)];
    for (std::size_t at = upper.find(prefix.upper); at != std::string::npos; at = upper.find(prefix.upper, at + 1)) {
      const std::optional<int> number =
          NumberAfterPrefix(std::string_view(upper).substr(at + prefix.upper.size()), limit);
      if (!number) {
        reporter.ReportCompileError(value_error::kBadNumberedVariable, "*", line);
        return false;
      }
      std::vector<int>& list = numbered_[ScalarIndex(prefix.kind)];
      bool known = false;
      for (int n : list) known = known || n == *number;
      if (known) continue;
      // The limit applies to how many different numbers are in use; repeated ones were passed over
      // above and take no room.
      if (static_cast<int>(list.size()) >= limit) {
        reporter.ReportDefinitionError(value_error::kBadNumberedVariable, NumberedName(prefix.kind, *number), line);
        continue;
      }
      // The list keeps the order of first appearance, which is also the order in which StartLevel
      // creates the variables and numbers their addresses.
      list.push_back(*number);
      // A script read after level 0 was built (ExecuteScript) still gets its variables.
      if (levels_[0].defined) AddNumbered(prefix.kind, *number);
    }
  }
  return true;
}

const std::vector<int>& VariableStore::NumberedList(VariableKind kind) const { return numbered_[ScalarIndex(kind)]; }

std::string VariableStore::NumberedName(VariableKind kind, int number) {
  for (const NumberedPrefix& prefix : kNumberedPrefixes) {
    if (prefix.kind == kind) return std::string(prefix.name) + std::to_string(number) + "]";
  }
  return {};
}

Variable VariableStore::MakeVariable(int level, VariableKind kind, std::string name, std::size_t index) const {
  Variable v;
  v.kind = kind;
  v.name = std::move(name);
  // Every String gets an address of its own: 512 bytes a buffer, 128 buffers a segment.
  v.segment = static_cast<std::uint16_t>(0x3000 + level * 0x100 + static_cast<int>(ScalarIndex(kind)) * 0x40 +
                                         static_cast<int>(index >> 7));
  v.offset = static_cast<std::uint16_t>((index & 0x7F) * 0x200);
  return v;
}

void VariableStore::AddNumbered(VariableKind kind, int number) {
  std::vector<Variable>& table = levels_[0].tables[ScalarIndex(kind)];
  // The table's size before the push is the index of the new variable, and the address is derived
  // from it.
  table.push_back(MakeVariable(0, kind, NumberedName(kind, number), table.size()));
}

// Drops the variables of the level and makes it ready for new ones. A level out of range is
// ignored.
void VariableStore::StartLevel(int level) {
  if (level < 0 || level >= kCallLevels) return;
  Level& target = levels_[static_cast<std::size_t>(level)];
  for (auto& table : target.tables) table.clear();
  target.defined = true;
  for (TextArray& array : arrays_) {
    // An array without a name marks a free slot, so this reset hands the slots of the restarted
    // level back to AddTextArray.
    if (array.ownerLevel == level) array = TextArray{};
  }
  if (level == 0) {
    // Numbered variables belong to level 0 and are made anew from the collected lists, with their
    // starting values.
    for (VariableKind kind :
         {VariableKind::kNumber, VariableKind::kDirectory, VariableKind::kString, VariableKind::kYesOrNo}) {
      for (int number : numbered_[ScalarIndex(kind)]) AddNumbered(kind, number);
    }
  }
}

bool VariableStore::LevelDefined(int level) const {
  return level >= 0 && level < kCallLevels && levels_[static_cast<std::size_t>(level)].defined;
}

// The level must be from 0 to kCallLevels - 1. Names are not compared here, so the caller tests
// for clashes first.
Variable& VariableStore::AddVariable(int level, VariableKind kind, std::string name) {
  Level& target = levels_[static_cast<std::size_t>(level)];
  target.defined = true;
  std::vector<Variable>& table = target.tables[ScalarIndex(kind)];
  table.push_back(MakeVariable(level, kind, std::move(name), table.size()));
  return table.back();
}

// Takes the first free slot and returns its index, or nullopt when all are in use. The name must
// not be empty, or the slot would still count as free.
std::optional<int> VariableStore::AddTextArray(int level, std::string name) {
  for (std::size_t slot = 0; slot < arrays_.size(); ++slot) {
    if (!arrays_[slot].name.empty()) continue;
    arrays_[slot].name = std::move(name);
    arrays_[slot].elements.clear();
    arrays_[slot].ownerLevel = level;
    return static_cast<int>(slot);
  }
  return std::nullopt;
}

std::size_t VariableStore::VariableCount(int level, VariableKind kind) const {
  return levels_[static_cast<std::size_t>(level)].tables[ScalarIndex(kind)].size();
}

// The index must be below VariableCount for the same level and kind.
const Variable& VariableStore::VariableAt(int level, VariableKind kind, std::size_t index) const {
  return levels_[static_cast<std::size_t>(level)].tables[ScalarIndex(kind)][index];
}

VariableKind VariableStore::FindVariable(std::string_view name) const {
  const std::string wanted = LookupName(name);
  if (wanted.empty()) return VariableKind::kNone;
  // Arrays are asked first, so an array hides a variable of the same name here, though Lookup
  // still finds the variable.
  if (FindTextArray(wanted) >= 0) return VariableKind::kTextArray;
  const Variable* v = Lookup(wanted);
  return v ? v->kind : VariableKind::kNone;
}

const Variable* VariableStore::Lookup(std::string_view name) const {
  const std::string wanted = LookupName(name);
  if (wanted.empty()) return nullptr;
  // The lowest level wins: a name at level 0 hides the same name at level 2, and levels above the
  // current one are not seen.
  for (int level = 0; level <= callLevel_; ++level) {
    for (const auto& table : levels_[static_cast<std::size_t>(level)].tables) {
      for (const Variable& v : table) {
        if (EqualsNoCase(v.name, wanted)) return &v;
      }
    }
  }
  return nullptr;
}

Variable* VariableStore::Lookup(std::string_view name) {
  // The object itself is not const here, so the const added to share the search may be taken away
  // again.
  return const_cast<Variable*>(static_cast<const VariableStore*>(this)->Lookup(name));
}

// A number comes back in decimal and a YesOrNo as the single letter set by SetLetters; nullopt
// means the name is unknown.
std::optional<std::string> VariableStore::GetVariableText(std::string_view name) const {
  const Variable* v = Lookup(name);
  if (!v) return std::nullopt;
  switch (v->kind) {
    case VariableKind::kNumber:
      return std::to_string(v->number);
    case VariableKind::kDirectory:
    case VariableKind::kString:
      return v->text;
    case VariableKind::kYesOrNo:
      return std::string(1, v->flag ? yesLetter_ : noLetter_);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> VariableStore::GetVariableForEdit(std::string_view name) const {
  return GetVariableText(name);
}

// The pointer leads into the table itself, so writing through it changes the variable; an unknown
// name or another kind gives nullptr.
std::int32_t* VariableStore::NumberForEdit(std::string_view name) {
  Variable* v = Lookup(name);
  return (v && v->kind == VariableKind::kNumber) ? &v->number : nullptr;
}

int VariableStore::FindTextArray(std::string_view name) const {
  // A name with a leading blank is refused before normalising, which would otherwise remove the
  // blank and let it match.
  if (name.empty() || name.front() == ' ') return -1;
  const std::string wanted = NormaliseWhiteSpace(name);
  if (wanted.empty()) return -1;
  for (std::size_t slot = 0; slot < arrays_.size(); ++slot) {
    if (!arrays_[slot].name.empty() && EqualsNoCase(arrays_[slot].name, wanted)) return static_cast<int>(slot);
  }
  return -1;
}

// Tests whether an existing name begins with the word, not whether they are equal: with "Counter"
// declared, "Count" clashes, but with "Count" declared, "Counter" does not.
bool VariableStore::NameClashes(std::string_view word) const {
  word = FirstWord(word);
  if (word.empty()) return false;
  for (int level = 0; level <= callLevel_; ++level) {
    for (const auto& table : levels_[static_cast<std::size_t>(level)].tables) {
      for (const Variable& v : table) {
        if (StartsWithNoCase(v.name, word)) return true;
      }
    }
  }
  for (const TextArray& array : arrays_) {
    if (!array.name.empty() && StartsWithNoCase(array.name, word)) return true;
  }
  return false;
}

std::string VariableStore::AddressText(const Variable& variable) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", variable.segment, variable.offset);
  return buffer;
}

}  // namespace qm
