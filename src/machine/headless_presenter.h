// The headless presenter: no terminal. Keys come from a key script
// (key_script.h); the screen is not shown anywhere (wrap it with
// MakeScreenLoggingPresenter for a screen log).
//
// Keys and waiting: each scripted key is the answer typed when the installer
// waits for a key (ReadKey). A key-available check never sees those answers,
// so polling while busy (the copy engine's "press a key to interrupt") cannot
// swallow a key meant for a later prompt; only keys scripted as typed ahead
// (~Esc) are reported available, and only when they are next in the script.
// FlushKeys discards nothing: every key in the script was written on purpose.
// Code that waits for a key must call ReadKey, never poll KeyAvailable.
//
// Disks: a key script's Insert and Eject words (key_script.h) change the disk
// of a drive through the machine's media changer when the key reader reaches
// them: ReadKey carries out the words before the key it returns (and those at
// the end of the script before it reports the script used up), a key-available
// check those before a typed-ahead key it sees. A word that cannot be carried
// out (its drive is gone) writes "quillmar: key script: word N ... names drive
// D:, which the machine does not have" to the diagnostics stream and throws
// RunEnd{255}.
//
// When the script is used up while the installer waits for a key, ReadKey
// writes "quillmar: the key script is used up while the installer waits for a
// key (screen N)" to the diagnostics stream and throws RunEnd{255}.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

#include "machine/key_script.h"
#include "machine/presenter.h"

namespace qm {

class HeadlessPresenter final : public Presenter {
 public:
  // diagnostics: where the used-up message goes (standard error in real runs).
  HeadlessPresenter(std::vector<ScriptedKey> keys, std::ostream& diagnostics,
                    std::vector<ScriptedMediaChange> mediaChanges = {});

  void Show(const VideoMemory& video) override;
  bool KeyAvailable(const VideoMemory& video) override;
  std::uint16_t ReadKey(const VideoMemory& video) override;
  void FlushKeys() override;
  void Tone(unsigned hertz) override;
  bool Finish(const VideoMemory& video, int exitCode) override;
  void ConnectMediaChanger(MediaChanger changer) override { changer_ = std::move(changer); }

  std::size_t KeysLeft() const { return keys_.size() - next_; }
  std::size_t MediaChangesLeft() const { return mediaChanges_.size() - nextChange_; }
  unsigned ToneStarts() const { return toneStarts_; }  // tones switched on (0 Hz to non-zero)

 private:
  // Carries out the media words that stand before key `next_`.
  void ChangeMedia();

  std::vector<ScriptedKey> keys_;
  std::size_t next_ = 0;
  std::vector<ScriptedMediaChange> mediaChanges_;
  std::size_t nextChange_ = 0;
  MediaChanger changer_;
  std::ostream& diagnostics_;
  unsigned waits_ = 0;
  unsigned toneStarts_ = 0;
  bool toneOn_ = false;
};

std::unique_ptr<Presenter> MakeHeadlessPresenter(std::vector<ScriptedKey> keys, std::ostream& diagnostics,
                                                 std::vector<ScriptedMediaChange> mediaChanges = {});

}  // namespace qm
