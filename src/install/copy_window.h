// The copy window of a copy run: the file list (its title says whether a key
// interrupts) and, unless NoThermometer, the progress window with the bar of
// the current file and the bar of the whole queue.
#pragma once

#include <cstdint>
#include <string_view>

#include "messages/message_catalog.h"
#include "tui/prompts.h"

namespace qm {

// Copy options of one GetQuedFiles run.
namespace copy_option {
inline constexpr std::uint8_t kNoThermometer = 0x01;
inline constexpr std::uint8_t kNoInterruption = 0x02;
inline constexpr std::uint8_t kOnePerLine = 0x04;
inline constexpr std::uint8_t kQuietly = 0x08;
inline constexpr std::uint8_t kShowJustOne = 0x10;
inline constexpr std::uint8_t kBackUp = 0x80;
}  // namespace copy_option

namespace copy_message {
inline constexpr int kProgressIndicator = 74;    // "PROGRESS INDICATOR"
inline constexpr int kFileAndQueue = 75;         // ".c Current File/Current Queue"
inline constexpr int kInterruptible = 117;       // "Installing files. Press a key to interrupt."
inline constexpr int kNotInterruptible = 118;    // "Installing files."
inline constexpr int kQueueOnly = 217;           // ".c Current Queue"
}  // namespace copy_message

// Members whose packed size is at most this move no current-file bar.
inline constexpr std::uint32_t kBarThreshold = 10240;

class CopyWindow {
 public:
  CopyWindow(Prompts& prompts, const MessageCatalog& catalog, std::uint8_t options)
      : prompts_(prompts), catalog_(catalog), options_(options) {}
  ~CopyWindow() { Close(); }
  CopyWindow(const CopyWindow&) = delete;
  CopyWindow& operator=(const CopyWindow&) = delete;

  void Open();
  // The target path in the file list.
  void ShowFile(std::string_view path);
  void FileBar(std::uint32_t done, std::uint32_t total);
  void ClearFileBar();
  void QueueBar(std::uint32_t done, std::uint32_t total);
  void Close();

 private:
  bool Has(std::uint8_t option) const { return (options_ & option) != 0; }

  Prompts& prompts_;
  const MessageCatalog& catalog_;
  std::uint8_t options_;
  int windows_ = 0;  // windows this run opened
  bool listOpen_ = false;
  int fileBarCells_ = -1;  // cells of the current-file bar as last drawn
};

// OpenCopyWindow: a file-list window of 7 lines of 69 blanks at screen row
// 14, centred, in the attribute given; CloseCopyWindow closes the top window.
void OpenFileListWindow(Prompts& prompts, std::uint16_t attribute);

}  // namespace qm
