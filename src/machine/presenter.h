// A presenter shows the video memory and supplies keys: the terminal
// (ncursesw) for interactive runs, a key script and a screen log for headless
// ones. The machine owns one and calls it for every screen and key service.
// Factories: screen_setup.h (from the host options), ncurses_presenter.h,
// headless_presenter.h, screen_log.h and key_recorder.h (decorators).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "machine/video_memory.h"

namespace qm {

// BIOS key codes: an ordinary key is its character, an extended key is its scan code x 256.
namespace key {
inline constexpr std::uint16_t kCtrlC = 3, kBackspace = 8, kTab = 9, kCtrlEnter = 10, kEnter = 13, kCtrlX = 24,
                               kEsc = 27, kSpace = 32;
inline constexpr std::uint16_t kF1 = 0x3B00, kF10 = 0x4400, kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900,
                               kLeft = 0x4B00, kRight = 0x4D00, kEnd = 0x4F00, kDown = 0x5000, kPgDn = 0x5100,
                               kIns = 0x5200, kDel = 0x5300;
// Keys the installer does not name but a terminal delivers (enhanced-keyboard codes).
inline constexpr std::uint16_t kShiftTab = 0x0F00, kF11 = 0x8500, kF12 = 0x8600;
constexpr std::uint16_t F(int n) { return static_cast<std::uint16_t>(kF1 + (n - 1) * 0x100); }  // F1..F10
}  // namespace key

// Puts disk `medium` (0-based) into drive `letter` by hand, or takes the disk
// out (nullopt); answers why it cannot be done, or empty when it is done.
using MediaChanger = std::function<std::string(char letter, std::optional<std::size_t> medium)>;

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The cells changed (or may have): show them.
  virtual void Show(const VideoMemory& video) = 0;
  // A key is waiting (BIOS key-available). Never blocks. Code that waits for a
  // key calls ReadKey; polling this is for "has the user pressed something while
  // I was busy" (a headless presenter reports only keys scripted as typed ahead,
  // see headless_presenter.h).
  virtual bool KeyAvailable(const VideoMemory& video) = 0;
  // Waits for the next key and returns its BIOS code (never 0). A headless
  // presenter whose key script is used up ends the run (throws RunEnd{255})
  // with a message on stderr.
  virtual std::uint16_t ReadKey(const VideoMemory& video) = 0;
  // Discards typed-ahead keys (a headless presenter keeps its script).
  virtual void FlushKeys() = 0;
  // The speaker: a tone of the given frequency; 0 Hz switches it off.
  virtual void Tone(unsigned hertz) = 0;
  // True while the presenter draws on the terminal itself, so that text
  // written to standard output would be lost behind (or garble) its display.
  virtual bool OwnsTerminal() const { return false; }
  // A child program gets the terminal (Suspend: the ordinary terminal mode
  // back, the full-screen display left) and gives it back (Resume: the
  // presenter's mode again, every cell redrawn). Presenters without a
  // terminal do nothing.
  virtual void Suspend() {}
  virtual void Resume(const VideoMemory& video) { (void)video; }
  // The machine's way of changing disks, for a key script's Insert and Eject
  // words (headless_presenter.h); decorators hand it on. Others ignore it.
  virtual void ConnectMediaChanger(MediaChanger changer) { (void)changer; }
  // The run is over: last screen-log dump, terminal restored. Only the first
  // call counts; the presenter may be destroyed afterwards or not at all.
  // True when the terminal was left showing the final screen itself, console
  // text written while the presenter held the terminal included, so that text
  // must not be printed again.
  virtual bool Finish(const VideoMemory& video, int exitCode) = 0;
};

// The BIOS tick clock, 18.2 ticks a second: real in interactive runs, virtual
// (waits cost nothing) in headless ones. Factories in tick_clock.h.
class TickClock {
 public:
  virtual ~TickClock() = default;
  virtual std::uint32_t Ticks() = 0;            // ticks since midnight, as the BIOS counts them
  virtual void WaitTicks(std::uint32_t count) = 0;
  virtual void WaitMilliseconds(std::uint32_t ms) = 0;
};

}  // namespace qm
