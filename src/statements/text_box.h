// The statements that place text on the screen without waiting: GoToXY and
// the TextBox ... EndTextBox block.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class Installer;

namespace prompt_error {
inline constexpr int kBadWord = 116;
inline constexpr int kBadPosition = 13;
inline constexpr int kNoQuotedText = 220;
}  // namespace prompt_error

inline constexpr std::size_t kTextBoxLineLimit = 21;

// What a TextBox line asks for.
struct TextBoxOptions {
  std::string style = "none";  // an attribute word ("WhiteOnBlue"), else the popup attribute
  int column = -1;             // -1 centred, -2 at the cursor
  int row = -1;
  std::optional<std::string> title;
  int error = 0;               // the code to report; nothing is shown then
};

// The options after the TextBox keyword.
TextBoxOptions ParseTextBoxOptions(std::string_view text);

void GoToXYStatement(Installer& installer);
void TextBoxStatement(Installer& installer);

}  // namespace qm
