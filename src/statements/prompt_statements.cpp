/*
 * Shows prompts and waits for the user. Message text is first cut into lines marked for centring,
 * then goes to the window and prompt services of the installer's user interface. PressAnyKey keeps
 * its wait loop here, while PopUp leaves the waiting to ShowPressKeyBox.
 */
#include "statements/prompt_statements.h"

#include "base/ascii_text.h"
#include "messages/message_catalog.h"
#include "run/installer.h"
#include "run/user_interface.h"
#include "statements/text_box.h"

namespace qm {
namespace {

// The statement's text without its surrounding double quotes; trailing
// blanks and tabs go first, leading ones stay.
std::string_view PopUpText(std::string_view text) {
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  // Only with the trailing blanks gone is the closing quote the last character, so that both
  // quotes can be recognised as a pair.
  return WithoutEnclosingQuotes(text);
}

}  // namespace

std::vector<std::string> PopUpLines(std::string_view text, int bordersShown) {
  std::vector<std::string> lines;
  for (std::string& piece : WrapMessageLine(text, MessageWidth(bordersShown))) lines.push_back(".c" + piece);
  // An empty text still gives one line, so the box is never handed an empty list.
  if (lines.empty()) lines.push_back(".c");
  return lines;
}

void PressAnyKeyStatement(Installer& installer) {
  TextUserInterface& ui = installer.ui;
  std::string prompt = installer.catalog.GetMessage(prompt_message::kPressAKey);
  // The ".c " mark and its blank belong to windows, not to the text position.
  prompt.erase(0, std::min<std::size_t>(3, prompt.size()));
  ui.windows.WriteWindowText(prompt);
  bool flush = true;
  for (;;) {
    // The flush is requested for the first read only; later rounds, after a 0 or a handled quit
    // key, read without it.
    const std::uint16_t key = ui.keys.ReadKey(flush);
    flush = false;
    if (key == 0) continue;
    if (ui.prompts.HandleQuitKey(key)) continue;
    break;
  }
}

void PopUpStatement(Installer& installer) {
  TextUserInterface& ui = installer.ui;
  const std::string_view text = PopUpText(installer.interpreterState.Argument(1));
  ui.prompts.ShowPressKeyBox(kCentred, kCentred, "ATTN", PopUpLines(text, ui.screen.Settings().BordersShown()));
}

void ClearScreenStatement(Installer& installer) {
  Screen& screen = installer.ui.screen;
  screen.DrawBackground();
  screen.NoteScreenDrawn();
  installer.exitState.screenTakenOver = true;
  installer.machine.Present();
}

void RegisterPromptStatements(StatementTable& table) {
  table.Register(op::kClearScreen, ClearScreenStatement);
  table.Register(op::kPopUp, PopUpStatement);
  table.Register(op::kPressAnyKey, PressAnyKeyStatement);
  table.Register(op::kGoToXY, GoToXYStatement);
  table.Register(op::kTextBox, TextBoxStatement);
}

}  // namespace qm
