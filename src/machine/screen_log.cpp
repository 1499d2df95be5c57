/*
 * Writes numbered screen dumps, or a recording of screen changes, while a wrapped presenter does
 * the real work. ScreenLoggingPresenter passes Show, ReadKey and Finish to the log before
 * forwarding them. ScreenLog starts its document in Start, sends each dump through Dump in the
 * chosen form, and closes it in DumpEnd or, for an HTML page left open, in the destructor. The
 * count_ shared by both kinds of dump keeps the numbers consecutive.
 */
#include "machine/screen_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/ascii_text.h"
#include "machine/cp437.h"
#include "machine/screen_html.h"
#include "machine/tick_clock.h"

namespace qm {
namespace {

// Looks at the character alone, so trailing blanks with a coloured background are trimmed from a
// text dump too.
bool ShowsBlank(std::uint8_t code) { return code == 0x20 || code == 0x00 || code == 0xFF; }

// Forwards everything; dumps the screen before each key is read and at the end.
class ScreenLoggingPresenter final : public Presenter {
 public:
  ScreenLoggingPresenter(std::unique_ptr<Presenter> inner, std::unique_ptr<ScreenLog> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}

  void Show(const VideoMemory& video) override {
    log_->ScreenChanged(video);
    inner_->Show(video);
  }
  bool KeyAvailable(const VideoMemory& video) override { return inner_->KeyAvailable(video); }
  std::uint16_t ReadKey(const VideoMemory& video) override {
    // The dump comes first because the inner ReadKey may wait, or throw when a key script is used
    // up; the screen it stopped at is then already logged.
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
    // A repeated Finish must not add a second end dump, but it is still forwarded, and the answer
    // comes from the inner presenter.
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
    // A row with OK in its first two cells and blanks after them ends with length 2. A blank row
    // ends with 0 and still gives a line break, so the number of lines stays the same.
    int length = kScreenColumns;
    while (length > 0 && ShowsBlank(video.At(row, length - 1).character)) --length;
    for (int column = 0; column < length; ++column) AppendUtf8(rows, Cp437Glyph(video.At(row, column).character));
    rows += '\n';
  }
  return rows;
}

namespace {

std::string WaitingHeader(unsigned screenNumber) {
  char header[64];
  std::snprintf(header, sizeof header, "--- screen %u: waiting for a key ---", screenNumber);
  return header;
}

std::string EndHeader(unsigned screenNumber, int exitCode) {
  char header[80];
  std::snprintf(header, sizeof header, "--- screen %u: end, exit code %d ---", screenNumber, exitCode);
  return header;
}

}  // namespace

std::string FormatWaitingDump(const VideoMemory& video, unsigned screenNumber) {
  return WaitingHeader(screenNumber) + "\n" + FormatScreenRows(video);
}

std::string FormatEndDump(const VideoMemory& video, unsigned screenNumber, int exitCode) {
  return EndHeader(screenNumber, exitCode) + "\n" + FormatScreenRows(video);
}

ScreenLogForm ScreenLogFormFor(const std::string& path) {
  auto endsWith = [&path](std::string_view suffix) {
    // The size test must come first: for a path shorter than the suffix the unsigned subtraction
    // would wrap round and substr would throw.
    return path.size() >= suffix.size() && EqualsNoCase(std::string_view(path).substr(path.size() - suffix.size()), suffix);
  };
  if (endsWith(".html") || endsWith(".htm")) return ScreenLogForm::kHtml;
  if (endsWith(".cast")) return ScreenLogForm::kCast;
  return ScreenLogForm::kText;
}

ScreenLog::ScreenLog(std::ostream& out, ScreenLogForm form) : form_(form), out_(&out) { Start(); }

std::unique_ptr<ScreenLog> ScreenLog::OpenFile(const std::string& path, std::string& error) {
  const ScreenLogForm form = ScreenLogFormFor(path);
  // The constructor is private, so std::make_unique cannot call it. It leaves out_ null, which
  // keeps the destructor from writing a page end when opening fails.
  std::unique_ptr<ScreenLog> log(new ScreenLog(form));
  // Cleared so that a value left by an earlier call is not reported as the reason for this
  // failure.
  errno = 0;
  const auto mode = form == ScreenLogForm::kText ? std::ios::out | std::ios::app | std::ios::binary
                                                 : std::ios::out | std::ios::trunc | std::ios::binary;
  log->file_.open(path, mode);
  if (!log->file_) {
    error = "cannot open the screen log " + path + ": " + (errno != 0 ? std::strerror(errno) : "unknown error");
    return nullptr;
  }
  // Points into the object itself, which stays at the same heap address when the unique_ptr
  // changes hands.
  log->out_ = &log->file_;
  log->Start();
  return log;
}

ScreenLog::~ScreenLog() {
  // Closes the page when the run stopped without DumpEnd; ended_ prevents a second closing.
  if (form_ == ScreenLogForm::kHtml && out_ != nullptr && !ended_) Write(HtmlPageEnd());
}

void ScreenLog::Start() {
  if (form_ == ScreenLogForm::kHtml) Write(HtmlPageStart());
  if (form_ == ScreenLogForm::kCast) {
    cast_ = std::make_unique<CastRecorder>();
    Write(CastHeader());
  }
}

void ScreenLog::Write(const std::string& text) {
  out_->write(text.data(), static_cast<std::streamsize>(text.size()));
  out_->flush();
}

void ScreenLog::Dump(const VideoMemory& video, const std::string& header) {
  switch (form_) {
    case ScreenLogForm::kText: Write(header + "\n" + FormatScreenRows(video)); break;
    case ScreenLogForm::kHtml: Write(HtmlScreen(video, header)); break;
    // A recording has no place for the header text. Frame returns nothing for an unchanged screen,
    // so waiting for a key right after Show adds no event.
    case ScreenLogForm::kCast: ScreenChanged(video); break;
  }
}

// The count goes up before use, so dumps start at 1; after three waits the end dump is screen 4.
void ScreenLog::DumpWaiting(const VideoMemory& video) { Dump(video, WaitingHeader(++count_)); }

void ScreenLog::DumpEnd(const VideoMemory& video, int exitCode) {
  Dump(video, EndHeader(++count_, exitCode));
  if (form_ == ScreenLogForm::kHtml) Write(HtmlPageEnd());
  // Set last, because the final dump of a recording goes through ScreenChanged, which ignores
  // calls once ended_ is true.
  ended_ = true;
}

void ScreenLog::ScreenChanged(const VideoMemory& video) {
  // Only a recording has cast_, so the text and HTML forms stop here.
  if (!cast_ || ended_) return;
  // The tick count is capped at the largest 32-bit value before the cast; without that a larger
  // count would wrap and the event times would jump back.
  const double seconds = static_cast<double>(MicrosecondsForTicks(static_cast<std::uint32_t>(
                             std::min<std::uint64_t>(video.elapsedTicks, 0xFFFFFFFFu)))) / 1e6;
  const std::string event = cast_->Frame(video, seconds);
  if (!event.empty()) Write(event);
}

std::unique_ptr<Presenter> MakeScreenLoggingPresenter(std::unique_ptr<Presenter> inner,
                                                      std::unique_ptr<ScreenLog> log) {
  return std::make_unique<ScreenLoggingPresenter>(std::move(inner), std::move(log));
}

}  // namespace qm
