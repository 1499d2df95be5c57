/*
 * Turns the host command line's request into a running machine in two stages.
 * BuildHostMachineConfig layers default drives, profile, requested drives and extra disks into one
 * MachineConfig, mounts the images and makes the default C: folder last. StandUpHostMachine then
 * chooses the screen and clock from that configuration, moves it into the machine's parts and
 * hands them to Machine::Create. Either stage stops at the first problem and returns its text, so
 * a caller gets a complete result or an error.
 */
#include "machine/host_machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "machine/child_process.h"
#include "machine/cp437.h"
#include "machine/machine_profile.h"
#include "machine/media_image.h"
#include "machine/screen_setup.h"
#include "machine/tick_clock.h"

namespace qm {
namespace {

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// Relative paths count from places.currentDirectory, not from the process's own directory, so a
// test can choose the base. The normalizing works on the text alone: a file that does not exist
// yet, such as a screen log, is no problem.
std::filesystem::path FromCurrent(const std::filesystem::path& path, const HostPlaces& places) {
  return (path.is_relative() ? places.currentDirectory / path : path).lexically_normal();
}

HostDrive OneDiskDrive(char letter, DriveKind kind, std::optional<std::string> label, std::filesystem::path directory) {
  HostDrive drive;
  drive.letter = letter;
  drive.kind = kind;
  drive.label = std::move(label);
  drive.media.push_back(std::move(directory));
  return drive;
}

// The error_code form does not throw: a path that cannot be examined counts as no directory.
bool IsDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// A disk is a host directory or an image file (what kind is read at mount).
bool IsDiskSource(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error) || std::filesystem::is_regular_file(path, error);
}

// Code page 437 text to a host stream as UTF-8, flushed at once.
ConsoleSink StreamSink(std::FILE* stream) {
  // The sink keeps only the stream pointer, so the stream has to stay open as long as the sink is
  // in use.
  return [stream](std::string_view text) {
    std::string utf8 = Cp437ToUtf8(text, Cp437Controls::kKept);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
  };
}

}  // namespace

std::filesystem::path DefaultDriveCDirectory(const char* xdgDataHome, const char* home) {
  std::filesystem::path data;
  // A relative XDG_DATA_HOME is invalid and ignored.
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) {
    data = xdgDataHome;
  } else if (home && *home) {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    // With neither variable usable the result stays relative: .local/share/quillmar/drive_c. An
    // empty variable counts as unset.
    data = std::filesystem::path(".local") / "share";
  }
  return data / "quillmar" / "drive_c";
}

HostPlaces ProcessHostPlaces() {
  HostPlaces places;
  std::error_code error;
  places.currentDirectory = std::filesystem::current_path(error);
  // "." still lets relative paths resolve when the current directory cannot be read.
  if (error) places.currentDirectory = ".";
  places.driveC = DefaultDriveCDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  return places;
}

HostConfigResult BuildHostMachineConfig(const HostMachineRequest& request, const HostPlaces& places) {
  MachineConfig config;
  // The defaults go in before the profile and the options, which then work on a configuration that
  // already has A: and C:. That is why --media can add a disk to A: without any --drive.
  PutDrive(config, OneDiskDrive('A', DriveKind::kFloppy, std::nullopt, places.currentDirectory));
  PutDrive(config, OneDiskDrive('C', DriveKind::kFixed, std::nullopt, places.driveC));

  if (request.profile) {
    // The profile changes config in place. When it fails, only its error is returned and the
    // partly changed config is dropped.
    ProfileResult profile = ApplyMachineProfileFile(FromCurrent(*request.profile, places), config);
    if (!profile.ok) return HostConfigResult{std::nullopt, profile.error};
  }
  for (const HostDriveRequest& wanted : request.drives) {
    // Rebuilt from the parsed parts to open the error messages, with the directory as the user
    // gave it rather than the resolved one.
    std::string option = "--drive " + std::string(1, wanted.letter) + "=" + wanted.directory.string();
    std::filesystem::path directory = FromCurrent(wanted.directory, places);
    if (!IsDiskSource(directory)) {
      return HostConfigResult{std::nullopt, option + ": " + Quoted(directory) + " is not a directory or a disk image"};
    }
    PutDrive(config, OneDiskDrive(wanted.letter, wanted.kind.value_or(DefaultDriveKind(wanted.letter)), wanted.label,
                                  directory));
  }
  for (const HostMediumRequest& medium : request.media) {
    std::string option = "--media " + std::string(1, medium.letter) + "=" + medium.directory.string();
    // The lookup comes after the profile and the --drive options, so a disk can go to a drive that
    // either of them set up.
    HostDrive* drive = FindDrive(config, medium.letter);
    if (!drive) return HostConfigResult{std::nullopt, option + ": there is no drive " + std::string(1, medium.letter) + ":"};
    if (!drive->Removable()) {
      return HostConfigResult{std::nullopt, option + ": drive " + std::string(1, medium.letter) +
                                                ": is not a floppy drive, it holds one disk"};
    }
    std::filesystem::path directory = FromCurrent(medium.directory, places);
    if (!IsDiskSource(directory)) {
      return HostConfigResult{std::nullopt, option + ": " + Quoted(directory) + " is not a directory or a disk image"};
    }
    // Labels pair with disks by index, and OneDiskDrive leaves mediaLabels alone. For a drive with
    // one disk and no labels, the resize adds an empty entry at 0, then the new disk and its label
    // both land at index 1.
    drive->mediaLabels.resize(drive->media.size());
    drive->media.push_back(directory);
    drive->mediaLabels.push_back(medium.label);
  }

  // Mounting waits until the disks of the profile and of both options are in, so one call covers
  // them all.
  if (std::string error = MountImageMedia(config); !error.empty()) return HostConfigResult{std::nullopt, error};
  if (request.record) config.installRecord = FromCurrent(*request.record, places);

  // The default C: is made on first use, the way an emulator keeps its drive_c.
  const HostDrive* c = FindDrive(config, 'C');
  // Made only while C: still holds the default folder as its single disk. Coming last, it leaves
  // no new drive_c behind when an earlier step has failed.
  if (c && c->media.size() == 1 && c->media.front() == places.driveC && !IsDirectory(places.driveC)) {
    std::error_code error;
    std::filesystem::create_directories(places.driveC, error);
    if (error) {
      return HostConfigResult{std::nullopt, "cannot create drive C: at " + Quoted(places.driveC) + ": " + error.message()};
    }
  }
  return HostConfigResult{std::move(config), {}};
}

MachineResult StandUpHostMachine(const HostMachineRequest& request, const HostPlaces& places) {
  HostConfigResult built = BuildHostMachineConfig(request, places);
  if (!built.config) return MachineResult{nullptr, built.error};

  ScreenOptions screen;
  screen.headless = request.headless;
  // Tells an empty --keys script from no --keys at all, since both give an empty keys string.
  screen.keysGiven = request.keys.has_value();
  screen.keys = request.keys.value_or("");
  screen.keysFile = request.keysFile ? FromCurrent(*request.keysFile, places).string() : "";
  screen.screenLog = request.screenLog ? FromCurrent(*request.screenLog, places).string() : "";
  screen.realTime = request.realTime;
  screen.recordKeys = request.recordKeys ? FromCurrent(*request.recordKeys, places).string() : "";
  // Borrows the configuration, so MakeScreen has to run before the config is moved into parts
  // below.
  screen.machine = &*built.config;
  ScreenSetup setup = MakeScreen(screen, std::cerr);
  if (!setup.ok()) return MachineResult{nullptr, setup.error};

  MachineParts parts;
  parts.config = std::move(*built.config);
  // Only switches the permission on: without the option, the value already in the configuration
  // stays.
  if (request.allowHostPrograms) parts.config.programs.allowHostPrograms = true;
  // DOS programs get a window the user can work in only when someone is there to use it.
  parts.config.programs.visibleWindow = !request.headless && HostHasDisplay();
  parts.config.programs.userTerminal = !request.headless && StandardInputIsTerminal();
  parts.presenter = std::move(setup.presenter);
  parts.clock = std::move(setup.clock);
  if (request.headless && !request.realTime && parts.config.calendarStart) {
    // Virtual time starting at the profile's time of day, so that the BIOS
    // tick count and the calendar agree.
    const CalendarTime& start = *parts.config.calendarStart;
    // Replaces the clock MakeScreen chose. A start of 01:30:15.50 gives 3600 + 1800 + 15 + 0.5 =
    // 5415.5 seconds to convert into ticks.
    parts.clock = MakeVirtualTickClock(
        TicksForSecondsOfDay(start.hour * 3600.0 + start.minute * 60.0 + start.second + start.hundredths / 100.0));
  }
  parts.console = StreamSink(stdout);
  // The progress line of a headless run, only where a person watches it.
  if (request.headless && !request.quiet && ::isatty(STDERR_FILENO)) parts.hostProgress = StreamSink(stderr);
  // Notices go to standard error even with --quiet, which silences only the progress line, and so
  // they stay out of redirected console output.
  parts.hostNotices = StreamSink(stderr);
  return Machine::Create(std::move(parts));
}

}  // namespace qm
