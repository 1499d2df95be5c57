// The machine: the one object through which every subsystem reaches DOS and
// the BIOS. It owns the DOS file services, the machine facts, the DOS
// environment, the video memory with its presenter, the tick clock and the
// program runner, and answers with DOS semantics. Stand one up on the host
// (host_machine.h) or as a test machine (test_machine.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_files.h"
#include "machine/machine_config.h"
#include "machine/presenter.h"
#include "machine/program_runner.h"
#include "machine/video_memory.h"

namespace qm {

// Receives what programs write to the DOS console (standard output), as code
// page 437 bytes.
using ConsoleSink = std::function<void(std::string_view)>;

// Everything a machine is made of.
struct MachineParts {
  MachineConfig config;
  std::unique_ptr<Presenter> presenter;
  std::unique_ptr<TickClock> clock;
  std::unique_ptr<ProgramRunner> runner;  // nullptr: the host runner
  ConsoleSink console;                    // empty: the console output is dropped
  ConsoleSink hostNotices;                // lines for the person at the host; empty: dropped
  ConsoleSink hostProgress;               // the progress line; empty: none shown
  DosFileSystemOptions fileOptions;
};

class Machine;

struct MachineResult {
  std::unique_ptr<Machine> machine;  // nullptr on failure
  std::string error;                 // one line naming what is wrong
};

struct MouseAnswer {
  bool present = false;  // INT 33h 0000h: AX = FFFFh
  int buttons = 0;       // BX
};

struct EmsPages {
  std::uint16_t total = 0;  // DX of INT 67h 42h
  std::uint16_t free = 0;   // BX
};

class Machine {
 public:
  // Fails when a drive cannot be set up (bad letter, missing host directory).
  static MachineResult Create(MachineParts parts);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- Files, directories, drives (INT 21h, INT 13h, IOCTL) ----
  DosFileSystem& Files() { return files_; }
  const DosFileSystem& Files() const { return files_; }
  // INT 21h 59h: the last DOS error with its class, action and locus.
  ExtendedError GetExtendedError() const { return files_.GetExtendedError(); }

  // ---- Facts; tests may change them while the machine runs ----
  MachineFacts& Facts() { return facts_; }
  const MachineFacts& Facts() const { return facts_; }

  // ---- System ----
  std::uint16_t DosVersion() const { return DosVersionWord(facts_.dos); }  // INT 21h 30h: AL major, AH minor
  int DosMajor() const { return facts_.dos.major; }
  int DosMinor() const { return facts_.dos.minor; }
  // INT 21h 3305h: the boot drive; DOS before 4.0 does not answer.
  std::optional<char> BootDrive() const;
  // INT 21h 3800h: the country code; nullopt when the call fails.
  std::optional<int> CountryCode() const { return facts_.country.code; }
  // INT 21h 6502h: the upper-case forms of 80h-FFh; nullopt when the call fails.
  const std::optional<std::array<std::uint8_t, 128>>& CountryUpperCaseTable() const {
    return facts_.country.upperCaseTable;
  }
  // The master environment; the installer reads and changes its strings here.
  DosEnvironment& Environment() { return environment_; }
  const DosEnvironment& Environment() const { return environment_; }
  // INT 21h 2Ah/2Ch: the machine's local date and time.
  CalendarTime Now();

  // ---- Memory ----
  std::uint16_t LargestFreeParagraphs() const { return facts_.memory.largestFreeParagraphs; }  // INT 21h 48h
  int ConventionalMemoryKb() const { return facts_.memory.conventionalKb; }                    // INT 12h
  // INT 15h 88h and CMOS 17h/18h: 0 on processors below the 80286 (no extended memory).
  int ExtendedMemoryKb() const;
  int CmosExtendedMemoryKb() const;
  // INT 2Fh 4300h (AL = 80h) and XMS function 08h (largest free block, KB).
  bool XmsInstalled() const;
  std::optional<int> XmsLargestFreeKb() const;
  // "EMMXXXX0" at offset 0Ah of the INT 67h handler's segment.
  bool EmsPresent() const { return facts_.memory.ems; }
  // INT 67h 40h status (0 = all well), 41h page frame, 42h pages, 46h version (BCD);
  // nullopt without EMS.
  std::optional<std::uint8_t> EmsStatus() const;
  std::optional<std::uint16_t> EmsPageFrame() const;
  std::optional<EmsPages> EmsPageCounts() const;
  std::optional<std::uint8_t> EmsVersion() const;

  // ---- Processor, video, BIOS data ----
  ProcessorClass Processor() const { return facts_.cpu.processorClass; }
  bool Coprocessor() const { return facts_.cpu.coprocessor; }
  std::optional<std::uint8_t> DisplayCombination() const { return DisplayCombinationCode(facts_.video); }  // INT 10h 1A00h
  std::optional<EgaInfo> EgaInformation() const { return qm::EgaInformation(facts_.video); }               // INT 10h 12h
  std::uint16_t CrtcPortAddress() const { return CrtcPort(facts_.video); }                                 // 0040:0063
  bool RetraceBitToggles() const { return HerculesRetraceToggles(facts_.video); }                          // port 3BAh bit 7
  std::uint8_t HerculesId() const { return HerculesIdBits(facts_.video); }                                 // port 3BAh AND 70h
  std::uint16_t EquipmentWord() const;                                                                     // INT 11h
  // CMOS register 10h (A: high nibble, B: low nibble); 0 below the 80286 (no CMOS).
  std::uint8_t CmosFloppyTypes() const;
  // The BIOS port table: COM1-COM4 at 0040:0000, LPT1-LPT4 at 0040:0008; n is 1 to 4, 0 = none.
  std::uint16_t ComPortAddress(int n) const;
  std::uint16_t PrinterPortAddress(int n) const;
  // The keyboard status byte at 0040:0096 (bit 4: enhanced keyboard).
  std::uint8_t KeyboardStatusByte() const { return facts_.bios.enhancedKeyboard ? 0x10 : 0x00; }
  // INT 15h C0h: feature byte 1 of the system configuration table (bit 1:
  // Micro Channel); nullopt where the BIOS does not know the call (PC and XT).
  std::optional<std::uint8_t> SystemFeatureByte1() const;

  // ---- Resident drivers and extensions ----
  MouseAnswer ResetMouse() const;                                  // INT 33h 0000h
  bool AppendLoaded() const { return facts_.devices.append; }      // INT 2Fh B700h
  bool AssignLoaded() const { return facts_.devices.assign; }      // INT 2Fh 0600h
  bool ShareLoaded() const { return facts_.devices.share; }        // INT 2Fh 1000h
  bool MscdexInstalled() const { return facts_.devices.mscdex; }   // INT 2Fh 150Bh: BX = ADADh
  bool IsCdRom(char letter) const;                                 // INT 2Fh 150Bh: AX non-zero
  bool NetWareShell() const { return facts_.devices.netware; }     // INT 21h EA00h leaves AH = 0
  // INT 21h E9h then E2h 03h: effective rights in the drive's directory;
  // nullopt without the shell or for a drive that is not a network drive.
  std::optional<std::uint8_t> NetWareRights(char letter) const;
  bool DnetSignature() const { return facts_.devices.dnet; }      // "D-Net" behind the INT FFh vector
  bool AnsiDriver() const { return facts_.devices.ansi; }

  // ---- DOS console output (INT 21h 02h/09h/40h on handle 1) ----
  // The text is written onto the screen at the cursor, as the BIOS teletype
  // does (CR, LF, backspace, tab; scrolling at the bottom), and handed to the
  // console sink. While the presenter holds the terminal the sink's share is
  // kept and handed over after Finish, so that it is not lost behind the
  // full-screen display. With an ANSI driver, cursor positioning sequences
  // (ESC [ row ; col H) move the cursor and other escape sequences are
  // swallowed, as ANSI.SYS does.
  void ConsoleWrite(std::string_view text);
  // One line for the person who started the installer, outside the DOS
  // console (standard error on the host): "quillmar: " + line. Held while the
  // presenter holds the terminal and handed over after Finish, like the
  // console's share.
  void HostNotice(std::string_view line);
  // A progress line kept on the host's standard error while a long step runs
  // in a headless run (each call replaces the last; an empty text clears it).
  // Nothing while the presenter holds the terminal, or when the host asked
  // for quiet or standard error is no terminal.
  void HostProgress(std::string_view text);

  // ---- Screen ----
  const VideoMemory& Video() const { return video_; }
  Cell GetCell(int row, int column) const;                      // INT 10h 08h
  void PutCell(int row, int column, Cell cell);                 // INT 10h 09h / direct video
  // Writes the characters of `text` from (row, column) on with one attribute,
  // cut at the end of the row.
  void PutText(int row, int column, std::string_view text, std::uint8_t attribute);
  void FillCells(int row, int column, int count, Cell cell);
  void SetCursorPosition(int row, int column);                  // INT 10h 02h
  void SetCursorShape(std::uint8_t startLine, std::uint8_t endLine);  // INT 10h 01h
  void SetBlink(bool blink);                                    // INT 10h 1003h
  // The cells are the user's own screen again (the exit put back the screen
  // saved before the installer drew): VideoMemory::usersScreen.
  void MarkUsersScreen();
  // Shows the cells now (the presenter redraws only what changed).
  void Present();

  // ---- Keys (BIOS keyboard) ----
  bool KeyAvailable();
  std::uint16_t ReadKey();
  void FlushKeys();
  // While an interactive presenter holds the terminal, KeyAvailable sees every
  // key the user types; a headless key script is never seen by it.
  bool KeysArriveLive() const { return presenter_->OwnsTerminal(); }

  // ---- Time and the speaker ----
  std::uint32_t Ticks();  // BIOS ticks since midnight, 18.2 a second
  void WaitTicks(std::uint32_t count);
  void WaitMilliseconds(std::uint32_t ms);
  void Tone(unsigned hertz);  // 0 switches the speaker off
  // The installer's beep: 500 Hz for 160 ms.
  void Beep();

  // ---- Programs ----
  // Runs the program at a DOS path with a command tail; the working
  // directory is the current directory of the current drive.
  ProgramResult RunProgram(std::string_view dosProgram, std::string_view commandTail);
  const ProgramPolicy& Programs() const { return programs_; }
  // The terminal is handed to a child program and taken back afterwards: the
  // presenter leaves full-screen mode and later redraws the whole screen.
  void HandTerminalToChild();
  void TakeTerminalBack();

  // ---- The install record's file (--record or the profile), if any ----
  const std::optional<std::filesystem::path>& InstallRecordPath() const { return installRecord_; }

  // ---- End of the run ----
  // The last screen-log dump and the terminal restored; runs once.
  void Finish(int exitCode);
  bool Finished() const { return finished_; }

 private:
  explicit Machine(MachineParts& parts);
  // A key script's Insert or Eject word; why it cannot be done, or empty.
  std::string ChangeMediumByHand(char letter, std::optional<std::size_t> medium);
  bool InAtClass() const { return facts_.cpu.processorClass >= ProcessorClass::k80286; }
  FloppyPresence Floppies() const;
  void Touch() { ++video_.generation; }
  void SyncCalendar(std::uint64_t waitedTicks);
  // The machine time on the video memory, before the presenter sees it.
  void StampVideo();
  void EmitConsole(std::string_view plain);
  void Teletype(std::string_view plain);

  MachineFacts facts_;
  DosEnvironment environment_;
  DosFileSystem files_;
  VideoMemory video_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<TickClock> clock_;
  std::unique_ptr<ProgramRunner> runner_;
  ProgramPolicy programs_;
  ConsoleSink console_;
  ConsoleSink hostNotices_;
  ConsoleSink hostProgress_;
  bool progressShown_ = false;
  bool phantomB_ = false;
  bool finished_ = false;
  // The calendar: a fixed start advanced by the tick clock, or the host's time.
  std::optional<CalendarTime> calendarStart_;
  std::optional<std::filesystem::path> installRecord_;
  std::uint32_t lastTicks_ = 0;
  std::uint64_t elapsedTicks_ = 0;
  std::string pendingEscape_;  // an ANSI sequence split across console writes
  std::string heldNotices_;    // host notices written while the presenter held the terminal
  std::string heldConsole_;    // console text written while the presenter held the terminal
};

}  // namespace qm
