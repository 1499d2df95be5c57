// The presenter and clock for a run, from the host options.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "machine/machine_config.h"
#include "machine/presenter.h"

namespace qm {

struct ScreenOptions {
  bool headless = false;
  bool keysGiven = false;    // --keys (it may be empty)
  std::string keys;
  std::string keysFile;      // --keys-file; empty: none
  std::string screenLog;     // --screen-log; empty: none (works interactively too)
  bool realTime = false;     // --real-time: headless waits take real time
  std::string recordKeys;    // --record-keys; empty: none
  // The machine the keys are for: the key script's Insert and Eject words are
  // checked against its drives. nullptr: not checked before the run.
  const MachineConfig* machine = nullptr;
};

struct ScreenSetup {
  std::unique_ptr<Presenter> presenter;
  std::unique_ptr<TickClock> clock;
  std::string error;  // set (and nothing else) when the options cannot be met
  bool ok() const { return error.empty(); }
};

// Headless: key script from --keys or --keys-file (not both), virtual clock
// unless realTime. Interactive: the ncurses presenter (keys options are an
// error there), real clock. Then the screen log and the recorder around it.
// Errors are one line naming the option: "--keys-file k.txt: word 3 ...";
// that includes an Insert or Eject word naming a drive or disk the machine
// does not have.
// diagnostics: where the headless presenter reports a used-up script.
ScreenSetup MakeScreen(const ScreenOptions& options, std::ostream& diagnostics);

}  // namespace qm
