/*
 * Plays the DOS computer: it answers questions about the hardware from the configured facts, keeps
 * the text screen, the keys and the clock, and runs programs. Console text goes from ConsoleWrite
 * through EmitConsole to Teletype, which changes cells by PutCell; the presenter gets the screen,
 * stamped with the elapsed ticks, when the caller presents it or asks for keys. While the
 * presenter owns the terminal, console text and notices are held back, and Finish lets them out.
 * Calendar time rests on SyncCalendar, which must see the tick count at least once a day of ticks.
 */
#include "machine/machine.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <system_error>

#include "machine/key_script.h"

namespace qm {
namespace {

// The BIOS timer: 1193180 Hz / 65536 ticks a second, 1800B0h ticks a day.
constexpr std::uint64_t kTickDivisor = 65536;
constexpr std::uint64_t kTimerHertz = 1193180;
constexpr std::uint32_t kBiosTicksPerDay = 0x1800B0;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day) {
  // The year is taken to start in March, which puts the leap day last; January and February belong
  // to the year before. 153 / 5 spreads the month lengths, so April, month 1 from March, starts
  // after (153 + 2) / 5 = 31 days. For 1970-01-01 the year is 1969, the era 4 and the day in the
  // era 135080, and 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = static_cast<unsigned>((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of an era, doe 146096, this is
  // 146096 - 100 + 4 - 1 = 145999, which gives year 399; without the last term it would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

MachineResult Machine::Create(MachineParts parts) {
  if (!parts.presenter) return MachineResult{nullptr, "the machine needs a presenter"};
  if (!parts.clock) return MachineResult{nullptr, "the machine needs a tick clock"};
  // The constructor moves the presenter, the clock and the other services out of parts but only
  // reads parts.config, which the code below still uses.
  std::unique_ptr<Machine> machine(new Machine(parts));
  for (const HostDrive& drive : parts.config.drives) {
    if (drive.media.empty()) {
      return MachineResult{nullptr, "drive " + std::string(1, drive.letter) + ": has no host directory"};
    }
    for (const auto& medium : drive.media) {
      std::error_code error;
      if (!std::filesystem::is_directory(medium, error)) {
        return MachineResult{nullptr, "drive " + std::string(1, drive.letter) + ": \"" + medium.string() +
                                          "\" is not a directory"};
      }
    }
    if (machine->files_.SetDrive(drive) != DosError::kNone) {
      return MachineResult{nullptr, "drive " + std::string(1, drive.letter) + ": cannot be set up"};
    }
  }
  const HostDrive* a = FindDrive(parts.config, 'A');
  if (parts.config.phantomDriveB && a && a->kind == DriveKind::kFloppy && !FindDrive(parts.config, 'B')) {
    if (machine->files_.SetDriveAlias('B', 'A') == DosError::kNone) machine->phantomB_ = true;
  }
  machine->files_.SelectDrive(StartDrive(parts.config));
  // The callback keeps a plain pointer. Returning the unique_ptr moves the ownership and not the
  // Machine, so the pointer stays valid.
  Machine* self = machine.get();
  machine->presenter_->ConnectMediaChanger(
      [self](char letter, std::optional<std::size_t> medium) { return self->ChangeMediumByHand(letter, medium); });
  return MachineResult{std::move(machine), {}};
}

Machine::Machine(MachineParts& parts)
    : facts_(parts.config.facts),
      environment_(parts.config.environment),
      files_(std::move(parts.fileOptions)),
      presenter_(std::move(parts.presenter)),
      clock_(std::move(parts.clock)),
      runner_(parts.runner ? std::move(parts.runner) : std::make_unique<HostProgramRunner>()),
      programs_(parts.config.programs),
      console_(std::move(parts.console)),
      hostNotices_(std::move(parts.hostNotices)),
      hostProgress_(std::move(parts.hostProgress)),
      calendarStart_(parts.config.calendarStart),
      installRecord_(parts.config.installRecord) {
  // The first SyncCalendar counts from here, so a configured calendar start stands for the moment
  // the machine was built.
  lastTicks_ = clock_->Ticks();
}

Machine::~Machine() = default;

std::string Machine::ChangeMediumByHand(char letter, std::optional<std::size_t> medium) {
  // Checked first, so that a refused change leaves the last DOS error alone.
  std::string problem = MediaChangeProblem(letter, medium, files_.Drive(letter));
  if (!problem.empty()) return problem;
  DosError done = medium ? files_.InsertMedium(letter, *medium) : files_.EjectMedium(letter);
  return done == DosError::kNone ? std::string() : "cannot change the disk of drive " + std::string(1, letter) + ":";
}

std::optional<char> Machine::BootDrive() const {
  if (facts_.dos.major < 4) return std::nullopt;
  return facts_.dos.bootDrive;
}

CalendarTime Machine::Now() {
  if (!calendarStart_) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return CalendarTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 10000000)};
  }
  // Brings elapsedTicks_ up to the present; the time since the last call of SyncCalendar would be
  // missing otherwise.
  SyncCalendar(0);
  const CalendarTime& start = *calendarStart_;
  std::uint64_t elapsedHundredths = elapsedTicks_ * kTickDivisor * 100 / kTimerHertz;
  std::int64_t hundredths = ((static_cast<std::int64_t>(start.hour) * 60 + start.minute) * 60 + start.second) * 100 +
                            start.hundredths + static_cast<std::int64_t>(elapsedHundredths);
  // 8640000 hundredths make a day. A start at 23:59:59.50 and 98 elapsed hundredths sum to
  // 8640048, which is one day on and 00:00:00.48.
  std::int64_t days = DaysFromCivil(start.year, start.month, start.day) + hundredths / 8640000;
  hundredths %= 8640000;
  CalendarTime now;
  CivilFromDays(days, now.year, now.month, now.day);
  now.hour = static_cast<int>(hundredths / 360000);
  now.minute = static_cast<int>(hundredths / 6000 % 60);
  now.second = static_cast<int>(hundredths / 100 % 60);
  now.hundredths = static_cast<int>(hundredths % 100);
  return now;
}

void Machine::SyncCalendar(std::uint64_t waitedTicks) {
  // The tick count wraps at midnight, so its difference is known only modulo
  // a day; a wait of at least `waitedTicks` settles how many days passed.
  std::uint32_t ticks = clock_->Ticks();
  // Adding a day first keeps the unsigned difference from going below zero: from 1573030 to 10 it
  // is 20 ticks.
  std::uint64_t delta = (ticks + kBiosTicksPerDay - lastTicks_) % kBiosTicksPerDay;
  // Adds whole days, rounded up, until the wait is covered. After a wait of 2000000 ticks the
  // difference alone shows 426960; one day of 1573040 makes it 2000000 again.
  if (waitedTicks > delta) delta += (waitedTicks - delta + kBiosTicksPerDay - 1) / kBiosTicksPerDay * kBiosTicksPerDay;
  elapsedTicks_ += delta;
  lastTicks_ = ticks;
}

// Extended memory, its CMOS entry and XMS need an AT-class machine, so such facts are not reported
// for a smaller one.
int Machine::ExtendedMemoryKb() const { return InAtClass() ? facts_.memory.extendedKb : 0; }

int Machine::CmosExtendedMemoryKb() const { return InAtClass() ? facts_.memory.cmosExtendedKb : 0; }

bool Machine::XmsInstalled() const { return InAtClass() && facts_.memory.xms; }

std::optional<int> Machine::XmsLargestFreeKb() const {
  if (!XmsInstalled()) return std::nullopt;
  return facts_.memory.xmsLargestFreeKb;
}

std::optional<std::uint8_t> Machine::EmsStatus() const {
  if (!facts_.memory.ems) return std::nullopt;
  return 0;
}

std::optional<std::uint16_t> Machine::EmsPageFrame() const {
  if (!facts_.memory.ems) return std::nullopt;
  return facts_.memory.emsPageFrame;
}

std::optional<EmsPages> Machine::EmsPageCounts() const {
  if (!facts_.memory.ems) return std::nullopt;
  return EmsPages{facts_.memory.emsTotalPages, facts_.memory.emsFreePages};
}

std::optional<std::uint8_t> Machine::EmsVersion() const {
  if (!facts_.memory.ems) return std::nullopt;
  return facts_.memory.emsVersionBcd;
}

FloppyPresence Machine::Floppies() const {
  const HostDrive* a = files_.Drive('A');
  // The phantom B: is drive A: again and must not count as a second floppy drive in the equipment
  // word or the CMOS types.
  const HostDrive* b = phantomB_ ? nullptr : files_.Drive('B');
  return FloppyPresence{a && a->kind == DriveKind::kFloppy, b && b->kind == DriveKind::kFloppy};
}

std::uint16_t Machine::EquipmentWord() const { return qm::EquipmentWord(facts_, Floppies()); }

std::uint8_t Machine::CmosFloppyTypes() const { return InAtClass() ? qm::CmosFloppyTypes(facts_, Floppies()) : 0; }

std::uint16_t Machine::ComPortAddress(int n) const {
  // Ports are numbered from 1 but stored from 0. A number out of range gives 0, the BIOS entry for
  // a port that is not there.
  return n >= 1 && n <= 4 ? facts_.bios.comPorts[static_cast<std::size_t>(n - 1)] : 0;
}

std::uint16_t Machine::PrinterPortAddress(int n) const {
  return n >= 1 && n <= 4 ? facts_.bios.lptPorts[static_cast<std::size_t>(n - 1)] : 0;
}

std::optional<std::uint8_t> Machine::SystemFeatureByte1() const {
  if (!InAtClass()) return std::nullopt;
  // A later AT-class BIOS: second interrupt controller, real-time clock,
  // keyboard intercept; bit 1 marks the Micro Channel bus.
  return static_cast<std::uint8_t>(0x70 | (facts_.bios.microChannel ? 0x02 : 0x00));
}

MouseAnswer Machine::ResetMouse() const {
  if (!facts_.devices.mouse) return MouseAnswer{};
  return MouseAnswer{true, facts_.devices.mouseButtons};
}

bool Machine::IsCdRom(char letter) const { return facts_.devices.mscdex && files_.IsCdRom(letter); }

std::optional<std::uint8_t> Machine::NetWareRights(char letter) const {
  if (!facts_.devices.netware) return std::nullopt;
  // toupper is undefined for most negative values, hence the cast; the range test then keeps the
  // index below within 0 to 25.
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const HostDrive* drive = files_.Drive(letter);
  if (!drive || drive->kind != DriveKind::kRemote) return std::nullopt;
  return facts_.networkRights[static_cast<std::size_t>(letter - 'A')];
}

// Splits the text into characters to show and ESC [ sequences to carry out. The part of a sequence
// read so far stays in pendingEscape_, so one that is cut between two calls still works. Without
// the ansi fact the text goes straight through, escape characters included. Only cursor
// positioning has an effect; other sequences, such as colors, are swallowed.
void Machine::ConsoleWrite(std::string_view text) {
  if (!facts_.devices.ansi && pendingEscape_.empty()) {
    EmitConsole(text);
    return;
  }
  std::string plain;
  for (char c : text) {
    if (pendingEscape_.empty()) {
      if (c == '\x1B' && facts_.devices.ansi) {
        pendingEscape_.push_back(c);
      } else {
        plain.push_back(c);
      }
      continue;
    }
    pendingEscape_.push_back(c);
    if (pendingEscape_.size() == 2) {
      if (c != '[') {  // not a control sequence: ANSI.SYS shows both characters
        plain += pendingEscape_;
        pendingEscape_.clear();
      }
      continue;
    }
    if ((c >= '0' && c <= '9') || c == ';' || c == '=' || c == '?') {
      if (pendingEscape_.size() > 64) pendingEscape_.clear();  // a runaway sequence is dropped
      continue;
    }
    if (c == 'H' || c == 'f') {
      // ESC [ row ; column H, 1-based, missing numbers count as 1.
      std::string_view parameters(pendingEscape_);
      parameters = parameters.substr(2, parameters.size() - 3);
      int numbers[2] = {1, 1};
      std::size_t index = 0;
      int value = 0;
      bool any = false;
      for (char p : parameters) {
        if (p == ';') {
          if (index < 2 && any) numbers[index] = value;
          ++index;
          value = 0;
          any = false;
        } else if (p >= '0' && p <= '9') {
          value = std::min(value * 10 + (p - '0'), 1000);
          any = true;
        }
      }
      if (index < 2 && any) numbers[index] = value;
      // The text before the sequence must be out first, since it is written at the old cursor
      // position. ESC [5;10H then goes to row 4, column 9, counted from 0.
      EmitConsole(plain);
      plain.clear();
      SetCursorPosition(std::max(numbers[0], 1) - 1, std::max(numbers[1], 1) - 1);
    }
    pendingEscape_.clear();  // any other final character: swallowed
  }
  EmitConsole(plain);
}

// The text goes to the screen first; the console sink, if there is one, gets it at once or, while
// the presenter owns the terminal, from Finish.
void Machine::EmitConsole(std::string_view plain) {
  if (plain.empty()) return;
  Teletype(plain);
  if (!console_) return;
  if (presenter_->OwnsTerminal()) {
    heldConsole_ += plain;
  } else {
    console_(plain);
  }
}

void Machine::HostNotice(std::string_view line) {
  if (!hostNotices_) return;
  std::string text = "quillmar: " + std::string(line) + "\n";
  // After Finish nothing would empty heldNotices_ any more, so late notices go out directly.
  if (presenter_->OwnsTerminal() && !finished_) {
    heldNotices_ += text;
  } else {
    hostNotices_(text);
  }
}

void Machine::HostProgress(std::string_view text) {
  if (!hostProgress_ || presenter_->OwnsTerminal()) return;
  // Back to the line's start, the line cleared, the new text (cut to fit).
  std::string line = "\r\x1b[K";
  // The prefix takes 10 characters, so with 68 more the line stays at 78 columns and does not wrap
  // at 80, which one carriage return could not undo.
  if (!text.empty()) line += "quillmar: " + std::string(text.substr(0, 68));
  hostProgress_(line);
  progressShown_ = !text.empty();
}

void Machine::Teletype(std::string_view plain) {
  // Text written on the user's screen leaves it the user's screen.
  const bool usersScreen = video_.usersScreen;
  int row = std::clamp(video_.cursorRow, 0, kScreenRows - 1);
  int column = std::clamp(video_.cursorColumn, 0, kScreenColumns - 1);
  auto lineFeed = [&] {
    if (++row < kScreenRows) return;
    row = kScreenRows - 1;
    std::copy(video_.cells.begin() + kScreenColumns, video_.cells.end(), video_.cells.begin());
    std::fill(video_.cells.end() - kScreenColumns, video_.cells.end(), Cell{' ', 0x07});
    Touch();
  };
  for (char c : plain) {
    switch (c) {
      case '\r': column = 0; break;
      case '\n': column = 0; lineFeed(); break;  // the C library's text mode writes CR LF
      case '\b': if (column > 0) --column; break;
      case '\a': break;
      // To the next multiple of 8 without writing blanks: column 10 goes to 16, and 75 stops at 79
      // instead of 80.
      case '\t': column = std::min(column / 8 * 8 + 8, kScreenColumns - 1); break;
      default:
        PutCell(row, column, Cell{static_cast<std::uint8_t>(c), video_.At(row, column).attribute});
        if (++column == kScreenColumns) {
          column = 0;
          lineFeed();
        }
    }
  }
  SetCursorPosition(row, column);
  // PutCell cleared the flag with the first cell it changed.
  video_.usersScreen = usersScreen;
}

Cell Machine::GetCell(int row, int column) const {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return Cell{};
  return video_.At(row, column);
}

void Machine::PutCell(int row, int column, Cell cell) {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return;
  Cell& target = video_.At(row, column);
  // Writing what is already there counts as no change, so it neither calls Touch nor ends the
  // user's screen.
  if (target.character == cell.character && target.attribute == cell.attribute) return;
  target = cell;
  video_.usersScreen = false;
  Touch();
}

// A negative column drops the characters left of the screen in PutCell and shows the rest: from -2
// on, the third one stands in column 0.
void Machine::PutText(int row, int column, std::string_view text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int at = column + static_cast<int>(i);
    if (at >= kScreenColumns) break;
    PutCell(row, at, Cell{static_cast<std::uint8_t>(text[i]), attribute});
  }
}

void Machine::FillCells(int row, int column, int count, Cell cell) {
  for (int i = 0; i < count && column + i < kScreenColumns; ++i) PutCell(row, column + i, cell);
}

void Machine::SetCursorPosition(int row, int column) {
  row = std::clamp(row, 0, kScreenRows - 1);
  column = std::clamp(column, 0, kScreenColumns - 1);
  if (video_.cursorRow == row && video_.cursorColumn == column) return;
  video_.cursorRow = row;
  video_.cursorColumn = column;
  Touch();
}

void Machine::SetCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  if (video_.cursorStartLine == startLine && video_.cursorEndLine == endLine) return;
  video_.cursorStartLine = startLine;
  video_.cursorEndLine = endLine;
  Touch();
}

void Machine::SetBlink(bool blink) {
  if (video_.blink == blink) return;
  video_.blink = blink;
  Touch();
}

void Machine::MarkUsersScreen() { video_.usersScreen = true; }

void Machine::StampVideo() {
  SyncCalendar(0);
  video_.elapsedTicks = elapsedTicks_;
}

void Machine::Present() {
  StampVideo();
  presenter_->Show(video_);
}

bool Machine::KeyAvailable() {
  StampVideo();
  return presenter_->KeyAvailable(video_);
}

std::uint16_t Machine::ReadKey() {
  StampVideo();
  return presenter_->ReadKey(video_);
}

void Machine::FlushKeys() { presenter_->FlushKeys(); }

std::uint32_t Machine::Ticks() { return clock_->Ticks(); }

void Machine::WaitTicks(std::uint32_t count) {
  // Settles the time before the wait, so that the second call measures the wait alone and count is
  // a true lower bound for it.
  SyncCalendar(0);
  clock_->WaitTicks(count);
  SyncCalendar(count);
}

void Machine::WaitMilliseconds(std::uint32_t ms) {
  SyncCalendar(0);
  clock_->WaitMilliseconds(ms);
  // Rounded down: 160 ms are 2.9 ticks and count as 2. Claiming 3 when the clock moved by 2 would
  // make SyncCalendar add a whole day.
  SyncCalendar(static_cast<std::uint64_t>(ms) * kTimerHertz / (kTickDivisor * 1000));
}

void Machine::Tone(unsigned hertz) { presenter_->Tone(hertz); }

ProgramResult Machine::RunProgram(std::string_view dosProgram, std::string_view commandTail) {
  // The program must be an existing file of its drive; the file services
  // resolve it inside the drive's host directory or not at all.
  auto canonical = files_.TrueName(dosProgram);
  if (!canonical) return ProgramResult{ProgramOutcome::kNotFound, 0, DosErrorCode(canonical.Error())};
  auto hostProgram = files_.HostPath(*canonical);
  if (!hostProgram) return ProgramResult{ProgramOutcome::kNotFound, 0, DosErrorCode(hostProgram.Error())};
  std::error_code error;
  if (!std::filesystem::is_regular_file(*hostProgram, error)) {
    return ProgramResult{ProgramOutcome::kNotFound, 0, DosErrorCode(DosError::kFileNotFound)};
  }

  ProgramRequest request;
  request.dosProgram = *canonical;
  request.hostProgram = *hostProgram;
  request.commandTail = std::string(commandTail);
  request.arguments = SplitCommandTail(commandTail);

  // The working directory: the current directory of the current drive.
  char current = files_.CurrentDrive();
  // If the directory cannot be told or resolved, the request goes out with the field left at its
  // default.
  if (auto directory = files_.GetCurrentDirectory(current)) {
    request.dosWorkingDirectory = std::string(1, current) + ":\\" + *directory;
    if (auto hostDirectory = files_.HostPath(request.dosWorkingDirectory)) request.hostWorkingDirectory = *hostDirectory;
  }
  ProgramResult result = runner_->Run(request);
  // The install record lists every program run, whichever runner ran it.
  if (DosChangeObserver* observer = files_.ChangeObserver()) {
    observer->ProgramRan(request.dosProgram, request.commandTail, result);
  }
  return result;
}

void Machine::HandTerminalToChild() { presenter_->Suspend(); }

void Machine::TakeTerminalBack() {
  presenter_->Resume(video_);
  Touch();
}

void Machine::Finish(int exitCode) {
  if (finished_) return;
  finished_ = true;
  if (progressShown_) HostProgress({});
  StampVideo();
  const bool consoleShown = presenter_->Finish(video_, exitCode);
  // The presenter's Finish tells whether it showed the console text itself; if not, the held text
  // goes out now, ahead of the notices.
  if (console_ && !consoleShown && !heldConsole_.empty()) console_(heldConsole_);
  heldConsole_.clear();
  if (hostNotices_ && !heldNotices_.empty()) hostNotices_(heldNotices_);
  heldNotices_.clear();
}

// The tone has no length of its own: Tone(0) ends it, and the wait in between also counts in the
// calendar.
void Machine::Beep() {
  Tone(500);
  WaitMilliseconds(160);
  Tone(0);
}

}  // namespace qm
