// The interactive presenter: the terminal through ncursesw.
//
// The 80 x 25 cells are drawn with their code page 437 glyphs in 16 foreground
// and 16 background colours, centred in a larger terminal; a smaller one gets
// a notice until it is large enough, and keys typed while the notice stands
// are thrown away with a beep. Keys arrive as BIOS codes (Alt with a
// letter or digit too, from the Esc prefix terminals send); the terminal is in
// raw mode, so Ctrl-C, Ctrl-S and Ctrl-Z are keys, not signals. The terminal
// is taken over at the first screen or key call (so that start-up messages
// printed before the window system still reach the ordinary console) and given
// back by Finish, the destructor, process exit, SIGINT, SIGTERM, SIGHUP
// (restored, then the signal's default action) and the crash signals (restored,
// then re-raised). At Finish the terminal shows what the DOS screen ends
// with: behind an alternate screen the user's own screen comes back when the
// installer restored it; otherwise (its own end screen, or a terminal without
// an alternate screen) the terminal is cleared and the final screen written
// as text, the cursor below it. A signal clears a terminal without an
// alternate screen. The speaker is the terminal bell, rung once when a tone starts.
#pragma once

#include <memory>
#include <string>

#include "machine/presenter.h"

namespace qm {

// Null and a message ("standard input and output must be a terminal ...")
// when the process has no usable terminal. Only one may exist at a time.
std::unique_ptr<Presenter> MakeNcursesPresenter(std::string& error);

}  // namespace qm
