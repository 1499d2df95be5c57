/*
 * Puts single questions to the machine through BIOS, DOS, multiplex, EMS and XMS calls or port
 * reads, and turns the returned registers into plain numbers and flags. No state is kept between
 * calls, so each answer is read afresh. Queries that depend on the DOS version or the processor
 * take a MachineProfile, which must be filled beforehand, and they test it before they touch the
 * port.
 */
#include "values/machine_queries.h"

namespace qm {
namespace {

bool AtLeast(const MachineProfile& profile, int major, int minor) {
  return profile.dosMajor > major || (profile.dosMajor == major && profile.dosMinor >= minor);
}

bool MultiplexInstalled(SurveyPort& port, std::uint16_t function) {
  return port.Interrupt(0x2F, WithAx(function)).Al() == 0xFF;
}

// The write to 70h selects the register that the next read of 71h returns, so the two must stay
// together and in this order.
std::uint8_t ReadCmos(SurveyPort& port, std::uint8_t reg) {
  port.WritePort(0x70, reg);
  return port.ReadPort(0x71);
}

}  // namespace

int ConventionalMemoryKb(SurveyPort& port) { return port.Interrupt(0x12, Registers{}).ax; }

std::uint32_t FreeRunMemoryBytes(SurveyPort& port) {
  // FFFFh paragraphs are more than DOS can grant, so the call fails and leaves the largest free
  // block in BX. At 16 bytes a paragraph, BX = 9000h gives 589824 bytes.
  const Registers out = port.Interrupt(0x21, WithAxBx(0x4800, 0xFFFF));
  return std::uint32_t{out.bx} * 16;
}

std::uint32_t ExtendedMemoryAvailableKb(SurveyPort& port, const MachineProfile& profile) {
  if (!profile.BelowOs2()) return kNotUnderOs2;
  const Registers out = port.Interrupt(0x15, WithAx(0x8800));
  return out.carry ? 0 : out.ax;
}

std::uint32_t ExtendedMemoryPresentKb(SurveyPort& port, const MachineProfile& profile) {
  if (!profile.BelowOs2()) return kNotUnderOs2;
  const std::uint8_t high = ReadCmos(port, 0x18);
  const std::uint8_t low = ReadCmos(port, 0x17);
  // The registers hold kilobytes as a 16-bit number: high 3Ch and low 00h give 15360.
  return static_cast<std::uint32_t>(high << 8 | low);
}

std::uint32_t XmsFreeKb(SurveyPort& port, const MachineProfile& profile) {
  if (!profile.BelowOs2()) return 0;
  if (port.Interrupt(0x2F, WithAx(0x4300)).Al() != 0x80) return 0;
  port.Interrupt(0x2F, WithAx(0x4310));  // the entry point, fetched anew each time
  return port.CallXms(WithAx(0x0800)).ax;
}

bool EmsPresent(SurveyPort& port) { return port.VectorBytes(0x67, 0x0A, 8) == "EMMXXXX0"; }

EmsPageCounts EmsPages(SurveyPort& port) {
  EmsPageCounts counts;
  if (!EmsPresent(port)) return counts;
  const Registers out = port.Interrupt(0x67, WithAx(0x4200));
  counts.active = out.dx;
  if (out.Ah() == 0) counts.available = out.bx;
  return counts;
}

int EmsVersion(SurveyPort& port) {
  if (!EmsPresent(port)) return 0;
  const std::uint8_t bcd = port.Interrupt(0x67, WithAx(0x4600)).Al();
  // The version is packed as two decimal digits: 32h gives 3 * 100 + 2 * 10 = 320.
  return (bcd >> 4) * 100 + (bcd & 0x0F) * 10;
}

std::uint32_t EnvironmentSize(SurveyPort& port) { return static_cast<std::uint32_t>(port.Environment().size); }

std::optional<std::string> EnvironmentStringFor(SurveyPort& port, std::string_view name) {
  std::optional<std::string> value = port.EnvironmentString(name);
  if (value && value->size() > kEnvironmentValueLimit) value->resize(kEnvironmentValueLimit);
  return value;
}

std::uint32_t FreeEnvironmentBytes(SurveyPort& port, const MachineProfile& profile) {
  if (!profile.BelowOs2()) return kNotUnderOs2;
  const EnvironmentBlock block = port.Environment();
  // Two bytes are held back. Testing first keeps the subtraction from going below zero; size 256
  // with 200 used leaves 54.
  if (block.size < block.used + 2) return 0;
  return static_cast<std::uint32_t>(block.size - block.used - 2);
}

int CountryCode(SurveyPort& port, const MachineProfile& profile) {
  if (!AtLeast(profile, 3, 30)) return kUnknownCountry;
  const Registers out = port.Interrupt(0x21, WithAx(0x3800));
  return out.carry ? kUnknownCountry : out.bx;
}

bool ComPortPresent(SurveyPort& port, int n) {
  if (n < 1 || n > 4) return false;
  // The port addresses are consecutive words, so COM3 is read at offset 4; a zero word means no
  // port.
  return port.BiosDataWord(static_cast<std::uint16_t>(2 * (n - 1))) != 0;
}

bool PrinterPortPresent(SurveyPort& port, int n) {
  if (n < 1 || n > 4) return false;
  return port.BiosDataWord(static_cast<std::uint16_t>(0x08 + 2 * (n - 1))) != 0;
}

bool MouseDriverLoaded(SurveyPort& port) { return port.Interrupt(0x33, WithAx(0x0000)).ax != 0; }

bool MicroChannel(SurveyPort& port) {
  const Registers out = port.Interrupt(0x15, WithAx(0xC000));
  if (out.carry || out.Ah() != 0) return false;
  return (port.SystemConfigurationByte(5) & 0x02) != 0;
}

bool NetWareShellLoaded(SurveyPort& port) { return port.Interrupt(0x21, WithAx(0xEA00)).Ah() == 0; }

bool AppendLoaded(SurveyPort& port, const MachineProfile& profile) {
  return AtLeast(profile, 3, 30) && MultiplexInstalled(port, 0xB700);
}

bool AssignLoaded(SurveyPort& port, const MachineProfile& profile) {
  return AtLeast(profile, 3, 30) && MultiplexInstalled(port, 0x0600);
}

bool ShareLoaded(SurveyPort& port, const MachineProfile& profile) {
  return AtLeast(profile, 3, 10) && MultiplexInstalled(port, 0x1000);
}

bool ProbeAnsiDriver(SurveyPort& port) {
  // Starting at the top matters: without a driver the sequence is printed as text and the cursor
  // stays near the first row.
  port.SetCursorPosition(0, 0);
  port.WriteThroughDos("\x1B[9;9H");
  return port.CursorRow() > 3;
}

std::uint8_t CmosFloppyTypes(SurveyPort& port, const MachineProfile& profile) {
  if (profile.processor < ProcessorClass::k80286) return 0;
  return ReadCmos(port, 0x10);
}

}  // namespace qm
