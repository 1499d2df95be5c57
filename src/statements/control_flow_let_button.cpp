// LetButton: the binding of F1..F10, Esc and Ctrl-X to procedures.
#include "base/ascii_text.h"
#include "statements/control_flow_internal.h"

namespace qm {

using namespace control_flow;

namespace {

// The position of a name is the index of its entry in keyBindings, so the order here must match
// that table.
constexpr std::string_view kKeyNames[12] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Esc", "CtrlX"};

// The binding table entry of a key name in angle brackets ("<F2>").
std::optional<std::size_t> KeyEntryOf(std::string_view word) {
  const std::size_t open = word.find('<');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = word.find('>', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // For "<F2>" the brackets are at 0 and 3, which leaves "F2" and entry 1.
  const std::string_view name = word.substr(open + 1, close - open - 1);
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i) {
    if (EqualsNoCase(name, kKeyNames[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

void LetButtonStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  // The form is a key, Do and a name, so a line with fewer than three arguments is refused before
  // any of them is used.
  if (!state.HasArgument(3) || !StartsWithNoCase(state.ArgumentWord(2), "Do")) {
    Report(installer, flow_error::kBadLetButton);
    return;
  }
  std::optional<std::size_t> entry = KeyEntryOf(state.ArgumentWord(1));
  if (!entry) {
    Report(installer, flow_error::kUnknownKeyName);
    return;
  }
  KeyBinding& binding = installer.keyBindings.entries[*entry];
  const std::string name = installer.variables.UpperCased(state.Argument(3));
  // Frees the key, and does no harm when it is already free. A bound key has to be freed this way
  // before it can take another procedure, as the check at the end refuses to overwrite a binding.
  if (name == "NOTHING") {
    binding.procedure.clear();
    return;
  }
  bool known = false;
  // Only the current list is searched, so the procedure must be in it when LetButton runs.
  for (const ScriptLine& line : *state.list) {
    if (line.opcode != op::kProcedure || !line.text) continue;
    if (installer.variables.UpperCased(*line.text).find(name) != std::string::npos) {
      known = true;
      break;
    }
  }
  if (!known) {
    Report(installer, flow_error::kUnknownBoundProcedure);
    return;
  }
  if (!binding.procedure.empty()) {
    Report(installer, flow_error::kKeyAlreadyBound);
    return;
  }
  // Stored in upper case; FindProcedure ignores case when it looks the name up.
  binding.procedure = name;
}

}  // namespace qm
