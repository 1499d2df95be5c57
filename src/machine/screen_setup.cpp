/*
 * Turns the host options into a ready presenter and clock, or into a result that holds just an
 * error text. Control runs in a fixed order: the key script is read and checked, the screen log is
 * opened, the presenter and clock are made, and then the log and the recorder are wrapped around
 * the presenter. A failed step returns at once, and what earlier steps built is released by its
 * owning pointers.
 */
#include "machine/screen_setup.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "machine/headless_presenter.h"
#include "machine/key_recorder.h"
#include "machine/key_script.h"
#include "machine/ncurses_presenter.h"
#include "machine/screen_log.h"
#include "machine/tick_clock.h"

namespace qm {
namespace {

ScreenSetup Failed(std::string error) {
  ScreenSetup setup;
  setup.error = std::move(error);
  return setup;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  // Opening a stream need not set errno, so it is cleared first; otherwise a leftover value from
  // an earlier call could be reported as the reason.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot read it: ") + (errno != 0 ? std::strerror(errno) : "unknown error");
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file sets the fail bit on the output stream, not on this one, so it passes here and
  // yields an empty text.
  if (in.bad()) {
    error = "cannot read it";
    return false;
  }
  text = content.str();
  return true;
}

// A parse error, or a media word the machine's drives cannot carry out.
std::optional<KeyScriptError> ScriptError(const KeyScriptParse& parse, const ScreenOptions& options) {
  // The media words are compared with the drives only after a clean parse, so a syntax error is
  // reported first.
  if (!parse.ok()) return parse.error;
  if (options.machine) return CheckMediaChanges(parse, *options.machine);
  return std::nullopt;
}

}  // namespace

ScreenSetup MakeScreen(const ScreenOptions& options, std::ostream& diagnostics) {
  const bool keysFileGiven = !options.keysFile.empty();
  std::vector<ScriptedKey> keys;
  std::vector<ScriptedMediaChange> mediaChanges;
  if (options.headless) {
    if (options.keysGiven && keysFileGiven) return Failed("--keys and --keys-file cannot be used together");
    // Tests the flag rather than the text, so an empty --keys still goes through the parser as a
    // script.
    if (options.keysGiven) {
      KeyScriptParse parse = ParseKeyScript(options.keys, KeyScriptSource::kInline);
      if (std::optional<KeyScriptError> error = ScriptError(parse, options)) return Failed("--keys: " + error->Describe());
      keys = std::move(parse.keys);
      mediaChanges = std::move(parse.mediaChanges);
    } else if (keysFileGiven) {
      std::string text;
      std::string error;
      if (!ReadWholeFile(options.keysFile, text, error)) return Failed("--keys-file " + options.keysFile + ": " + error);
      KeyScriptParse parse = ParseKeyScript(text, KeyScriptSource::kFile);
      if (std::optional<KeyScriptError> error = ScriptError(parse, options)) {
        return Failed("--keys-file " + options.keysFile + ": " + error->Describe());
      }
      keys = std::move(parse.keys);
      mediaChanges = std::move(parse.mediaChanges);
    }
  } else {
    if (options.keysGiven) return Failed("--keys needs --headless (keys are typed in the terminal otherwise)");
    if (keysFileGiven) return Failed("--keys-file needs --headless (keys are typed in the terminal otherwise)");
  }

  std::unique_ptr<ScreenLog> log;
  // Opened before a presenter exists, so a log that cannot be opened is reported without ncurses
  // having been started.
  if (!options.screenLog.empty()) {
    std::string error;
    log = ScreenLog::OpenFile(options.screenLog, error);
    if (!log) return Failed("--screen-log: " + error);
  }

  ScreenSetup setup;
  if (options.headless) {
    setup.presenter = MakeHeadlessPresenter(std::move(keys), diagnostics, std::move(mediaChanges));
    setup.clock = options.realTime ? MakeRealTickClock() : MakeVirtualTickClock();
  } else {
    std::string error;
    setup.presenter = MakeNcursesPresenter(error);
    if (!setup.presenter) return Failed(error);
    setup.clock = MakeRealTickClock();
  }
  // Each wrapper takes ownership of the presenter so far. With both options set, the recorder is
  // outermost and holds the logging presenter, which holds the real one.
  if (log) setup.presenter = MakeScreenLoggingPresenter(std::move(setup.presenter), std::move(log));
  if (!options.recordKeys.empty()) {
    std::string error;
    setup.presenter = MakeKeyRecorder(std::move(setup.presenter), options.recordKeys, error);
    if (!setup.presenter) return Failed("--record-keys: " + error);
  }
  return setup;
}

}  // namespace qm
