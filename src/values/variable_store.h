// The user variables of a run: numbered variables that the script merely
// mentions, variables declared in DefineVariables blocks at call levels 0 to
// 9, and the run-wide TextArray slots. Names keep their brackets and are
// matched without regard to case.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ValueReporter;

// The kinds, numbered as FindVariable answers them.
enum class VariableKind : int { kNone = 0, kNumber = 1, kDirectory = 2, kString = 3, kYesOrNo = 4, kTextArray = 5 };

inline constexpr int kCallLevels = 10;
inline constexpr int kTextArraySlots = 10;
// Room in the lists of numbered variables, by kind: Number, Directory, String, YesOrNo.
inline constexpr std::array<int, 4> kNumberedLimits = {20, 20, 50, 20};
// The summary of a definition pass with errors.
inline constexpr char kDefinitionErrorSummaryFormat[] = "\n     %i Variable definition error(s) during compile\n";

struct Variable {
  VariableKind kind = VariableKind::kNone;
  std::string name;
  std::int32_t number = 0;    // Number
  std::string text;           // Directory and String
  std::uint8_t flag = 0;      // YesOrNo: 0 No, 1 Yes
  std::uint16_t segment = 0;  // where AddressOf says the String's text lies
  std::uint16_t offset = 0;
};

struct TextArray {
  std::string name;  // empty: the slot is free
  // Elements from index 1; an empty slot is nullopt. The array's length is
  // the number of elements before the first empty slot.
  std::vector<std::optional<std::string>> elements;
  int ownerLevel = -1;  // the call level whose block declared it

  std::size_t Length() const;
};

class VariableStore {
 public:
  VariableStore();

  // ---- Settings of the run ----
  char YesLetter() const { return yesLetter_; }
  char NoLetter() const { return noLetter_; }
  void SetLetters(char yes, char no);
  // Country-aware upper-casing: entry c is the upper case of byte c.
  void SetUpperCaseTable(const std::array<unsigned char, 256>& table) { upper_ = table; }
  char UpperCase(char c) const { return static_cast<char>(upper_[static_cast<unsigned char>(c)]); }
  std::string UpperCased(std::string_view text) const;

  bool SyntaxCheck() const { return syntaxCheck_; }
  void SetSyntaxCheck(bool on) { syntaxCheck_ = on; }
  bool DirectoryAssignmentChecking() const { return directoryChecking_; }
  void SetDirectoryAssignmentChecking(bool on) { directoryChecking_ = on; }
  bool ExpansionOverride() const { return expansionOverride_; }
  void SetExpansionOverride(bool on) { expansionOverride_ = on; }

  // The current call level (0 = the main script), kept by the control flow.
  int CallLevel() const { return callLevel_; }
  void SetCallLevel(int level);
  // The level whose DefineVariables block was processed last; -1 before any.
  int LastDefinedLevel() const { return lastDefinedLevel_; }
  void SetLastDefinedLevel(int level) { lastDefinedLevel_ = level; }

  // ---- Numbered variables ----
  // Scans one script line for [DirN], [NumberN], [StringN] and [YesOrNoN].
  // A malformed number is the fatal error 90 with the text "*"; a number that
  // does not fit in its list is a definition error 90. Returns false when the
  // fatal error was reported.
  bool ScanLine(std::string_view text, int line, ValueReporter& reporter);
  // The numbers of one kind in order of first mention.
  const std::vector<int>& NumberedList(VariableKind kind) const;
  static std::string NumberedName(VariableKind kind, int number);

  // ---- Level tables ----
  // Gives a level new, empty tables (level 0 starts with the numbered
  // variables) and drops the TextArrays an earlier block of the level declared.
  void StartLevel(int level);
  bool LevelDefined(int level) const;
  // Adds a declared variable with its initial value at the level.
  Variable& AddVariable(int level, VariableKind kind, std::string name);
  // A TextArray in the next free slot; nullopt when every slot is taken.
  std::optional<int> AddTextArray(int level, std::string name);
  std::size_t VariableCount(int level, VariableKind kind) const;
  const Variable& VariableAt(int level, VariableKind kind, std::size_t index) const;

  // ---- Lookups (levels 0 up to the current one; the first match wins) ----
  // The kind of a name: white space normalised, cut at the first blank;
  // TextArrays first.
  VariableKind FindVariable(std::string_view name) const;
  // A scalar variable, or nullptr.
  Variable* Lookup(std::string_view name);
  const Variable* Lookup(std::string_view name) const;
  // Number: decimal; Directory, String: the text; YesOrNo: the letter alone.
  std::optional<std::string> GetVariableText(std::string_view name) const;
  // The text a dialog edits: the Number in decimal, the Directory's or
  // String's text, the YesOrNo letter; nullopt for no scalar variable.
  std::optional<std::string> GetVariableForEdit(std::string_view name) const;
  // Number variables are edited in place.
  std::int32_t* NumberForEdit(std::string_view name);

  // Slot 0..9 of a TextArray (whole name after white space normalising), or
  // -1 for an empty name, one that starts with a blank, or no array.
  int FindTextArray(std::string_view name) const;
  TextArray& ArrayAt(int slot) { return arrays_[static_cast<std::size_t>(slot)]; }
  const TextArray& ArrayAt(int slot) const { return arrays_[static_cast<std::size_t>(slot)]; }

  // Whether a label or procedure word equals the beginning of a variable
  // name of levels 0 up to the current one.
  bool NameClashes(std::string_view word) const;

  // "%04X:%04X" of where a String's text lies.
  static std::string AddressText(const Variable& variable);

 private:
  struct Level {
    bool defined = false;
    std::array<std::vector<Variable>, 4> tables;  // Number, Directory, String, YesOrNo
  };

  Variable MakeVariable(int level, VariableKind kind, std::string name, std::size_t index) const;
  void AddNumbered(VariableKind kind, int number);

  std::array<Level, kCallLevels> levels_;
  std::array<TextArray, kTextArraySlots> arrays_;
  std::array<std::vector<int>, 4> numbered_;
  std::array<unsigned char, 256> upper_{};
  char yesLetter_ = 'Y';
  char noLetter_ = 'N';
  bool syntaxCheck_ = true;
  bool directoryChecking_ = false;
  bool expansionOverride_ = false;
  int callLevel_ = 0;
  int lastDefinedLevel_ = -1;
};

// Index 0..3 of a scalar kind in the per-kind tables.
constexpr std::size_t ScalarIndex(VariableKind kind) { return static_cast<std::size_t>(kind) - 1; }
constexpr bool IsScalar(VariableKind kind) { return kind >= VariableKind::kNumber && kind <= VariableKind::kYesOrNo; }

}  // namespace qm
