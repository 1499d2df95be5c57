// The boxes that show lines and wait: for a key, for a time, or not at all.
#include "tui/prompts.h"

#include <algorithm>

namespace qm {

void Prompts::ShowMessageBox(std::string_view text) {
  std::vector<std::string> lines = {".c " + std::string(text) + " "};
  for (std::string& line : MessageLines(prompt_message::kPressAKey)) lines.push_back(std::move(line));
  // A message box has no title: a pending one waits for the next window.
  const std::string title = windows_.PendingTitle();
  windows_.SetPendingTitle({});
  const bool opened = Open(kCentred, kCentred, lines, screen_.Settings().attentionAttribute);
  windows_.SetPendingTitle(title);
  for (;;) {
    const std::uint16_t key = keys_.ReadKey(false);
    if (key == 0) continue;
    if (HandleQuitKey(key)) continue;  // Ctrl-X never closes the box
    break;
  }
  if (opened) windows_.ClosePopup();
}

std::uint16_t Prompts::ShowPressKeyBox(int row, int column, std::string_view style, std::vector<std::string> lines) {
  if (lines.size() > kPressKeyLineLimit) lines.resize(kPressKeyLineLimit);
  lines.emplace_back();
  for (std::string& line : MessageLines(prompt_message::kPressAKey)) lines.push_back(std::move(line));
  return ShowKeyBox(row, column, style, std::move(lines));
}

std::uint16_t Prompts::ShowKeyBox(int row, int column, std::string_view style, std::vector<std::string> lines) {
  const bool opened = Open(row, column, lines, StyleAttribute(style));
  std::uint16_t key = 0;
  for (;;) {
    key = keys_.ReadKey(false);
    if (key == 0) continue;
    if (HandleQuitKey(key)) continue;
    break;
  }
  if (key == key::kEsc && settings_.allowEscape) settings_.escaped = true;
  if (opened) windows_.ClosePopup();
  return key;
}

void Prompts::ShowTimedBox(int row, int column, std::string_view style, std::vector<std::string> lines,
                           std::uint32_t milliseconds) {
  if (lines.size() > kTimedLineLimit) lines.resize(kTimedLineLimit);
  const bool opened = Open(row, column, lines, StyleAttribute(style));
  Machine& machine = screen_.GetMachine();
  machine.Present();
  // The clock moves in ticks: wait tick by tick until the time has passed.
  for (std::uint32_t waited = 0; waited < milliseconds; waited += kTimerTickMs) machine.WaitTicks(1);
  if (opened) windows_.ClosePopup();
}

void Prompts::ShowStaticBox(int row, int column, std::string_view style, std::vector<std::string> lines) {
  if (lines.size() > kStaticLineLimit) lines.resize(kStaticLineLimit);
  const bool cursorWasShown = screen_.CursorShown();
  screen_.ShowCursor(false);
  windows_.DrawStaticPopup(row, column, lines, StyleAttribute(style));
  screen_.ShowCursor(cursorWasShown);
  screen_.GetMachine().Present();
}

}  // namespace qm
