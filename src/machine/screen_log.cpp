#include "machine/screen_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/cp437.h"

namespace qm {
namespace {

bool ShowsBlank(std::uint8_t code) { return code == 0x20 || code == 0x00 || code == 0xFF; }

// Forwards everything; dumps the screen before each key is read and at the end.
class ScreenLoggingPresenter final : public Presenter {
 public:
  ScreenLoggingPresenter(std::unique_ptr<Presenter> inner, std::unique_ptr<ScreenLog> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}

  void Show(const VideoMemory& video) override { inner_->Show(video); }
  bool KeyAvailable(const VideoMemory& video) override { return inner_->KeyAvailable(video); }
  std::uint16_t ReadKey(const VideoMemory& video) override {
    log_->DumpWaiting(video);
    return inner_->ReadKey(video);
  }
  void FlushKeys() override { inner_->FlushKeys(); }
  void Tone(unsigned hertz) override { inner_->Tone(hertz); }
  bool OwnsTerminal() const override { return inner_->OwnsTerminal(); }
  void Suspend() override { inner_->Suspend(); }
  void Resume(const VideoMemory& video) override { inner_->Resume(video); }
  void ConnectMediaChanger(MediaChanger changer) override { inner_->ConnectMediaChanger(std::move(changer)); }
  bool Finish(const VideoMemory& video, int exitCode) override {
    if (!finished_) {
      finished_ = true;
      log_->DumpEnd(video, exitCode);
    }
    return inner_->Finish(video, exitCode);
  }

 private:
  std::unique_ptr<Presenter> inner_;
  std::unique_ptr<ScreenLog> log_;
  bool finished_ = false;
};

}  // namespace

std::string FormatScreenRows(const VideoMemory& video) {
  std::string rows;
  rows.reserve(kScreenRows * (kScreenColumns + 1));
  for (int row = 0; row < kScreenRows; ++row) {
    int length = kScreenColumns;
    while (length > 0 && ShowsBlank(video.At(row, length - 1).character)) --length;
    for (int column = 0; column < length; ++column) AppendUtf8(rows, Cp437Glyph(video.At(row, column).character));
    rows += '\n';
  }
  return rows;
}

std::string FormatWaitingDump(const VideoMemory& video, unsigned screenNumber) {
  char header[64];
  std::snprintf(header, sizeof header, "--- screen %u: waiting for a key ---\n", screenNumber);
  return header + FormatScreenRows(video);
}

std::string FormatEndDump(const VideoMemory& video, unsigned screenNumber, int exitCode) {
  char header[80];
  std::snprintf(header, sizeof header, "--- screen %u: end, exit code %d ---\n", screenNumber, exitCode);
  return header + FormatScreenRows(video);
}

ScreenLog::ScreenLog(std::ostream& out) : out_(&out) {}

std::unique_ptr<ScreenLog> ScreenLog::OpenFile(const std::string& path, std::string& error) {
  std::unique_ptr<ScreenLog> log(new ScreenLog());
  errno = 0;
  log->file_.open(path, std::ios::out | std::ios::app | std::ios::binary);
  if (!log->file_) {
    error = "cannot open the screen log " + path + ": " + (errno != 0 ? std::strerror(errno) : "unknown error");
    return nullptr;
  }
  log->out_ = &log->file_;
  return log;
}

void ScreenLog::Write(const std::string& dump) {
  out_->write(dump.data(), static_cast<std::streamsize>(dump.size()));
  out_->flush();
}

void ScreenLog::DumpWaiting(const VideoMemory& video) { Write(FormatWaitingDump(video, ++count_)); }

void ScreenLog::DumpEnd(const VideoMemory& video, int exitCode) { Write(FormatEndDump(video, ++count_, exitCode)); }

std::unique_ptr<Presenter> MakeScreenLoggingPresenter(std::unique_ptr<Presenter> inner,
                                                      std::unique_ptr<ScreenLog> log) {
  return std::make_unique<ScreenLoggingPresenter>(std::move(inner), std::move(log));
}

}  // namespace qm
