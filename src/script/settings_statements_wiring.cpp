/*
 * Connects settings to the installer; the exit callback reads clearScreenOnExit only when it is
 * called, so later changes count.
 */
#include "script/control_flow.h"
#include "script/settings_statements.h"
#include "startup/installer.h"

namespace qm {

void ConnectSettings(Installer& installer) {
  AddNestedRunSettings(installer, NestedRunSettingsSaver(installer));
  installer.exitState.restoreScreen = [&installer] {
    installer.ui.screen.RestoreScreenAtExit(installer.runSettings.clearScreenOnExit);
  };
}

}  // namespace qm
