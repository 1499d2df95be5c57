/*
 * Ties the settings to nested runs and to the final screen restore, which reads clearScreenOnExit
 * only when called.
 */
#include "statements/control_flow.h"
#include "statements/settings_statements.h"
#include "run/installer.h"

namespace qm {

void ConnectSettings(Installer& installer) {
  AddNestedRunSettings(installer, NestedRunSettingsSaver(installer));
  installer.exitState.restoreScreen = [&installer] {
    installer.ui.screen.RestoreScreenAtExit(installer.runSettings.clearScreenOnExit);
  };
}

}  // namespace qm
