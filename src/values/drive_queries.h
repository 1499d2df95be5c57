// The drive queries of the machine catalogue: free and total space, CD-ROM,
// RAM drive, Bernoulli drive, volume label, network rights and the network
// test. Each answers its not-available value when the service is missing;
// none reports an error. Probes that touch a medium run with critical
// errors made quiet (DOS below 10), so an empty drive cannot stop them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "values/drive_map.h"
#include "values/survey_port.h"
#include "values/survey_profile.h"

namespace qm {

// A Bernoulli drive is a removable drive holding more than this (900000h).
inline constexpr std::uint64_t kBernoulliMinimumBytes = 9437184;

// INT 21h 36h with critical errors quiet.
struct FreeSpaceAnswer {
  bool ok = false;             // no critical error and AX is not FFFFh
  bool criticalError = false;  // the critical-error flag after the call
  std::uint64_t bytes = 0;     // AX x BX x CX when ok
};
FreeSpaceAnswer QueryFreeSpace(SurveyPort& port, const MachineProfile& profile, char letter);

// Free bytes, 0 on a critical error or an invalid drive.
std::uint64_t FreeSpaceOnDrive(SurveyPort& port, const MachineProfile& profile, char letter);
// Total bytes (AX x CX x DX), 0 for an invalid drive. Critical errors go to
// the handler in the mode it is in.
std::uint64_t TotalSpaceOnDrive(SurveyPort& port, char letter);

// MSCDEX (DOS 3.00 and above): INT 2Fh 150Bh answers BX = ADADh and AX non-zero.
bool DriveIsCdRom(SurveyPort& port, const MachineProfile& profile, char letter);

// The RAM-drive score (above 2 means a RAM drive).
int RamDriveScore(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives, char letter);
bool DriveIsRam(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives, char letter);

// A: to Y:, FLOPPY_OR_REMOVABLE, more than 9437184 bytes in total.
bool DriveIsBernoulli(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives, char letter);

// The volume label as find-first gives it, upper-cased (with the dot of an
// 8.3 name); nullopt when there is none or it cannot be read.
std::optional<std::string> VolumeLabelOf(SurveyPort& port, char letter);

// NetWare effective rights in the drive's directory; 0 when unavailable.
std::uint8_t NetworkRightsOf(SurveyPort& port, char letter);

// Some drive of class REMOTE is not a CD-ROM drive.
bool NetworkPresent(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives);

}  // namespace qm
