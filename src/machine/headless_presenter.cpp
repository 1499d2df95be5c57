/*
 * Answers key requests from a fixed script and draws nothing. `next_` walks the keys and
 * `nextChange_` the disk changes; ReadKey, and KeyAvailable when it sees a typed-ahead key, first
 * bring the disks up to date through ChangeMedia. A used-up script or a failed change ends the run
 * by exception.
 */
#include "machine/headless_presenter.h"

#include "base/run_end.h"

namespace qm {

HeadlessPresenter::HeadlessPresenter(std::vector<ScriptedKey> keys, std::ostream& diagnostics,
                                     std::vector<ScriptedMediaChange> mediaChanges)
    : keys_(std::move(keys)), mediaChanges_(std::move(mediaChanges)), diagnostics_(diagnostics) {}

void HeadlessPresenter::Show(const VideoMemory&) {}

bool HeadlessPresenter::KeyAvailable(const VideoMemory&) {
  // Decided before ChangeMedia, so a poll that reports no key leaves the disks alone.
  if (next_ >= keys_.size() || !keys_[next_].typedAhead) return false;
  // The user changed the disk before typing the key ahead.
  ChangeMedia();
  return true;
}

std::uint16_t HeadlessPresenter::ReadKey(const VideoMemory&) {
  ++waits_;
  ChangeMedia();
  if (next_ >= keys_.size()) {
    diagnostics_ << "quillmar: the key script is used up while the installer waits for a key (screen " << waits_
                 << ")\n";
    diagnostics_.flush();
    throw RunEnd{255};
  }
  return keys_[next_++].code;
}

void HeadlessPresenter::ChangeMedia() {
  // A change with beforeKey 2 is due once two keys have been taken. Several changes before one key
  // run in script order, which relies on the list being sorted by beforeKey.
  while (nextChange_ < mediaChanges_.size() && mediaChanges_[nextChange_].beforeKey <= next_) {
    const ScriptedMediaChange& change = mediaChanges_[nextChange_++];
    std::string problem = changer_ ? changer_(change.letter, change.medium) : "cannot be carried out without a machine";
    if (problem.empty()) continue;
    diagnostics_ << "quillmar: key script: " << MediaChangeError(change, std::move(problem)).Describe() << "\n";
    diagnostics_.flush();
    throw RunEnd{255};
  }
}

void HeadlessPresenter::FlushKeys() {}

void HeadlessPresenter::Tone(unsigned hertz) {
  // Moving from one pitch to another is no new start: 440, 880, 0, 440 counts as two.
  if (hertz != 0 && !toneOn_) ++toneStarts_;
  toneOn_ = hertz != 0;
}

bool HeadlessPresenter::Finish(const VideoMemory&, int) { return false; }

std::unique_ptr<Presenter> MakeHeadlessPresenter(std::vector<ScriptedKey> keys, std::ostream& diagnostics,
                                                 std::vector<ScriptedMediaChange> mediaChanges) {
  return std::make_unique<HeadlessPresenter>(std::move(keys), diagnostics, std::move(mediaChanges));
}

}  // namespace qm
