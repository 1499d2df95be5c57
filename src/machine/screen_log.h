// The screen log: a text dump of the 80 x 25 cells each time the installer
// waits for a key and once at the end, so that automated runs can be checked.
//
//   --- screen 3: waiting for a key ---
//   (25 rows: the glyphs of each row's 80 cells in UTF-8, trailing blanks removed)
//   --- screen 4: end, exit code 0 ---
//   ...
//
// Blanks are cells holding 20h, 00h or FFh (all three show as blank). The
// same dumps can go to an HTML page, and every screen change to an asciinema
// recording (screen_html.h, screen_cast.h).
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "machine/presenter.h"
#include "machine/screen_cast.h"
#include "machine/video_memory.h"

namespace qm {

// The 25 rows of a dump, each followed by "\n".
std::string FormatScreenRows(const VideoMemory& video);
// "--- screen 3: waiting for a key ---\n" + rows
std::string FormatWaitingDump(const VideoMemory& video, unsigned screenNumber);
// "--- screen 4: end, exit code 0 ---\n" + rows
std::string FormatEndDump(const VideoMemory& video, unsigned screenNumber, int exitCode);

// How a screen log is written: the text dumps above, the same dumps as an
// HTML page, or an asciinema recording of every screen change.
enum class ScreenLogForm { kText, kHtml, kCast };

// The form a file name asks for: ".html"/".htm" and ".cast" (any case);
// text otherwise.
ScreenLogForm ScreenLogFormFor(const std::string& path);

// Numbers the dumps and writes each one whole, flushed, to a stream or file.
class ScreenLog {
 public:
  // Writes to a stream the caller keeps alive (tests, standard output).
  explicit ScreenLog(std::ostream& out, ScreenLogForm form = ScreenLogForm::kText);
  // A text log is appended to; an HTML page or a recording is written anew
  // (each is one document). Null and a message naming the file when it
  // cannot be opened.
  static std::unique_ptr<ScreenLog> OpenFile(const std::string& path, std::string& error);
  ~ScreenLog();

  void DumpWaiting(const VideoMemory& video);
  void DumpEnd(const VideoMemory& video, int exitCode);
  // The screen as the presenter was just given it; only a recording keeps it.
  void ScreenChanged(const VideoMemory& video);
  unsigned DumpCount() const { return count_; }

 private:
  explicit ScreenLog(ScreenLogForm form) : form_(form) {}
  void Start();
  void Dump(const VideoMemory& video, const std::string& header);
  void Write(const std::string& text);

  ScreenLogForm form_ = ScreenLogForm::kText;
  std::ofstream file_;
  std::ostream* out_ = nullptr;
  unsigned count_ = 0;
  bool ended_ = false;
  std::unique_ptr<CastRecorder> cast_;
};

// Decorator: dumps the screen before each ReadKey and at Finish, forwards
// everything to the presenter it wraps. Screen N is the N-th ReadKey, so a
// headless presenter's "screen N" in its messages matches the log.
std::unique_ptr<Presenter> MakeScreenLoggingPresenter(std::unique_ptr<Presenter> inner,
                                                      std::unique_ptr<ScreenLog> log);

}  // namespace qm
