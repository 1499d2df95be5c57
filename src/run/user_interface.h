// The text user interface of one installation run: the screen, the window
// stack, the prompt settings, the key reader and the prompts, wired to the
// run's catalog and error reporter. The Installer holds one.
#pragma once

#include <functional>
#include <string>

#include "tui/key_reader.h"
#include "tui/prompt_settings.h"
#include "tui/prompts.h"
#include "tui/screen.h"
#include "tui/window_stack.h"

namespace qm {

class Installer;

struct TextUserInterface {
  // Builds the widgets on the run's machine, catalog and run state; the
  // run's wiring connects the prompts' hooks and the bound keys.
  explicit TextUserInterface(Installer& installer);
  TextUserInterface(const TextUserInterface&) = delete;
  TextUserInterface& operator=(const TextUserInterface&) = delete;

  Screen screen;
  WindowStack windows;
  PromptSettings settings;
  KeyReader keys;
  Prompts prompts;
  // Runs the statements of the named procedure until it returns to the call
  // depth it started at: the control flow's RunBoundProcedure, set by the
  // run's wiring. While it is empty a bound key reaches the prompt as an
  // ordinary key.
  std::function<void(const std::string& procedure)> runProcedure;
};

// The key reader's step for a key bound by LetButton: when the key has a
// procedure and no bound procedure is running, the procedure runs with the
// screen, the display settings, ESCAPED, the one-moment and sound switches
// saved and put back afterwards; true when it ran.
bool RunBoundKey(Installer& installer, std::uint16_t key);

}  // namespace qm
