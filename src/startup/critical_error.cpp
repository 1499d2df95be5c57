/*
 * Turns a failed DOS call into an answer: retry, ignore or terminate. HandleHook translates the
 * file services' error for Handle, which counts calls and passes the one that reaches the limit to
 * Ask, unless the mode is quiet or the box is not ready. Ask saves the screen rows, draws the box,
 * waits for a key and puts the rows back. The user can be asked only after SetBox has received a
 * prepared box and the context has a displaySettings callback. The retry count and the flag carry
 * over from one call to the next.
 */
#include "startup/critical_error.h"

#include <algorithm>
#include <array>
#include <memory>

#include "messages/message_catalog.h"

namespace qm {
namespace {

constexpr std::uint8_t kWriteBit = 0x01;
constexpr std::uint8_t kDeviceBit = 0x80;
constexpr std::uint8_t kCodeDriveNotReady = 2;
constexpr std::uint8_t kCodeGeneralFailure = 0x0C;
constexpr std::uint16_t kFirstCriticalDosError = 19;  // extended error = critical code + 19
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBlankAttribute = 0x07;

// The cell attribute is the high byte of a settings attribute: 0x1F00 gives 0x1F.
std::uint8_t CellAttributeOf(std::uint16_t attribute) { return static_cast<std::uint8_t>(attribute >> 8); }

// The six frame characters of the popup style; NONE draws blanks.
BorderCharacters FrameOf(BorderStyle style) {
  if (style == BorderStyle::kNone) return BorderCharacters{' ', ' ', ' ', ' ', ' ', ' '};
  return BorderCharactersFor(style);
}

// Overwrites two characters in place, so at + 1 must lie inside the line.
void PutHex(std::string& line, std::size_t at, std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  line[at] = kDigits[value >> 4];
  line[at + 1] = kDigits[value & 0x0F];
}

}  // namespace

// Extended errors 19 to 31 map to codes 0 to 12, so 21 becomes 2, drive not ready. Any other error
// counts as a general failure.
std::uint8_t CriticalCodeOf(DosError error) {
  const std::uint16_t code = DosErrorCode(error);
  if (code >= kFirstCriticalDosError && code <= kFirstCriticalDosError + kCodeGeneralFailure) {
    return static_cast<std::uint8_t>(code - kFirstCriticalDosError);
  }
  return kCodeGeneralFailure;
}

CriticalErrorInfo DescribeCriticalError(const CriticalError& error) {
  CriticalErrorInfo info;
  info.information = error.operation == DiskOperation::kWrite ? kWriteBit : 0;
  const char letter = (error.drive >= 'a' && error.drive <= 'z') ? static_cast<char>(error.drive - 'a' + 'A') : error.drive;
  // 'c' is raised to 'C' and becomes 2; a drive that is not a letter becomes 0.
  info.drive = static_cast<std::uint8_t>(letter >= 'A' && letter <= 'Z' ? letter - 'A' : 0);
  info.code = CriticalCodeOf(error.error);
  return info;
}

std::string FormatBetaCodeLine(const ExtendedError& extended) {
  std::string line = kCriticalBetaCodeLine;
  // Values in the order of the placeholders in the template. Only the low byte of the error code
  // fits the two digits, so 21 shows as 15h.
  const std::array<std::uint8_t, 4> values = {static_cast<std::uint8_t>(DosErrorCode(extended.code) & 0xFF),
                                              extended.errorClass, extended.action, extended.locus};
  std::size_t at = 0;
  for (std::uint8_t value : values) {
    at = line.find("__", at);
    if (at == std::string::npos) break;
    PutHex(line, at, value);
    // Steps past the digits just written, so the next search finds the following placeholder.
    at += 2;
  }
  return line;
}

CriticalErrorBox MakeCriticalErrorBox(const MessageCatalog& catalog, BorderStyle popupBorder) {
  CriticalErrorBox box;
  // Passing "%" as the argument leaves a lone percent sign where the drive letter belongs; Ask
  // fills it in for each error, so the message is fetched only once.
  const std::array<std::string, 1> percent = {"%"};
  box.line1 = catalog.GetMessage(kCriticalDoorMessage, percent);
  const std::size_t position = box.line1.find('%');
  // Without a percent sign the position is the line's length, which Ask's bounds check takes as no
  // letter to fill in.
  box.drivePosition = position == std::string::npos ? box.line1.size() : position;
  const std::string quit = catalog.GetMessage(kCriticalQuitMessage);
  // Half the difference in length: 48 and 28 characters give 10 leading blanks. A longer second
  // line gets none, which also keeps the unsigned subtraction from wrapping.
  const std::size_t lead = box.line1.size() > quit.size() ? (box.line1.size() - quit.size()) / 2 : 0;
  box.line2 = std::string(lead, ' ') + quit;
  // Never wider than the screen, so that the box and its shadow stay on it.
  const int textWidth = static_cast<int>(std::min<std::size_t>(box.line1.size(), kScreenColumns - 4));
  box.width = textWidth + (popupBorder != BorderStyle::kNone ? 2 : 0);
  // At the limit, 76 text columns and 2 for the frame make 78, so left is 1, the box ends at
  // column 78 and the shadow takes column 79, the last one.
  box.left = 40 - box.width / 2;
  box.prepared = true;
  return box;
}

// The cells of rows 10 to 14, taken before the box is drawn and put back
// after: the box, its shadow and any text that reaches past the box.
struct CriticalErrorHandler::SavedRows {
  static constexpr int kRows = kCriticalBoxRows + 1;
  std::array<Cell, kRows * kScreenColumns> cells{};

  void Take(const Machine& machine) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        cells[static_cast<std::size_t>(row * kScreenColumns + column)] =
            machine.GetCell(kCriticalBoxTopRow + row, column);
      }
    }
  }
  void PutBack(Machine& machine) const {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        machine.PutCell(kCriticalBoxTopRow + row, column, cells[static_cast<std::size_t>(row * kScreenColumns + column)]);
      }
    }
  }
};

CriticalErrorHandler::CriticalErrorHandler(Machine& machine, CriticalErrorContext context)
    : machine_(machine), context_(std::move(context)), saved_(std::make_unique<SavedRows>()) {}

CriticalErrorHandler::~CriticalErrorHandler() = default;

CriticalAction CriticalErrorHandler::HandleHook(const CriticalError& error) {
  // Ignore and terminate both become kFail, since the hook's caller only needs to know whether to
  // try again.
  return Handle(DescribeCriticalError(error)) == CriticalAnswer::kRetry ? CriticalAction::kRetry
                                                                          : CriticalAction::kFail;
}

CriticalAnswer CriticalErrorHandler::Handle(const CriticalErrorInfo& error) {
  ++retries_;
  flag_ = true;
  if (retries_ < kCriticalRetryLimit) return CriticalAnswer::kRetry;
  last_ = error;
  // Starting over here gives the next failures another fourteen silent retries, whatever the
  // answer to this one is.
  retries_ = 0;
  // The flag stays raised on this path, so a probe learns of the failure through TakeFlag.
  if (mode_ == CriticalErrorMode::kQuiet) return CriticalAnswer::kIgnore;
  // Before the box has its texts nothing can be asked; DOS would show blanks.
  if (!box_.prepared || !context_.displaySettings) return CriticalAnswer::kIgnore;
  return Ask(error);
}

CriticalAnswer CriticalErrorHandler::Ask(const CriticalErrorInfo& error) {
  const DisplaySettings& settings = context_.displaySettings();
  const std::uint8_t attention = CellAttributeOf(settings.attentionAttribute);
  // Must come before any drawing, or PutBack would restore the box itself.
  saved_->Take(machine_);
  const int cursorRow = machine_.Video().cursorRow;
  const int cursorColumn = machine_.Video().cursorColumn;

  DrawBox(settings);
  if (settings.shadows) DrawShadow(settings);

  if (context_.betaTestMode && context_.betaTestMode() && machine_.DosMajor() >= 3) {
    // Undoes the subtraction in CriticalCodeOf: code 2 becomes extended error 21 again. DOS has
    // extended errors only from version 3, hence the version test.
    const auto dosError = static_cast<DosError>(error.code + kFirstCriticalDosError);
    WriteText(kCriticalBoxTopRow + 1, FormatBetaCodeLine(DescribeDosError(dosError)), attention);
    WriteText(kCriticalBoxTopRow + 2, kCriticalBetaLine, attention);
    machine_.Present();
    WaitForKey();
  }

  std::string line1;
  // Only a disk drive that is not ready gets the door message with its letter, drive 2 giving 'C';
  // other failures get the fixed line.
  if ((error.information & kDeviceBit) == 0 && error.code == kCodeDriveNotReady) {
    line1 = box_.line1;
    if (box_.drivePosition < line1.size()) line1[box_.drivePosition] = static_cast<char>('A' + error.drive);
  } else {
    line1 = kCriticalFixedLine;
  }
  WriteText(kCriticalBoxTopRow + 1, line1, attention);
  WriteText(kCriticalBoxTopRow + 2, box_.line2, attention);
  machine_.Present();

  // Drops keys typed before the box appeared, so that they cannot answer it unseen.
  machine_.FlushKeys();
  const std::uint16_t key = WaitForKey();

  saved_->PutBack(machine_);
  machine_.SetCursorPosition(cursorRow, cursorColumn);
  machine_.Present();

  // The low byte of the key holds its character.
  if ((key & 0xFF) == kEscape) {
    BlankScreen();
    if (context_.terminate) context_.terminate();
    // Reached only if terminate returns or is not set; HandleHook then fails the call.
    return CriticalAnswer::kTerminate;
  }
  retries_ = 0;
  // A failure the user has answered with retry is no longer reported by TakeFlag.
  flag_ = false;
  return CriticalAnswer::kRetry;
}

// Ctrl-C is no answer: the key is dropped and the box goes on waiting.
std::uint16_t CriticalErrorHandler::WaitForKey() {
  std::uint16_t key = machine_.ReadKey();
  while ((key & 0xFF) == kCtrlC) key = machine_.ReadKey();
  return key;
}

void CriticalErrorHandler::DrawBox(const DisplaySettings& settings) {
  const BorderCharacters frame = FrameOf(settings.popupBorder);
  const std::uint8_t attribute = CellAttributeOf(settings.attentionAttribute);
  const int left = box_.left;
  const int width = box_.width;
  for (int row = 0; row < kCriticalBoxRows; ++row) {
    for (int i = 0; i < width; ++i) {
      const int column = left + i;
      // Clips at the screen edges, column by column, so the rest of the box is still drawn.
      if (column < 0 || column >= kScreenColumns) continue;
      const bool edge = i == 0 || i == width - 1;
      std::uint8_t character = ' ';
      if (row == 0) {
        character = i == 0 ? frame.topLeft : (i == width - 1 ? frame.topRight : frame.horizontal);
      } else if (row == kCriticalBoxRows - 1) {
        character = i == 0 ? frame.bottomLeft : (i == width - 1 ? frame.bottomRight : frame.horizontal);
      } else if (edge) {
        character = frame.vertical;
      }
      machine_.PutCell(kCriticalBoxTopRow + row, column, Cell{character, attribute});
    }
  }
}

// The column right of rows 2 to 4 and the row below, one column to the right.
void CriticalErrorHandler::DrawShadow(const DisplaySettings& settings) {
  const std::uint8_t shadow = CellAttributeOf(settings.shadowAttribute);
  auto darken = [&](int row, int column) {
    if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
    // Keeps the character and changes only the attribute, so the text under the shadow stays
    // readable.
    Cell cell = machine_.GetCell(row, column);
    cell.attribute = shadow;
    machine_.PutCell(row, column, cell);
  };
  const int right = box_.left + box_.width;
  for (int row = kCriticalBoxTopRow + 1; row < kCriticalBoxTopRow + kCriticalBoxRows; ++row) darken(row, right);
  // This is row 14, below the box, and the reason SavedRows holds one row more than the box has.
  for (int column = box_.left + 1; column <= right; ++column) darken(kCriticalBoxTopRow + kCriticalBoxRows, column);
}

// From the column after the box's left column; texts stop at "$" or a zero
// byte, as the console convention they are stored in has it.
void CriticalErrorHandler::WriteText(int row, const std::string& text, std::uint8_t attribute) {
  int column = box_.left + 1;
  for (char c : text) {
    // Text is cut at the screen edge, not at the box's right side, so a long line may run over the
    // frame; SavedRows covers full rows for this.
    if (c == '$' || c == '\0' || column >= kScreenColumns) break;
    if (column >= 0) machine_.PutCell(row, column, Cell{static_cast<std::uint8_t>(c), attribute});
    ++column;
  }
}

void CriticalErrorHandler::BlankScreen() {
  // Clears the whole screen, including the rows Ask has just put back, before the run ends.
  for (int row = 0; row < kScreenRows; ++row) machine_.FillCells(row, 0, kScreenColumns, Cell{' ', kBlankAttribute});
  machine_.SetCursorPosition(0, 0);
  machine_.SetCursorShape(cursorStart_, cursorEnd_);
  machine_.Present();
}

}  // namespace qm
