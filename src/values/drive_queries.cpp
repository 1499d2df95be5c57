/*
 * Answers questions about one drive by issuing DOS and multiplex interrupts through the SurveyPort
 * and judging the returned registers. The letter is checked first, because DriveNumber
 * dereferences DriveIndex without a test. Free space, RAM and Bernoulli probes hold a
 * QuietCriticalErrors object while they touch the drive and use the port's critical-error flag to
 * tell a failed probe from an answer. RamDriveScore adds up hints that DriveIsRam compares with a
 * threshold, and NetworkPresent combines the drive map with the CD-ROM test.
 */
#include "values/drive_queries.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "machine/dos_attributes.h"

namespace qm {
namespace {

// The letter must already be valid. Numbers are one-based, so C: is 3; DOS reads 0 as the current
// drive.
std::uint8_t DriveNumber(char letter) { return static_cast<std::uint8_t>(*DriveIndex(letter) + 1); }

Registers FreeSpaceCall(SurveyPort& port, char letter) {
  Registers in;
  in.ax = 0x3600;
  in.dx = DriveNumber(letter);
  return port.Interrupt(0x21, in);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Compared after dots are removed, since a label can come back split as an 8.3 name:
// "MS-RAMDR.IVE" becomes "MS-RAMDRIVE".
constexpr std::array<std::string_view, 5> kRamDriveLabels = {"MS-RAMDRIVE", "RDV", "VDISK", "Niftys_Disk",
                                                              "PC-KWIK DR"};

}  // namespace

FreeSpaceAnswer QueryFreeSpace(SurveyPort& port, const MachineProfile& profile, char letter) {
  FreeSpaceAnswer answer;
  if (!DriveIndex(letter)) return answer;
  QuietCriticalErrors quiet(port, profile.dosMajor);
  // Discards a flag left by earlier work, so that the one taken after the call belongs to this
  // drive.
  port.TakeCriticalErrorFlag();
  Registers out = FreeSpaceCall(port, letter);
  answer.criticalError = port.TakeCriticalErrorFlag();
  if (answer.criticalError || out.ax == 0xFFFF) return answer;
  answer.ok = true;
  // Sectors per cluster times free clusters times bytes per sector, widened first because the
  // product can exceed 32-bit int: 128 x 65535 x 512 is 4294901760.
  answer.bytes = std::uint64_t{out.ax} * out.bx * out.cx;
  return answer;
}

std::uint64_t FreeSpaceOnDrive(SurveyPort& port, const MachineProfile& profile, char letter) {
  return QueryFreeSpace(port, profile, letter).bytes;
}

std::uint64_t TotalSpaceOnDrive(SurveyPort& port, char letter) {
  if (!DriveIndex(letter)) return 0;
  Registers out = FreeSpaceCall(port, letter);
  if (out.ax == 0xFFFF) return 0;
  return std::uint64_t{out.ax} * out.cx * out.dx;
}

bool DriveIsCdRom(SurveyPort& port, const MachineProfile& profile, char letter) {
  std::optional<int> index = DriveIndex(letter);
  if (!index || profile.dosMajor < 3) return false;
  Registers in;
  in.ax = 0x150B;
  // This call counts from zero, unlike function 36h: D: is 3 here but 4 in DriveNumber.
  in.cx = static_cast<std::uint16_t>(*index);
  Registers out = port.Interrupt(0x2F, in);
  return out.bx == 0xADAD && out.ax != 0;
}

// The score runs from 0 to 7: one point each for unit 0, one FAT, one head, one sector per cluster
// in the boot sector and the same from DOS, and two for a known label. Unit 0 plus a known label
// makes 3, enough for DriveIsRam.
int RamDriveScore(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives, char letter) {
  if (!DriveIndex(letter)) return 0;
  if (drives.Row(letter).type == DriveType::kFloppyOrRemovable) return 0;
  QuietCriticalErrors quiet(port, profile.dosMajor);
  std::optional<DriveParameterBlock> block = port.DriveParameters(DriveNumber(letter));
  if (!block) {
    port.TakeCriticalErrorFlag();
    return 0;
  }
  int score = block->unit == 0 ? 1 : 0;
  // An unreadable sector adds no points but doesn't end the scoring; the other hints still count.
  if (std::optional<std::array<std::uint8_t, 512>> sector = port.ReadSectorZero(letter)) {
    const std::array<std::uint8_t, 512>& bytes = *sector;
    const unsigned heads = bytes[0x1A] | (bytes[0x1B] << 8);
    score += bytes[0x10] == 1 ? 1 : 0;  // one FAT
    score += heads == 1 ? 1 : 0;
    score += bytes[0x0D] == 1 ? 1 : 0;  // one sector per cluster
  }
  if (FreeSpaceCall(port, letter).ax == 1) ++score;
  if (std::optional<std::string> label = VolumeLabelOf(port, letter)) {
    std::string plain;
    for (char c : *label) {
      if (c != '.') plain.push_back(c);
    }
    for (std::string_view known : kRamDriveLabels) {
      if (EqualsIgnoringCase(plain, known)) score += 2;
    }
  }
  // Drops whatever flag the probes raised, so a later query doesn't take it for its own.
  port.TakeCriticalErrorFlag();
  return score;
}

bool DriveIsRam(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives, char letter) {
  return RamDriveScore(port, profile, drives, letter) > 2;
}

bool DriveIsBernoulli(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives, char letter) {
  std::optional<int> index = DriveIndex(letter);
  // The highest accepted index is 24, so Z: is refused.
  if (!index || *index > 'Y' - 'A') return false;
  if (drives.Row(letter).type != DriveType::kFloppyOrRemovable) return false;
  QuietCriticalErrors quiet(port, profile.dosMajor);
  port.TakeCriticalErrorFlag();
  // TotalSpaceOnDrive doesn't quiet critical errors itself; the object above covers the call.
  const std::uint64_t total = TotalSpaceOnDrive(port, letter);
  if (port.TakeCriticalErrorFlag()) return false;
  return total > kBernoulliMinimumBytes;
}

std::optional<std::string> VolumeLabelOf(SurveyPort& port, char letter) {
  if (!DriveIndex(letter)) return std::nullopt;
  std::string pattern = "_:\\*.*";
  // The underscore only holds the place of the drive letter: 'c' gives "C:\*.*".
  pattern[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  std::optional<std::string> name = port.FindFirstName(pattern, kDosAttrVolume);
  if (!name) return std::nullopt;
  for (char& c : *name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::uint8_t NetworkRightsOf(SurveyPort& port, char letter) {
  if (!DriveIndex(letter)) return 0;
  return port.NetWareRights(letter).value_or(0);
}

bool NetworkPresent(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives) {
  for (int index = 0; index < kDriveLetterCount; ++index) {
    const char letter = static_cast<char>('A' + index);
    // CD-ROM drives can carry the remote class too, so they are excluded. The interrupt is issued
    // only for remote rows, and the first real network drive ends the loop.
    if (drives.RowAt(index).driveClass == DriveClass::kRemote && !DriveIsCdRom(port, profile, letter)) return true;
  }
  return false;
}

}  // namespace qm
