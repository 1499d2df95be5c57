// Everything that describes one machine before it is stood up: its facts, its
// DOS environment, its drives and its calendar. Built from defaults, then
// changed by a machine profile, then by host options (or by a test).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "machine/host_drive.h"
#include "machine/machine_environment.h"
#include "machine/machine_facts.h"

namespace qm {

// A local date and time of the machine's calendar.
struct CalendarTime {
  int year = 1980;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  bool operator==(const CalendarTime&) const = default;
};

// What the machine lets the installer run, and how.
struct ProgramPolicy {
  // Host executables and scripts found on a drive run only when the user
  // allows them (--allow-host-programs, the profile's [programs] allow_host).
  bool allowHostPrograms = false;
  // A DOS program run without a window (no display, or a headless run) is
  // ended after this many seconds: nobody can answer it when it waits for keys.
  std::uint32_t timeLimitSeconds = 60;
  // DOS programs run in a visible window (an interactive run with a display).
  bool visibleWindow = false;
  // An interactive run on a terminal: ExitToDOS can hand it to the user's shell.
  bool userTerminal = false;
};

struct MachineConfig {
  MachineFacts facts = DefaultMachineFacts();
  DosEnvironment environment = DefaultDosEnvironment();
  // Drives in letter order, at most one per letter.
  std::vector<HostDrive> drives;
  // With one floppy drive at A: and nothing at B:, B: is A:'s second letter,
  // as DOS sets it up on such a machine.
  bool phantomDriveB = true;
  // The drive current at start; nullopt: A: when present, else the first drive.
  std::optional<char> currentDrive;
  // The calendar at the moment the machine is stood up; nullopt: the host's
  // local time. With a start, the calendar runs with the machine's tick clock
  // (so it advances with virtual time too).
  std::optional<CalendarTime> calendarStart;
  ProgramPolicy programs;
  // Where the install record of the run goes (machine/install_record.h); nullopt: none.
  std::optional<std::filesystem::path> installRecord;
};

// Puts `drive` in the list, replacing a drive of the same letter; keeps the order.
void PutDrive(MachineConfig& config, HostDrive drive);
HostDrive* FindDrive(MachineConfig& config, char letter);
const HostDrive* FindDrive(const MachineConfig& config, char letter);

// The floppy drives of the set-up among A: and B: (a phantom B: is not one).
FloppyPresence FloppiesOf(const MachineConfig& config);

// The drive current at start, as described above ('C' when there is no drive).
char StartDrive(const MachineConfig& config);

std::string_view DriveKindName(DriveKind kind);
std::optional<DriveKind> DriveKindFromName(std::string_view name);
// Floppy for A: and B:, fixed for the other letters.
DriveKind DefaultDriveKind(char letter);

}  // namespace qm
