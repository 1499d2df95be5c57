/*
 * Hands the run's subsystems the siblings they work with and starts with its twelve bindable keys
 * unbound.
 */
#include "run/installer.h"

#include "machine/presenter.h"

namespace qm {

void KeyBindingTable::Reset() {
  // Entries 0 to 9 hold F1 to F10, since i + 1 is the key's number.
  for (std::size_t i = 0; i < 10; ++i) entries[i] = KeyBinding{key::F(static_cast<int>(i) + 1), {}, false};
  entries[10] = KeyBinding{key::kEsc, {}, false};
  entries[11] = KeyBinding{key::kCtrlX, {}, false};
}

Installer::Installer(Machine& machineIn)
    : machine(machineIn),
      reporter(machineIn, catalog, run),
      interpreter(reporter, statements, interpreterState),
      valueReporter(reporter, run, machineIn),
      values(variables, valueReporter),
      surveyPort(machineIn) {
  keyBindings.Reset();
}

}  // namespace qm
