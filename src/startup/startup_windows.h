// The window system's part of the start-up and of the run: the window system
// started once the language module is loaded and the ON DRIVE question
// asked in a window.
#pragma once

namespace qm {

class Installer;

// Hides the cursor until the window system shows it where it wants it.
void HideCursorAtStart(Installer& installer);

// Starts the window system: display kind from the survey and -M, the direct
// video setting (locked off by -C), DelayScreenDraw, the hooks that end the
// run, and UiReady for the error reporter.
void StartWindowSystem(Installer& installer);

// ON DRIVE x: asks whether the forced drive is removable, in the attention
// colours, and records the answer in the drive map.
void AskForcedDriveKind(Installer& installer);

}  // namespace qm
