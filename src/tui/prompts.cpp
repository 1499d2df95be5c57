/*
 * Asks the Yes/No question: AskYesNo builds the box, ReadYesNoKey loops until a key settles it,
 * and the popup closes before the answer is returned. Keys that settle nothing go to
 * HandleQuitKey. The catalog supplies the letters and prompt lines, while the shared settings
 * decide whether Esc and Ctrl-X have an effect.
 */
#include "tui/prompts.h"

#include "base/ascii_text.h"
#include "tui/attributes.h"

namespace qm {
std::uint16_t Prompts::StyleAttribute(std::string_view style) const {
  const AttributeResult result = AttributeForName(style, screen_.Settings());
  return result.Ok() ? result.attribute : screen_.Settings().popupAttribute;
}

bool Prompts::Open(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute) {
  return windows_.OpenPopup(row, column, lines, attribute) == OpenResult::kOpened;
}

char Prompts::Upper(char c) const {
  if (hooks_.upperCase) return hooks_.upperCase(c);
  return AsciiUpper(c);
}

bool Prompts::IsYes(std::uint16_t key) const {
  // Codes above FFh are turned away before the narrowing to char; 1559h would otherwise become 59h
  // and pass for Y.
  return key != 0 && key <= 0xFF && Upper(static_cast<char>(key)) == Upper(catalog_.YesLetter());
}

bool Prompts::IsNo(std::uint16_t key) const {
  return key != 0 && key <= 0xFF && Upper(static_cast<char>(key)) == Upper(catalog_.NoLetter());
}

Prompts::YesNoKey Prompts::ReadYesNoKey(bool quitKeyWorks) {
  for (;;) {
    const std::uint16_t key = keys_.ReadKey(false);
    if (IsYes(key)) return YesNoKey::kYes;
    if (IsNo(key)) return YesNoKey::kNo;
    if (key == key::kEsc && settings_.allowEscape) return YesNoKey::kEsc;
    if (quitKeyWorks) HandleQuitKey(key);
  }
}

std::vector<std::string> Prompts::MessageLines(int number) const {
  return catalog_.GetMessageLines(number, MessageWidth(screen_.Settings().BordersShown()));
}

bool Prompts::HandleQuitKey(std::uint16_t key) {
  if (key != key::kCtrlX) return false;
  if (settings_.allowExit) ConfirmExit();
  return true;
}

bool Prompts::AskYesNo(int row, int column, std::string_view style, std::vector<std::string> lines) {
  // Trimmed before the blank and key lines are added, so a question of 30 lines loses its own last
  // 9 and never the instructions.
  if (lines.size() > kYesNoLineLimit) lines.resize(kYesNoLineLimit);
  lines.emplace_back();
  if (settings_.allowExit && !EqualsNoCase(style, "ATTN")) {
    for (std::string& line : catalog_.GetMessageLines(prompt_message::kYesNoOrQuit,
                                                      MessageWidth(screen_.Settings().BordersShown()),
                                                      {std::string(kQuitKeyName)})) {
      lines.push_back(std::move(line));
    }
  } else {
    for (std::string& line : MessageLines(prompt_message::kYesOrNo)) lines.push_back(std::move(line));
  }
  const bool opened = Open(row, column, lines, StyleAttribute(style));
  const YesNoKey answer = ReadYesNoKey(true);
  if (answer == YesNoKey::kEsc) settings_.escaped = true;
  // The answer is read even when the box did not open; closing is then skipped, as this question
  // has no window on the stack.
  if (opened) windows_.ClosePopup();
  return answer == YesNoKey::kYes;
}

}  // namespace qm
