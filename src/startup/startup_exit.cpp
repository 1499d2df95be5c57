#include "startup/startup_exit.h"

#include <cstdio>

namespace qm {

int Shutdown(Installer& installer) {
  // The product library, key bindings, names, slots and buffers are owned
  // objects; they are released with the installer. The catalog and the
  // statement list are released here so that nothing below uses them.
  installer.catalog.Unload();
  installer.sources.statements.clear();
  installer.interpreterState.list = nullptr;
  installer.exitState.guard = false;
  return installer.run.exitCode;
}

void RunExitHandler(Installer& installer) {
  ExitState& exit = installer.exitState;
  if (exit.guard) return;
  exit.guard = true;
  Machine& machine = installer.machine;
  // The terminal itself is given back by the machine when the run finishes.
  machine.FlushKeys();
  if (exit.restoreScreen) exit.restoreScreen();
  if (exit.outOfMemory || exit.windowOverflow) {
    std::string text;
    std::vector<std::string> notice = installer.sources.outOfMemoryMessage;
    if (notice.empty() && installer.catalog.Loaded()) {
      notice = installer.catalog.GetMessageLines(kOutOfMemoryMessage, installer.MessageLineWidth());
    }
    if (!notice.empty()) {
      for (const std::string& line : notice) text += "\n" + line;
    } else {
      char code[32];
      std::snprintf(code, sizeof code, "\nError Code %d", kOutOfMemoryShownCode);
      text = code;
    }
    machine.ConsoleWrite(text + "\n");
  }
  if (!exit.exitMessage.empty()) machine.ConsoleWrite("\n\n" + exit.exitMessage + "\n");
  machine.ConsoleWrite("\n");
  if (exit.restoreControlBreak) exit.restoreControlBreak();
  if (exit.removeTemporaryFiles) exit.removeTemporaryFiles();
}

}  // namespace qm
