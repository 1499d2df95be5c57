// The screen log as an asciinema v2 recording: a header line, then one event
// line [seconds, "o", text] for each screen change, the text being the
// terminal output that draws the changed rows (16 colours, bright
// backgrounds or blinking as the blink switch says, the cursor). Time is the
// machine's: virtual in headless runs, so a recording of a long install
// replays at the pace the installer waited.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/video_memory.h"

namespace qm {

// {"version": 2, "width": 80, "height": 25, ...} and a line break.
std::string CastHeader();

// Turns successive screens into event lines, each holding only the rows that
// changed since the last one (the first draws everything).
class CastRecorder {
 public:
  // The event line for this screen at that time, or empty when nothing
  // visible changed.
  std::string Frame(const VideoMemory& video, double seconds);

 private:
  std::optional<std::array<Cell, kScreenRows * kScreenColumns>> shown_;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  bool cursorHidden_ = true;
  bool blink_ = true;
};

}  // namespace qm
