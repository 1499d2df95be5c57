/*
 * Applies the text of a settings statement to a live screen. A setter parses the text first,
 * mostly through the helpers of the display settings, then writes the result into the screen's
 * settings and last redraws the background or the main frame where the change must show at once.
 * The write has to come before the redraw, which takes no arguments.
 */
#include "tui/display_setters.h"

#include "base/ascii_text.h"
#include "tui/attributes.h"

namespace qm {

// Gives a reference into the settings, so the caller assigns through it. kScreen leaves the switch
// to reach the final return, which also serves a value outside the enumeration.
std::uint16_t& AttributeOf(DisplaySettings& settings, AttributeSetting which) {
  switch (which) {
    case AttributeSetting::kPopup: return settings.popupAttribute;
    case AttributeSetting::kAttention: return settings.attentionAttribute;
    case AttributeSetting::kShadow: return settings.shadowAttribute;
    case AttributeSetting::kMonoMenu: return settings.monoMenuAttribute;
    case AttributeSetting::kTopLine: return settings.topLineAttribute;
    case AttributeSetting::kBottomLine: return settings.bottomLineAttribute;
    case AttributeSetting::kScreen: break;
  }
  return settings.screenAttribute;
}

int SetAttributeFromText(Screen& screen, AttributeSetting which, std::string_view text) {
  // The display kind takes part in reading the colour, so it must be set in the settings before
  // this runs.
  const AttributeResult result = AttributeFromText(text, screen.Settings().kind);
  if (!result.Ok()) return result.error;
  AttributeOf(screen.Settings(), which) = result.attribute;
  if (which == AttributeSetting::kScreen) screen.DrawBackground();
  return display_error::kNone;
}

int SetBackgroundCharacter(Screen& screen, std::string_view text) {
  std::uint8_t character = 0;
  if (const int error = ParseBackgroundCharacter(text, character); error != display_error::kNone) return error;
  screen.Settings().backgroundCharacter = character;
  screen.DrawBackground();
  return display_error::kNone;
}

int SetMainBorder(Screen& screen, std::string_view text) {
  // Has no value until the name matches, so it must not be read on the error path.
  BorderStyle style;
  if (!BorderStyleFromName(text, style)) return display_error::kBadMainBorder;
  screen.Settings().mainBorder = style;
  screen.DrawMainFrame();
  return display_error::kNone;
}

int SetPopupBorder(Screen& screen, std::string_view text) { return SetPopupBorderFromText(screen.Settings(), text); }

int SetShadows(Screen& screen, std::string_view text) { return SetShadowsFromText(screen.Settings(), text); }

// Returns no code because no text is refused: one that is too long is cut.
void SetTopLine(Screen& screen, std::string_view text) {
  screen.Settings().topLine = LineTextFromArgument(text);
  screen.DrawMainFrame();
}

void SetBottomLine(Screen& screen, std::string_view text) {
  screen.Settings().bottomLine = LineTextFromArgument(text);
  screen.DrawMainFrame();
}

int SetDirectVideoFromText(Screen& screen, std::string_view text) {
  // Tested before the word is read, so even a word that is neither ON nor OFF gives kNone here.
  if (screen.DirectVideoLocked()) return display_error::kNone;  // -C: the statement is ignored entirely
  bool on;
  if (EqualsNoCase(text, "ON")) {
    on = true;
  } else if (EqualsNoCase(text, "OFF")) {
    on = false;
  } else {
    return display_error::kBadDirectVideoSwitch;
  }
  screen.SetDirectVideo(on);
  return display_error::kNone;
}

}  // namespace qm
