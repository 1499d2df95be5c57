// The setters behind the display's settings statements. Each takes the
// statement's expanded argument, changes the setting (redrawing where the
// statement redraws) and returns 0 or the error code for the reporter; on
// error nothing changes. The missing-argument check is the statement's.
#pragma once

#include <cstdint>
#include <string_view>

#include "tui/screen.h"

namespace qm {

// Which attribute a Set...AttrTo statement sets.
enum class AttributeSetting : std::uint8_t { kScreen, kPopup, kAttention, kShadow, kMonoMenu, kTopLine, kBottomLine };

std::uint16_t& AttributeOf(DisplaySettings& settings, AttributeSetting which);

// SetScreenAttrTo redraws the background; the others take effect at the
// next drawing. An unreadable colour text: 107 (never on monochrome displays).
int SetAttributeFromText(Screen& screen, AttributeSetting which, std::string_view text);
// SetBackgroundCharTo: a hexadecimal code (106 when not), then the background.
int SetBackgroundCharacter(Screen& screen, std::string_view text);
// SetMainBorderTo: NONE, SINGLE, DOUBLE or WIDE (109), then the frame; the cursor stays.
int SetMainBorder(Screen& screen, std::string_view text);
// SetPopupBorderTo: 110 for other words; NONE keeps the characters undrawn.
int SetPopupBorder(Screen& screen, std::string_view text);
// SetShadows: on or off (111).
int SetShadows(Screen& screen, std::string_view text);
// SetTopLineTo, SetBottomLineTo: quotes removed, at most 80 characters; the frame redrawn.
void SetTopLine(Screen& screen, std::string_view text);
void SetBottomLine(Screen& screen, std::string_view text);
// SetDirectVideo: ON or OFF (146); ignored after the command line's -C.
int SetDirectVideoFromText(Screen& screen, std::string_view text);

}  // namespace qm
