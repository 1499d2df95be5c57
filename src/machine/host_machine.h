// Standing the machine up on the host for a real run: the default drives (the
// host's current directory is A:, a floppy holding the distribution disk; C:
// is $XDG_DATA_HOME/quillmar/drive_c, created when missing), then the machine
// profile, then the drives and media of the host command line; the terminal or
// the headless presenter; the real or the virtual tick clock.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace qm {

// One --drive L=DIR[,KIND][,label=LABEL].
struct HostDriveRequest {
  char letter = 'C';
  std::filesystem::path directory;
  std::optional<DriveKind> kind;  // nullopt: floppy for A: and B:, fixed for the others
  std::optional<std::string> label;  // code page 437
};

// One --media L=DIR[,label=LABEL]: the next disk of removable drive L.
struct HostMediumRequest {
  char letter = 'A';
  std::filesystem::path directory;
  std::optional<std::string> label;  // the disk's own volume label (code page 437)
};

// What the host command line asks of the machine.
struct HostMachineRequest {
  std::optional<std::filesystem::path> profile;  // --machine
  std::vector<HostDriveRequest> drives;          // --drive, in order
  std::vector<HostMediumRequest> media;          // --media, in order
  bool headless = false;
  bool quiet = false;                                // --quiet: no progress line
  std::optional<std::string> keys;                   // --keys: an inline key script
  std::optional<std::filesystem::path> keysFile;     // --keys-file
  std::optional<std::filesystem::path> screenLog;    // --screen-log
  bool realTime = false;                             // --real-time
  std::optional<std::filesystem::path> recordKeys;   // --record-keys
  bool allowHostPrograms = false;                    // --allow-host-programs
  std::optional<std::filesystem::path> record;       // --record: the install record
};

// Where the host finds things; taken from the process by default, set by tests.
struct HostPlaces {
  std::filesystem::path currentDirectory;  // becomes A:
  std::filesystem::path driveC;            // the default C:
};

// The host's current directory and $XDG_DATA_HOME/quillmar/drive_c (or
// ~/.local/share/quillmar/drive_c when XDG_DATA_HOME is unset or relative).
HostPlaces ProcessHostPlaces();
std::filesystem::path DefaultDriveCDirectory(const char* xdgDataHome, const char* home);

struct HostConfigResult {
  std::optional<MachineConfig> config;
  std::string error;  // one line, naming the option or the profile line
};

// Defaults, the profile, then the drives and media of the request; disk
// images among them are mounted (see media_image.h). Creates the default C:
// directory when it is used and missing; nothing else is created outside the
// images' temporary folder.
HostConfigResult BuildHostMachineConfig(const HostMachineRequest& request, const HostPlaces& places);

// The whole machine: the configuration above with the presenter and clock the
// request asks for. The console goes to standard output as UTF-8.
MachineResult StandUpHostMachine(const HostMachineRequest& request, const HostPlaces& places);

}  // namespace qm
