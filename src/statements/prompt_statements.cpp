#include "statements/prompt_statements.h"

#include "messages/message_catalog.h"
#include "run/installer.h"
#include "statements/text_box.h"
#include "run/user_interface.h"

namespace qm {
namespace {

// Surrounding double quotes of a statement's text are not part of it.
std::string_view WithoutQuotes(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

std::vector<std::string> PopUpLines(std::string_view text, int bordersShown) {
  std::vector<std::string> lines;
  for (std::string& piece : WrapMessageLine(text, MessageWidth(bordersShown))) lines.push_back(".c" + piece);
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
    const std::uint16_t key = ui.keys.ReadKey(flush);
    flush = false;
    if (key == 0) continue;
    if (ui.prompts.HandleQuitKey(key)) continue;
    break;
  }
}

void PopUpStatement(Installer& installer) {
  TextUserInterface& ui = installer.ui;
  const std::string_view text = WithoutQuotes(installer.interpreterState.Argument(1));
  ui.prompts.ShowPressKeyBox(kCentred, kCentred, "ATTN", PopUpLines(text, ui.screen.Settings().BordersShown()));
}

void RegisterPromptStatements(StatementTable& table) {
  table.Register(prompt_op::kPopUp, PopUpStatement);
  table.Register(prompt_op::kPressAnyKey, PressAnyKeyStatement);
  table.Register(prompt_op::kGoToXY, GoToXYStatement);
  table.Register(prompt_op::kTextBox, TextBoxStatement);
}

}  // namespace qm
