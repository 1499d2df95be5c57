#include "machine/headless_presenter.h"

#include "base/run_end.h"

namespace qm {

HeadlessPresenter::HeadlessPresenter(std::vector<ScriptedKey> keys, std::ostream& diagnostics)
    : keys_(std::move(keys)), diagnostics_(diagnostics) {}

void HeadlessPresenter::Show(const VideoMemory&) {}

bool HeadlessPresenter::KeyAvailable(const VideoMemory&) { return next_ < keys_.size() && keys_[next_].typedAhead; }

std::uint16_t HeadlessPresenter::ReadKey(const VideoMemory&) {
  ++waits_;
  if (next_ >= keys_.size()) {
    diagnostics_ << "quillmar: the key script is used up while the installer waits for a key (screen " << waits_
                 << ")\n";
    diagnostics_.flush();
    throw RunEnd{255};
  }
  return keys_[next_++].code;
}

void HeadlessPresenter::FlushKeys() {}

void HeadlessPresenter::Tone(unsigned hertz) {
  if (hertz != 0 && !toneOn_) ++toneStarts_;
  toneOn_ = hertz != 0;
}

void HeadlessPresenter::Finish(const VideoMemory&, int) {}

std::unique_ptr<Presenter> MakeHeadlessPresenter(std::vector<ScriptedKey> keys, std::ostream& diagnostics) {
  return std::make_unique<HeadlessPresenter>(std::move(keys), diagnostics);
}

}  // namespace qm
