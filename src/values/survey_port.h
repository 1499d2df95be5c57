// What the machine survey and the machine queries ask of the PC: interrupt
// calls with their registers, port reads, BIOS data, a few answers that come
// back through memory (drive parameter block, sector 0, find-first names,
// the bytes behind an interrupt vector) and the critical-error mode.
//
// The survey's logic works only on these answers, so a test can stand a
// port on a test machine and change any single answer (an IOCTL call that
// returns AX = 0300h, a Hercules card, an XMS driver that answers nothing)
// by overriding one function of MachineSurveyPort.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_drive_info.h"

namespace qm {

// The registers a service reads and answers; carry is the carry flag.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  bool carry = false;

  std::uint8_t Al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t Ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t Bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t Bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t Dl() const { return static_cast<std::uint8_t>(dx & 0xFF); }
};

// The answers of the instruction sequences that tell processors apart.
struct ProcessorAnswers {
  bool pushSpDiffers = false;       // PUSH SP stored the decremented SP: below the 80286
  std::uint16_t shiftedFfff = 0;    // FFFFh shifted left by 33 (the 8086 does not mask the count)
  bool ntBitStays = true;           // bit 14 of FLAGS set and read back set
  bool acBitToggles = true;         // bit 18 of EFLAGS toggled and read back toggled
};

// The installer's environment block: its size and the bytes in use up to
// the closing double zero.
struct EnvironmentBlock {
  std::size_t size = 0;
  std::size_t used = 0;
};

class SurveyPort {
 public:
  virtual ~SurveyPort() = default;

  // INT vector with the given registers (10h, 11h, 12h, 15h, 21h, 2Fh, 33h, 67h).
  virtual Registers Interrupt(std::uint8_t vector, Registers in) = 0;
  // The XMS driver's entry point, called with the registers (function in AH).
  virtual Registers CallXms(Registers in) = 0;
  virtual std::uint8_t ReadPort(std::uint16_t port) = 0;
  virtual void WritePort(std::uint16_t port, std::uint8_t value) = 0;
  // BIOS data area 0040:offset.
  virtual std::uint8_t BiosDataByte(std::uint16_t offset) = 0;
  virtual std::uint16_t BiosDataWord(std::uint16_t offset) = 0;
  // Byte `offset` of the system configuration table INT 15h C0h points to.
  virtual std::uint8_t SystemConfigurationByte(std::size_t offset) = 0;
  // `count` bytes at `offset` into the segment of an interrupt vector
  // (INT 21h 35h), as characters.
  virtual std::string VectorBytes(std::uint8_t vector, std::uint16_t offset, std::size_t count) = 0;

  // FNINIT, then FNSTCW into a word holding `preset`: the word afterwards.
  virtual std::uint16_t FpuControlWord(std::uint16_t preset) = 0;
  virtual ProcessorAnswers ProbeProcessor() = 0;

  // INT 21h 32h for drive number `drive` (1 = A:); nullopt when AL = FFh.
  virtual std::optional<DriveParameterBlock> DriveParameters(std::uint8_t drive) = 0;
  // Sector 0 of a drive (absolute disk read); nullopt when it cannot be read.
  virtual std::optional<std::array<std::uint8_t, 512>> ReadSectorZero(char letter) = 0;
  // INT 21h 4Eh: the name of the first match, nullopt when there is none.
  virtual std::optional<std::string> FindFirstName(std::string_view pattern, std::uint8_t attributes) = 0;
  // INT 21h 60h: the canonical form of a path.
  virtual std::optional<std::string> TrueName(std::string_view path) = 0;
  // NetWare: INT 21h E9h for the drive's directory handle, then E2h 03h;
  // the effective rights byte, nullopt when either call fails.
  virtual std::optional<std::uint8_t> NetWareRights(char letter) = 0;

  // The installer's environment: the first string that begins with `name`
  // and "=" (compared exactly), and the block's figures.
  virtual std::optional<std::string> EnvironmentString(std::string_view name) = 0;
  virtual EnvironmentBlock Environment() = 0;

  // Console and cursor, for the ANSI probe.
  virtual void SetCursorPosition(int row, int column) = 0;
  virtual void WriteThroughDos(std::string_view text) = 0;
  virtual int CursorRow() = 0;

  // The critical-error handler's quiet mode (fail without asking) and its
  // flag: set by every critical error, read and cleared by the prober.
  virtual void SetCriticalErrorsQuiet(bool quiet) = 0;
  virtual bool CriticalErrorsQuiet() = 0;
  virtual bool TakeCriticalErrorFlag() = 0;
};

// Quiet critical errors for the life of the guard, on DOS below 10 (later
// versions run without the installer's handler); the mode before comes back.
class QuietCriticalErrors {
 public:
  QuietCriticalErrors(SurveyPort& port, int dosMajor);
  ~QuietCriticalErrors();
  QuietCriticalErrors(const QuietCriticalErrors&) = delete;
  QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;

 private:
  SurveyPort& port_;
  bool switched_ = false;
};

// Helpers for building calls.
inline Registers WithAx(std::uint16_t ax) { return Registers{ax, 0, 0, 0, false}; }
inline Registers WithAxBx(std::uint16_t ax, std::uint16_t bx) { return Registers{ax, bx, 0, 0, false}; }

}  // namespace qm
