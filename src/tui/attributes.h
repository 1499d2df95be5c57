// Attributes from colour texts ("WHITEONBLUE"), window style names ("NONE",
// "attn"), the selection highlight and the dimmed attribute of grey text.
// Attribute words carry the text attribute in their high byte: bits 8 to 11
// foreground, 12 to 14 background, 15 blink or bright background.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tui/display_settings.h"

namespace qm {

inline constexpr int kColourCount = 16;

// BLACK 0 ... WHITE 15, compared in upper case and exactly (no blanks around).
std::optional<int> ColourFromName(std::string_view name);
// The upper-case name of a colour value 0 to 15.
std::string_view ColourName(int colour);

struct AttributeResult {
  std::uint16_t attribute = 0;
  int error = display_error::kNone;  // 107 for an unreadable colour text

  bool Ok() const { return error == display_error::kNone; }
};

// foreground "ON" background, e.g. "YELLOWonLIGHTRED" gives CE00h (4E00h on
// a CGA adapter). A monochrome display answers 0700h whatever the text.
AttributeResult AttributeFromText(std::string_view text, const DisplayKind& kind);
// "NONE" (any case): the popup attribute; "attn" (any case): the attention
// attribute; anything else a colour text. A monochrome display always
// answers the monochrome menu attribute.
AttributeResult AttributeForName(std::string_view name, const DisplaySettings& settings);
// Foreground and background exchanged; on a monochrome display reverse
// video (7000h) for anything with a foreground, 0700h for a background alone.
std::uint16_t InverseAttribute(std::uint16_t attribute, const DisplayKind& kind);
// Grey text: bit 11 cleared and foreground 7 (light grey).
std::uint16_t GreyAttribute(std::uint16_t attribute);

// The text attribute byte of an attribute word, and the word of a byte.
constexpr std::uint8_t CellAttribute(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint16_t AttributeWord(std::uint8_t cellAttribute) {
  return static_cast<std::uint16_t>(cellAttribute << 8);
}

}  // namespace qm
