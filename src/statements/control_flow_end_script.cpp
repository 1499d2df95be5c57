// EndScript and SoLong.
#include "base/ascii_text.h"
#include "statements/control_flow_internal.h"

namespace qm {

void EndScriptStatement(Installer& installer) {
  // The word is matched in any letter case.
  const bool quietly = EqualsNoCase(installer.interpreterState.ArgumentWord(1), "Quietly");
  installer.reporter.AbortInstallation(quietly);
}

// Savers run in the order they were added here, their restorers in reverse.
void AddNestedRunSettings(Installer& installer, NestedRunSaver saver) {
  installer.controlFlow.nestedRunSavers.push_back(std::move(saver));
}

}  // namespace qm
