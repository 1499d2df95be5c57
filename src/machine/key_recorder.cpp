/*
 * Wraps a presenter and passes its calls through, while noting keys and disk changes in a
 * KeyScriptWriter and copying the script text to a file. ReadKey and the media changer hand the
 * writer's changed offset to Store, which decides what part of the text goes out. Finish or the
 * destructor ends the script through Complete. A write error ends the recording but not the run.
 */
#include "machine/key_recorder.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "machine/key_script.h"

namespace qm {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class KeyRecorder final : public Presenter {
 public:
  KeyRecorder(std::unique_ptr<Presenter> inner, std::unique_ptr<std::FILE, FileCloser> file, std::string path)
      : inner_(std::move(inner)), file_(std::move(file)), path_(std::move(path)), writer_(kRecordingHeader) {
    // A regular file is rewritten from the changed offset and so is a complete
    // script at every moment; a pipe only ever gets the part that can no longer change.
    seekable_ = std::fseek(file_.get(), 0, SEEK_SET) == 0;
    Store(0);
  }
  ~KeyRecorder() override { Complete(); }

  void Show(const VideoMemory& video) override { inner_->Show(video); }
  bool KeyAvailable(const VideoMemory& video) override {
    bool available = inner_->KeyAvailable(video);
    if (available) availableSeen_ = true;
    return available;
  }
  std::uint16_t ReadKey(const VideoMemory& video) override {
    std::uint16_t code = inner_->ReadKey(video);
    // Each read uses up the flag, even one that returns no key, so a check marks only the next
    // read.
    bool typedAhead = availableSeen_;
    availableSeen_ = false;
    if (code != 0) Store(writer_.Append({code, typedAhead}));
    return code;
  }
  void FlushKeys() override {
    availableSeen_ = false;
    inner_->FlushKeys();
  }
  void Tone(unsigned hertz) override { inner_->Tone(hertz); }
  bool OwnsTerminal() const override { return inner_->OwnsTerminal(); }
  void Suspend() override { inner_->Suspend(); }
  void Resume(const VideoMemory& video) override { inner_->Resume(video); }
  // Disks changed by a key script are written down too, so that the recording
  // replays the same run.
  void ConnectMediaChanger(MediaChanger changer) override {
    inner_->ConnectMediaChanger([this, changer = std::move(changer)](char letter, std::optional<std::size_t> medium) {
      std::string problem = changer ? changer(letter, medium) : std::string("the machine changes no disks");
      // An empty problem means the disk was changed, and only then is it recorded. The script
      // counts media from one: index 1 in drive A becomes Insert:A:2, and no medium becomes
      // Eject:A.
      if (problem.empty()) {
        std::string word = medium ? "Insert:" + std::string(1, letter) + ":" + std::to_string(*medium + 1)
                                  : "Eject:" + std::string(1, letter);
        Store(writer_.AppendWord(word));
      }
      return problem;
    });
  }
  bool Finish(const VideoMemory& video, int exitCode) override {
    Complete();
    return inner_->Finish(video, exitCode);
  }

 private:
  void Store(std::size_t changedFrom) {
    if (!file_ || failed_) return;
    const std::string& text = writer_.Text();
    std::size_t from = changedFrom;
    std::size_t to = text.size();
    if (!seekable_) {
      from = written_;
      // With 40 characters and a run open, 39 go out and the last is kept back until a later call.
      if (writer_.RunOpen() && !complete_) to = text.size() - 1;  // the closing quote may still move
      if (to <= from) return;
    } else if (std::fseek(file_.get(), static_cast<long>(from), SEEK_SET) != 0) {
      Fail();
      return;
    }
    if (std::fwrite(text.data() + from, 1, to - from, file_.get()) != to - from || std::fflush(file_.get()) != 0) {
      Fail();
      return;
    }
    written_ = to;
  }
  void Complete() {
    if (complete_) return;
    // Set before Store, which could otherwise hold back the last character; it also makes the
    // destructor's call after Finish do nothing.
    complete_ = true;
    std::size_t changedFrom = writer_.EndLine();
    Store(seekable_ ? changedFrom : written_);
  }
  void Fail() {
    // Store returns early from now on, so the message appears once.
    failed_ = true;
    std::cerr << "quillmar: cannot write the key recording " << path_ << ": " << std::strerror(errno) << "\n";
  }

  std::unique_ptr<Presenter> inner_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  KeyScriptWriter writer_;
  bool seekable_ = false;
  bool availableSeen_ = false;
  bool complete_ = false;
  bool failed_ = false;
  std::size_t written_ = 0;
};

}  // namespace

// `inner` is taken by value, so it is destroyed when the file cannot be created.
std::unique_ptr<Presenter> MakeKeyRecorder(std::unique_ptr<Presenter> inner, const std::string& path,
                                           std::string& error) {
  // C does not require fopen to set errno, so a zero left here means no reason is known.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot create the key recording " + path + ": " + (errno != 0 ? std::strerror(errno) : "unknown error");
    return nullptr;
  }
  return std::make_unique<KeyRecorder>(std::move(inner), std::move(file), path);
}

}  // namespace qm
