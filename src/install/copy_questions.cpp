/*
 * Puts the two questions through the shared prompts, joining catalog lines into one yes-or-no box.
 * Both return to the copy loop unless the installation is ended.
 */
#include "install/copy_questions.h"

#include <string>
#include <vector>

#include "install/copy_engine.h"
#include "machine/presenter.h"

namespace qm {

bool AskStopOnKey(InstallContext& context) {
  if (!context.prompts.Settings().allowExit) return false;
  KeyReader& keys = context.prompts.Keys();
  // Checked first so that copying never waits for a key.
  if (!keys.KeyAvailable()) return false;
  const std::uint16_t key = keys.ReadKey(false);
  if (key == key::kCtrlX) {
    context.prompts.ConfirmExit();
    // Returning from the confirmation means the exit was declined, so the copy is not stopped
    // either.
    return false;
  }
  const std::vector<std::string> lines = context.catalog.GetMessageLines(copy_message::kStopInstalling, 70);
  return context.prompts.AskYesNo(kCentred, kCentred, "NONE", lines);
}

void AskGoOnAfterFullDisk(InstallContext& context, char drive) {
  // The drive letter fills %1 in the message.
  std::vector<std::string> lines = context.catalog.GetMessageLines(copy_message::kDiskFull, 70, {std::string(1, drive)});
  for (std::string& line : context.catalog.GetMessageLines(copy_message::kContinueInstalling, 70)) {
    lines.push_back(std::move(line));
  }
  if (!context.prompts.AskYesNo(kCentred, kCentred, "NONE", lines)) context.reporter.AbortInstallation(false);
}

}  // namespace qm
