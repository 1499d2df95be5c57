// The machine queries of the catalogue that do not concern one drive:
// memory, memory managers, the environment, the country, ports, the mouse,
// the bus, network shells, resident extensions, ANSI and the CMOS floppy
// types. Each answers 0 (or the stated value) when its service is missing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "values/survey_port.h"
#include "values/survey_profile.h"

namespace qm {

// Answer of the queries that DOS compatibility under OS/2 (version 10 and
// above) does not support.
inline constexpr std::uint32_t kNotUnderOs2 = 0xFFFF;
// Country code when DOS does not tell it.
inline constexpr int kUnknownCountry = 1000;
inline constexpr std::size_t kEnvironmentValueLimit = 255;

int ConventionalMemoryKb(SurveyPort& port);                                     // INT 12h
std::uint32_t FreeRunMemoryBytes(SurveyPort& port);                             // INT 21h 48h BX = FFFFh
std::uint32_t ExtendedMemoryAvailableKb(SurveyPort& port, const MachineProfile& profile);  // INT 15h 88h
std::uint32_t ExtendedMemoryPresentKb(SurveyPort& port, const MachineProfile& profile);    // CMOS 17h/18h
std::uint32_t XmsFreeKb(SurveyPort& port, const MachineProfile& profile);       // XMS function 08h

bool EmsPresent(SurveyPort& port);  // "EMMXXXX0" behind INT 67h
struct EmsPageCounts {
  std::uint16_t active = 0;     // total pages (DX)
  std::uint16_t available = 0;  // unallocated pages (BX)
};
EmsPageCounts EmsPages(SurveyPort& port);
int EmsVersion(SurveyPort& port);  // 4.0 gives 400; 0 without EMS

std::uint32_t EnvironmentSize(SurveyPort& port);
// The value of the first string NAME=value (name compared exactly), at most
// 255 characters; nullopt when there is none.
std::optional<std::string> EnvironmentStringFor(SurveyPort& port, std::string_view name);
std::uint32_t FreeEnvironmentBytes(SurveyPort& port, const MachineProfile& profile);

int CountryCode(SurveyPort& port, const MachineProfile& profile);

bool ComPortPresent(SurveyPort& port, int n);      // n from 1 to 4
bool PrinterPortPresent(SurveyPort& port, int n);  // n from 1 to 4
bool MouseDriverLoaded(SurveyPort& port);
bool MicroChannel(SurveyPort& port);
bool NetWareShellLoaded(SurveyPort& port);
bool AppendLoaded(SurveyPort& port, const MachineProfile& profile);
bool AssignLoaded(SurveyPort& port, const MachineProfile& profile);
bool ShareLoaded(SurveyPort& port, const MachineProfile& profile);

// Cursor to the top left corner, ESC "[9;9H" through DOS: a cursor row
// below the fourth afterwards means an ANSI driver moved it.
bool ProbeAnsiDriver(SurveyPort& port);

// CMOS register 10h (A: high nibble, B: low nibble); 0 below the 80286.
std::uint8_t CmosFloppyTypes(SurveyPort& port, const MachineProfile& profile);

}  // namespace qm
