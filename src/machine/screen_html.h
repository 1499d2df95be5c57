// The screen log as a self-contained HTML page: each dump a grid of cells
// in the 16 text-mode colours (bright backgrounds when blinking is off), the
// code page 437 glyphs, the cursor underlined, the dump's header line as its
// caption. No scripts and no external files: the page opens anywhere.
#pragma once

#include <string>
#include <string_view>

#include "machine/video_memory.h"

namespace qm {

// The page up to the first screen: styles for the colours and the grid.
std::string HtmlPageStart();
// One dump: <figure> with the caption and the 25 rows. Each row is one line
// of <span class="fF bB">...</span> runs (F, B the BIOS colour numbers; "k"
// added for a blinking cell, "cur" for the cell under a visible cursor).
std::string HtmlScreen(const VideoMemory& video, std::string_view caption);
std::string HtmlPageEnd();

}  // namespace qm
