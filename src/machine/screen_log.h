// The screen log: a text dump of the 80 x 25 cells each time the installer
// waits for a key and once at the end, so that automated runs can be checked.
//
//   --- screen 3: waiting for a key ---
//   (25 rows: the glyphs of each row's 80 cells in UTF-8, trailing blanks removed)
//   --- screen 4: end, exit code 0 ---
//   ...
//
// Blanks are cells holding 20h, 00h or FFh (all three show as blank).
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "machine/presenter.h"
#include "machine/video_memory.h"

namespace qm {

// The 25 rows of a dump, each followed by "\n".
std::string FormatScreenRows(const VideoMemory& video);
// "--- screen 3: waiting for a key ---\n" + rows
std::string FormatWaitingDump(const VideoMemory& video, unsigned screenNumber);
// "--- screen 4: end, exit code 0 ---\n" + rows
std::string FormatEndDump(const VideoMemory& video, unsigned screenNumber, int exitCode);

// Numbers the dumps and writes each one whole, flushed, to a stream or file.
class ScreenLog {
 public:
  // Writes to a stream the caller keeps alive (tests, standard output).
  explicit ScreenLog(std::ostream& out);
  // Appends to a file; null and a message naming the file when it cannot be opened.
  static std::unique_ptr<ScreenLog> OpenFile(const std::string& path, std::string& error);

  void DumpWaiting(const VideoMemory& video);
  void DumpEnd(const VideoMemory& video, int exitCode);
  unsigned DumpCount() const { return count_; }

 private:
  ScreenLog() = default;
  void Write(const std::string& dump);

  std::ofstream file_;
  std::ostream* out_ = nullptr;
  unsigned count_ = 0;
};

// Decorator: dumps the screen before each ReadKey and at Finish, forwards
// everything to the presenter it wraps. Screen N is the N-th ReadKey, so a
// headless presenter's "screen N" in its messages matches the log.
std::unique_ptr<Presenter> MakeScreenLoggingPresenter(std::unique_ptr<Presenter> inner,
                                                      std::unique_ptr<ScreenLog> log);

}  // namespace qm
