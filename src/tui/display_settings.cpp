/*
 * Turns the words and codes of settings statements into stored display values, without touching
 * the screen. The two setters write straight into the settings, while the other functions hand a
 * value back for the caller to store and draw. Words are compared without regard to case, and a
 * refused text leaves the target as it was.
 */
#include "tui/display_settings.h"

#include "base/ascii_text.h"

namespace qm {

BorderCharacters BorderCharactersFor(BorderStyle style) {
  switch (style) {
    case BorderStyle::kDouble:
      // The order is that of the struct's fields: horizontal, vertical, top left, top right,
      // bottom left, bottom right.
      return {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};
    case BorderStyle::kWide:
      return {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB};
    case BorderStyle::kNone:
    case BorderStyle::kSingle:
      break;
  }
  return {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};
}

bool BorderStyleFromName(std::string_view name, BorderStyle& style) {
  struct Named {
    std::string_view name;
    BorderStyle style;
  };
  static constexpr Named kStyles[] = {{"NONE", BorderStyle::kNone},
                                      {"SINGLE", BorderStyle::kSingle},
                                      {"DOUBLE", BorderStyle::kDouble},
                                      {"WIDE", BorderStyle::kWide}};
  for (const Named& entry : kStyles) {
    if (EqualsNoCase(name, entry.name)) {
      style = entry.style;
      return true;
    }
  }
  return false;
}

int SetPopupBorderFromText(DisplaySettings& settings, std::string_view text) {
  BorderStyle style;
  if (!BorderStyleFromName(text, style)) return display_error::kBadPopupBorder;
  settings.popupBorder = style;
  if (style != BorderStyle::kNone) settings.popupBorderCharacters = BorderCharactersFor(style);
  return display_error::kNone;
}

int SetShadowsFromText(DisplaySettings& settings, std::string_view text) {
  if (EqualsNoCase(text, "on")) {
    settings.shadows = true;
  } else if (EqualsNoCase(text, "off")) {
    settings.shadows = false;
  } else {
    return display_error::kBadShadowSwitch;
  }
  return display_error::kNone;
}

namespace {

// Answers 0 to 15, or -1 for a character that is no hexadecimal digit; 'b' and 'B' both give 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiUpper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int ParseBackgroundCharacter(std::string_view text, std::uint8_t& character) {
  text = TrimBlanksAndTabs(text);
  // The size tests keep at least one character: "0x" or "h" alone is not stripped and then fails
  // as a non-digit. Both marks may appear together, so "0xB1h" is read as B1.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) text.remove_suffix(1);
  if (text.empty()) return display_error::kBadBackgroundCharacter;
  unsigned value = 0;
  for (char c : text) {
    int digit = HexDigit(c);
    if (digit < 0) return display_error::kBadBackgroundCharacter;
    value = value * 16 + static_cast<unsigned>(digit);
    // Checked at each digit, so value stays small however long the text is. "B1" gives 11, then 11
    // * 16 + 1 = 177; "100" reaches 256 and is refused, while "0041" passes.
    if (value > 0xFF) return display_error::kBadBackgroundCharacter;  // not one character code
  }
  character = static_cast<std::uint8_t>(value);
  return display_error::kNone;
}

std::string LineTextFromArgument(std::string_view text) {
  // The size test stops a single quote from counting as both ends. Quotes go before the cut, so
  // they do not use up the line's limit.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  if (text.size() > kScreenLineLimit) text = text.substr(0, kScreenLineLimit);
  return std::string(text);
}

}  // namespace qm
