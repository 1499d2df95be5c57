#include "statements/counters.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii_text.h"
#include "run/installer.h"

namespace qm {
namespace {

// Argument 1, or nothing after error 163 was reported.
std::optional<std::string> VariableArgument(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  std::string_view name = TrimWhiteSpace(state.Argument(1));
  if (name.empty()) {
    installer.reporter.ReportError(counter_error::kMissingVariable, installer.ReportLine());
    return std::nullopt;
  }
  return std::string(name);
}

// The variable of the wanted kind, or nullptr after error 99 with its name.
Variable* VariableOfKind(Installer& installer, const std::string& name, VariableKind kind) {
  Variable* variable = installer.variables.FindVariable(name) == kind ? installer.variables.Lookup(name) : nullptr;
  if (variable == nullptr || variable->kind != kind) {
    installer.reporter.ReportTypeError(counter_error::kWrongKind, name, installer.ReportLine());
    return nullptr;
  }
  return variable;
}

void StepNumber(Installer& installer, std::int32_t step) {
  std::optional<std::string> name = VariableArgument(installer);
  if (!name) return;
  Variable* variable = VariableOfKind(installer, *name, VariableKind::kNumber);
  if (variable == nullptr) return;
  variable->number = static_cast<std::int32_t>(static_cast<std::uint32_t>(variable->number) + static_cast<std::uint32_t>(step));
}

// "[CommandLine" (any case), one digit and "]": the slot number.
std::optional<int> CommandLineSlotOf(std::string_view name) {
  constexpr std::string_view kPrefix = "[CommandLine";
  if (name.size() != kPrefix.size() + 2 || !StartsWithNoCase(name, kPrefix)) return std::nullopt;
  const char digit = name[kPrefix.size()];
  if (digit < '0' || digit > '9' || name.back() != ']') return std::nullopt;
  return digit - '0';
}

// A text ends at a zero byte, so a character stepped to zero ends the text there.
void StepCharacter(std::string& text, std::size_t at, int step) {
  const auto code = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[at]) + step);
  if (code == 0) {
    text.resize(at);
  } else {
    text[at] = static_cast<char>(code);
  }
}

void StepString(Installer& installer, int step) {
  std::optional<std::string> name = VariableArgument(installer);
  if (!name) return;
  if (std::optional<int> slot = CommandLineSlotOf(*name)) {
    std::string& text = installer.commandLine.slots.slots[static_cast<std::size_t>(*slot)];
    // The empty slot's first character is its terminating zero: stepping up
    // gives it a first character, stepping down leaves it empty; FFh stays.
    const std::uint8_t first = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
    if (step > 0 && first == 0xFF) return;
    if (step < 0 && first == 0) return;
    if (text.empty()) {
      text.assign(1, static_cast<char>(first + 1));
    } else {
      StepCharacter(text, 0, step);
    }
    return;
  }
  Variable* variable = VariableOfKind(installer, *name, VariableKind::kString);
  if (variable == nullptr) return;
  // An empty value has no last character: it stays empty.
  if (variable->text.empty()) return;
  StepCharacter(variable->text, variable->text.size() - 1, step);
}

void Scramble(Installer& installer) {
  std::optional<std::string> name = VariableArgument(installer);
  if (!name) return;
  Variable* variable = VariableOfKind(installer, *name, VariableKind::kString);
  if (variable == nullptr) return;
  // Only the ASCII letters are upper-cased: the country table would also
  // change scrambled bytes (a blank scrambled with the default key reads as
  // an accented letter), and the second application must restore the text.
  std::string text = variable->text;
  for (char& c : text) c = static_cast<char>(static_cast<std::uint8_t>(AsciiUpper(c)) ^ installer.scrambleKey);
  variable->text = std::move(text);
}

}  // namespace

void IncrementNumberStatement(Installer& installer) { StepNumber(installer, 1); }
void DecrementNumberStatement(Installer& installer) { StepNumber(installer, -1); }
void IncrementStringStatement(Installer& installer) { StepString(installer, 1); }
void DecrementStringStatement(Installer& installer) { StepString(installer, -1); }
void EncryptStringStatement(Installer& installer) { Scramble(installer); }
void DecryptStringStatement(Installer& installer) { Scramble(installer); }

void RegisterCounterStatements(StatementTable& table) {
  table.Register(op::kIncrementNumber, IncrementNumberStatement);
  table.Register(op::kDecrementNumber, DecrementNumberStatement);
  table.Register(op::kIncrementString, IncrementStringStatement);
  table.Register(op::kDecrementString, DecrementStringStatement);
  table.Register(op::kEncryptString, EncryptStringStatement);
  table.Register(op::kDecryptString, DecryptStringStatement);
}

}  // namespace qm
