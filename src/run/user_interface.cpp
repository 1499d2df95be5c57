#include "run/user_interface.h"

#include "run/installer.h"

namespace qm {

TextUserInterface::TextUserInterface(Installer& installer)
    : screen(installer.machine),
      windows(screen),
      keys(installer.machine),
      prompts(screen, windows, installer.catalog, settings, installer.run, keys) {}

namespace {

// Clears the running marks even when the run ends inside the procedure.
class BoundRunGuard {
 public:
  BoundRunGuard(KeyBinding& binding, int& depth) : binding_(binding), depth_(depth) {
    binding_.running = true;
    ++depth_;
  }
  ~BoundRunGuard() {
    binding_.running = false;
    --depth_;
  }
  BoundRunGuard(const BoundRunGuard&) = delete;
  BoundRunGuard& operator=(const BoundRunGuard&) = delete;

 private:
  KeyBinding& binding_;
  int& depth_;
};

}  // namespace

bool RunBoundKey(Installer& installer, std::uint16_t key) {
  TextUserInterface& ui = installer.ui;
  if (!ui.runProcedure) return false;
  KeyBinding* bound = nullptr;
  for (KeyBinding& entry : installer.keyBindings.entries) {
    if (entry.running) return false;  // bound keys wait while one procedure runs
    if (bound == nullptr && entry.key == key && !entry.procedure.empty()) bound = &entry;
  }
  if (bound == nullptr) return false;

  const ScreenSnapshot snapshot = ui.screen.Save();
  const PromptSettings promptSettings = ui.settings;
  const int windowCount = ui.windows.Count();
  const std::string pendingTitle = ui.windows.PendingTitle();
  {
    BoundRunGuard guard(*bound, installer.run.hotKeyDepth);
    const std::string procedure = bound->procedure;
    ui.runProcedure(procedure);
  }
  // Windows the procedure left open go first, then every cell and setting
  // comes back as it was when the key was read.
  while (ui.windows.Count() > windowCount) ui.windows.ClosePopup();
  ui.screen.Restore(snapshot);
  // Of the prompt settings, those of the level come back; the switches the
  // procedure set on purpose (allow exit and escape, the trace view) stay.
  ui.settings.escaped = promptSettings.escaped;
  ui.settings.oneMoment = promptSettings.oneMoment;
  ui.settings.sound = promptSettings.sound;
  ui.settings.maxScrollingLines = promptSettings.maxScrollingLines;
  ui.windows.SetPendingTitle(pendingTitle);
  installer.machine.Present();
  return true;
}

}  // namespace qm
