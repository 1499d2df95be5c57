/*
 * Turns colour texts and style names into attribute words and derives the highlight and grey forms
 * from such words. AttributeForName settles the special names first and hands the rest to
 * AttributeFromText, which looks up each half with ColourFromName. A text that cannot be read
 * comes back as an error code with attribute 0.
 */
#include "tui/attributes.h"

#include <array>
#include <string>

#include "base/ascii_text.h"

namespace qm {

namespace {

// The index is the colour value that goes into the attribute, so a reordered entry would draw in
// another colour.
constexpr std::array<std::string_view, kColourCount> kColourNames = {
    "BLACK",    "BLUE",      "GREEN",      "CYAN",      "RED",      "MAGENTA",      "BROWN",  "LIGHTGRAY",
    "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED", "LIGHTMAGENTA", "YELLOW", "WHITE"};

}  // namespace

std::optional<int> ColourFromName(std::string_view name) {
  for (int colour = 0; colour < kColourCount; ++colour) {
    if (EqualsNoCase(name, kColourNames[static_cast<std::size_t>(colour)])) return colour;
  }
  return std::nullopt;
}

std::string_view ColourName(int colour) {
  if (colour < 0 || colour >= kColourCount) return {};
  return kColourNames[static_cast<std::size_t>(colour)];
}

AttributeResult AttributeFromText(std::string_view text, const DisplayKind& kind) {
  // The text is not looked at here, so even an unreadable one gives no error.
  if (kind.monochrome) return {0x0700, display_error::kNone};
  const std::string upper = AsciiUpperCopy(text);
  // No colour name contains ON, so the first match is the separator. In "BLUE ON RED" the blanks
  // stay in the halves and neither matches.
  const std::size_t on = upper.find("ON");
  if (on == std::string::npos) return {0, display_error::kBadColour};
  const std::optional<int> foreground = ColourFromName(std::string_view(upper).substr(0, on));
  const std::optional<int> background = ColourFromName(std::string_view(upper).substr(on + 2));
  if (!foreground || !background) return {0, display_error::kBadColour};
  // WHITEONBLUE gives 1 * 1000h + 15 * 100h = 1F00h.
  auto attribute = static_cast<std::uint16_t>(*background * 0x1000 + *foreground * 0x100);
  if (kind.cga) attribute &= 0x7FFF;  // no bright backgrounds: 8 to 15 become 0 to 7
  return {attribute, display_error::kNone};
}

AttributeResult AttributeForName(std::string_view name, const DisplaySettings& settings) {
  if (settings.kind.monochrome) return {settings.monoMenuAttribute, display_error::kNone};
  if (EqualsNoCase(name, "NONE")) return {settings.popupAttribute, display_error::kNone};
  if (EqualsNoCase(name, "attn")) return {settings.attentionAttribute, display_error::kNone};
  return AttributeFromText(name, settings.kind);
}

std::uint16_t InverseAttribute(std::uint16_t attribute, const DisplayKind& kind) {
  if (kind.monochrome) {
    if ((attribute & 0x0F00) != 0) return 0x7000;
    if ((attribute & 0xF000) != 0) return 0x0700;
    return 0;
  }
  // 1F00h becomes F100h: a bright foreground carries its top bit into bit 15.
  return static_cast<std::uint16_t>(((attribute & 0x0F00) << 4) | ((attribute & 0xF000) >> 4) |
                                    (attribute & 0x00FF));
}

std::uint16_t GreyAttribute(std::uint16_t attribute) {
  return static_cast<std::uint16_t>((attribute & ~0x0F00) | 0x0700);
}

}  // namespace qm
