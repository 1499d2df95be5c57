// The display settings: every colour, border, shadow and line of text the
// window system draws with. Scripts change them through their Set...
// statements; a nested run (a bound procedure) saves and restores them whole.
// Attributes are 16-bit words with the text attribute in the high byte and
// 0 in the low byte, so that a cell word is the attribute OR the character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Codes the display setters report; the statements pass them to the error reporter.
namespace display_error {
inline constexpr int kNone = 0;
inline constexpr int kBadBackgroundCharacter = 106;
inline constexpr int kBadColour = 107;
inline constexpr int kBadMainBorder = 109;
inline constexpr int kBadPopupBorder = 110;
inline constexpr int kBadShadowSwitch = 111;
inline constexpr int kBadDirectVideoSwitch = 146;
}  // namespace display_error

enum class BorderStyle : std::uint8_t { kNone, kSingle, kDouble, kWide };

// The six characters of a frame (code page 437).
struct BorderCharacters {
  std::uint8_t horizontal = 0xC4;
  std::uint8_t vertical = 0xB3;
  std::uint8_t topLeft = 0xDA;
  std::uint8_t topRight = 0xBF;
  std::uint8_t bottomLeft = 0xC0;
  std::uint8_t bottomRight = 0xD9;

  friend bool operator==(const BorderCharacters&, const BorderCharacters&) = default;
};

// SINGLE, DOUBLE and WIDE; NONE has no characters of its own and answers SINGLE's.
BorderCharacters BorderCharactersFor(BorderStyle style);
// "NONE", "SINGLE", "DOUBLE", "WIDE" in any case; anything else is no style.
bool BorderStyleFromName(std::string_view name, BorderStyle& style);

// What the display is, decided once when the window system starts.
struct DisplayKind {
  bool monochrome = false;  // no colour flag, or monochrome forced from the command line
  bool cga = false;         // a CGA adapter: no bright backgrounds, bit 15 cleared
};

inline constexpr std::size_t kScreenLineLimit = 80;  // top and bottom line texts

struct DisplaySettings {
  std::uint16_t screenAttribute = 0x1700;      // light grey on blue: background fill, main frame
  std::uint16_t bottomLineAttribute = 0x7F00;  // white on light grey
  std::uint16_t topLineAttribute = 0x7F00;
  std::uint16_t attentionAttribute = 0x4F00;   // white on red: errors, questions, message boxes
  std::uint16_t popupAttribute = 0x3F00;       // white on cyan: popups, progress bars
  std::uint16_t shadowAttribute = 0x0700;      // light grey on black
  std::uint16_t monoMenuAttribute = 0x0700;    // windows chosen by name on a monochrome display
  bool shadows = true;
  std::uint8_t backgroundCharacter = 0x20;
  BorderStyle mainBorder = BorderStyle::kNone;
  BorderStyle popupBorder = BorderStyle::kSingle;
  // The popup frame's characters: NONE keeps the last style's, which then are not drawn.
  BorderCharacters popupBorderCharacters = BorderCharactersFor(BorderStyle::kSingle);
  std::string topLine;     // at most 80 characters; empty: no top line
  std::string bottomLine;
  DisplayKind kind;

  bool MainFramed() const { return mainBorder != BorderStyle::kNone; }
  bool PopupFramed() const { return popupBorder != BorderStyle::kNone; }
  // Borders that are not NONE (main, popup): what the message width leaves out.
  int BordersShown() const { return (MainFramed() ? 1 : 0) + (PopupFramed() ? 1 : 0); }
};

// The setters of the settings statements that need no redraw (the screen's
// own setters in display_setters.h redraw where the statement does). Each
// returns 0 or the error code, leaving the setting unchanged on error.
int SetPopupBorderFromText(DisplaySettings& settings, std::string_view text);  // 110
int SetShadowsFromText(DisplaySettings& settings, std::string_view text);      // 111: "on" or "off"
// A hexadecimal character code ("B1", "0xB1", "b1h"): 106 when it is not one.
int ParseBackgroundCharacter(std::string_view text, std::uint8_t& character);
// Surrounding double quotes removed, cut to 80 characters; empty removes the line.
std::string LineTextFromArgument(std::string_view text);

}  // namespace qm
