/*
 * Keeps a configuration's drive list ordered and answers questions drawn from it. PutDrive stores
 * letters in upper case, and the lookups fold the letter they are given, so callers may pass
 * either case. FloppiesOf and StartDrive build on FindDrive and leave the list unchanged. One
 * table of kind names serves both directions of conversion.
 */
#include "machine/machine_config.h"

#include <algorithm>
#include <cctype>

namespace qm {
namespace {

char Upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

struct KindName {
  std::string_view name;
  DriveKind kind;
};

constexpr KindName kKindNames[] = {
    {"fixed", DriveKind::kFixed}, {"floppy", DriveKind::kFloppy}, {"cdrom", DriveKind::kCdRom},
    {"remote", DriveKind::kRemote}, {"ram", DriveKind::kRam},
};

}  // namespace

void PutDrive(MachineConfig& config, HostDrive drive) {
  // Folded before the search, since the order goes by character code and a lower-case 'c' would
  // sort behind 'Z'.
  drive.letter = Upper(drive.letter);
  auto position = std::find_if(config.drives.begin(), config.drives.end(),
                               [&](const HostDrive& d) { return d.letter >= drive.letter; });
  // The position is the first letter not below the new one: adding B to A and C stops at C, and B
  // goes in before it.
  if (position != config.drives.end() && position->letter == drive.letter) {
    *position = std::move(drive);
  } else {
    config.drives.insert(position, std::move(drive));
  }
}

HostDrive* FindDrive(MachineConfig& config, char letter) {
  letter = Upper(letter);
  for (HostDrive& drive : config.drives) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

const HostDrive* FindDrive(const MachineConfig& config, char letter) {
  return FindDrive(const_cast<MachineConfig&>(config), letter);
}

FloppyPresence FloppiesOf(const MachineConfig& config) {
  const HostDrive* a = FindDrive(config, 'A');
  const HostDrive* b = FindDrive(config, 'B');
  return FloppyPresence{a && a->kind == DriveKind::kFloppy, b && b->kind == DriveKind::kFloppy};
}

char StartDrive(const MachineConfig& config) {
  // A configured drive that is missing from the list is passed over, and the choice falls to A: or
  // the first drive.
  if (config.currentDrive && FindDrive(config, *config.currentDrive)) return Upper(*config.currentDrive);
  if (FindDrive(config, 'A')) return 'A';
  return config.drives.empty() ? 'C' : config.drives.front().letter;
}

std::string_view DriveKindName(DriveKind kind) {
  for (const auto& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "fixed";
}

std::optional<DriveKind> DriveKindFromName(std::string_view name) {
  for (const auto& entry : kKindNames) {
    // The sizes must agree first, because std::equal reads as many characters of the table name as
    // the given name has.
    if (entry.name.size() == name.size() &&
        std::equal(name.begin(), name.end(), entry.name.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      return entry.kind;
    }
  }
  return std::nullopt;
}

DriveKind DefaultDriveKind(char letter) {
  letter = Upper(letter);
  return letter == 'A' || letter == 'B' ? DriveKind::kFloppy : DriveKind::kFixed;
}

}  // namespace qm
