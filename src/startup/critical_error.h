// The critical-error handler: what the installer does when a drive is not
// ready, a disk is write-protected or a device fails inside a DOS call.
//
// Every call raises the flag and counts; the first fourteen calls in a row
// are answered retry without a word. The fifteenth is handled: in quiet mode
// (the machine survey's drive probes) it answers ignore; otherwise a framed
// box over the middle of the screen asks the user to close the drive door,
// any key retries and Esc ends the run. A successful operation does not
// reset the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos_files.h"
#include "machine/machine.h"
#include "tui/display_settings.h"

namespace qm {

class MessageCatalog;

inline constexpr int kCriticalRetryLimit = 15;   // the call that brings the counter here is handled
inline constexpr int kCriticalDoorMessage = 41;  // "Please close drive %1's door or check the disk."
inline constexpr int kCriticalQuitMessage = 206; // "To quit trying, press <Esc>."
inline constexpr int kCriticalBoxTopRow = 10;    // four rows: 10 to 13
inline constexpr int kCriticalBoxRows = 4;

// The texts of the box that are not taken from the language module.
inline constexpr const char* kCriticalFixedLine = "        A DOS critical error has occured";
inline constexpr const char* kCriticalBetaCodeLine = "     Code: __h   Class: __h  Action: __h  Locus: __h      ";
inline constexpr const char* kCriticalBetaLine = "     Diagnostic for beta testers only, Press any key      ";

enum class CriticalErrorMode : std::uint8_t { kQuiet, kInteractive };

// What the handler answers DOS.
enum class CriticalAnswer : std::uint8_t { kIgnore = 0, kRetry = 1, kTerminate = 2 };

// The error as DOS hands it over: the information byte (bit 0 set for a
// write, bit 7 for a device that is not a disk), the drive (0 = A) and the
// critical-error code (0 write-protected, 2 drive not ready, 0Ch general failure).
struct CriticalErrorInfo {
  std::uint8_t information = 0;
  std::uint8_t drive = 0;
  std::uint8_t code = 0;
};

// The critical-error code DOS passes for a failure the file services report.
std::uint8_t CriticalCodeOf(DosError error);
CriticalErrorInfo DescribeCriticalError(const CriticalError& error);

// The code line of the beta diagnostics with the extended error filled in.
std::string FormatBetaCodeLine(const ExtendedError& extended);

// The prepared box: its two lines, where the drive letter goes and where it stands.
struct CriticalErrorBox {
  bool prepared = false;
  std::string line1;
  std::size_t drivePosition = 0;  // index of the "%" in line1
  std::string line2;              // centred under line1
  int left = 0;
  int width = 0;
};

// Builds the box from messages 41 and 206 and the popup border style in force.
CriticalErrorBox MakeCriticalErrorBox(const MessageCatalog& catalog, BorderStyle popupBorder);

// What the handler reads and calls while it runs, besides the machine.
struct CriticalErrorContext {
  std::function<const DisplaySettings&()> displaySettings;  // frame, attention, shadows
  std::function<bool()> betaTestMode;                        // SetBetaTestMode
  // Esc: the screen is blank; ends the run. When it returns the failing call fails.
  std::function<void()> terminate;
};

class CriticalErrorHandler {
 public:
  CriticalErrorHandler(Machine& machine, CriticalErrorContext context);
  ~CriticalErrorHandler();
  CriticalErrorHandler(const CriticalErrorHandler&) = delete;
  CriticalErrorHandler& operator=(const CriticalErrorHandler&) = delete;

  // One call of the handler by DOS.
  CriticalAnswer Handle(const CriticalErrorInfo& error);
  // The same through the file services' hook: ignore and terminate fail the call.
  CriticalAction HandleHook(const CriticalError& error);

  void SetMode(CriticalErrorMode mode) { mode_ = mode; }
  CriticalErrorMode Mode() const { return mode_; }
  void SetBox(CriticalErrorBox box) { box_ = std::move(box); }
  const CriticalErrorBox& Box() const { return box_; }
  // The cursor shape the Esc path puts back (the one the run started with).
  void SetStartCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
    cursorStart_ = startLine;
    cursorEnd_ = endLine;
  }

  int RetryCount() const { return retries_; }
  bool Flag() const { return flag_; }
  // Reads and clears the flag, as the probing code does.
  bool TakeFlag() {
    const bool raised = flag_;
    flag_ = false;
    return raised;
  }
  std::optional<CriticalErrorInfo> LastError() const { return last_; }

 private:
  struct SavedRows;
  CriticalAnswer Ask(const CriticalErrorInfo& error);
  void DrawBox(const DisplaySettings& settings);
  void DrawShadow(const DisplaySettings& settings);
  void WriteText(int row, const std::string& text, std::uint8_t attribute);
  void BlankScreen();
  std::uint16_t WaitForKey();

  Machine& machine_;
  CriticalErrorContext context_;
  CriticalErrorMode mode_ = CriticalErrorMode::kInteractive;
  CriticalErrorBox box_;
  int retries_ = 0;
  bool flag_ = false;
  std::optional<CriticalErrorInfo> last_;
  std::uint8_t cursorStart_ = 6;
  std::uint8_t cursorEnd_ = 7;
  std::unique_ptr<SavedRows> saved_;  // taken once: the handler allocates nothing while DOS is busy
};

}  // namespace qm
