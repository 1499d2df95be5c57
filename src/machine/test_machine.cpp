/*
 * Builds a machine for one test from temporary folders, a parsed key script, a virtual clock and
 * sinks held in memory, and takes it down again. The constructor goes through root folder, drives,
 * key script, parts and machine in that order, and stops at the first failure with the reason in
 * error_ and machine_ still null, which is what Ok() reports. FolderName names the folders both
 * for the constructor and for DrivePath, so fixtures written later land where the drives look.
 */
#include "machine/test_machine.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "machine/headless_presenter.h"
#include "machine/key_script.h"
#include "machine/screen_log.h"
#include "machine/tick_clock.h"

namespace qm {
namespace {

// mkdtemp replaces the X's inside pattern's own buffer, so pattern holds the real folder name
// afterwards. An empty path tells the constructor that it failed, with error filled in.
std::filesystem::path MakeTemporaryRoot(std::string& error) {
  std::error_code code;
  std::filesystem::path base = std::filesystem::temp_directory_path(code);
  if (code) base = "/tmp";
  std::string pattern = (base / "quillmar-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary folder in " + base.string();
    return {};
  }
  return pattern;
}

// Drive 'A' gives drive_a for disk 0 and drive_a_disk2 for disk 1. Lower-casing makes 'a' and 'A'
// name the same folder.
std::string FolderName(char letter, std::size_t disk) {
  std::string name = "drive_";
  name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
  if (disk > 0) name += "_disk" + std::to_string(disk + 1);
  return name;
}

}  // namespace

MachineConfig TestMachineOptions::DefaultTestConfig() {
  MachineConfig config;
  config.calendarStart = CalendarTime{1995, 3, 15, 9, 0, 0, 0};
  config.currentDrive = 'C';
  return config;
}

TestMachine::TestMachine(TestMachineOptions options) {
  root_ = MakeTemporaryRoot(error_);
  if (root_.empty()) return;

  MachineConfig config = std::move(options.config);
  config.drives.clear();
  for (const TestDriveSpec& spec : options.drives) {
    HostDrive drive;
    drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec.letter)));
    drive.kind = spec.kind;
    drive.label = spec.label;
    drive.mediaLabels = spec.diskLabels;
    drive.capacity = spec.capacity;
    // A spec with 0 disks still gets one folder.
    for (std::size_t disk = 0; disk < std::max<std::size_t>(spec.disks, 1); ++disk) {
      std::filesystem::path folder = root_ / FolderName(drive.letter, disk);
      std::error_code code;
      std::filesystem::create_directories(folder, code);
      if (code) {
        error_ = "cannot make " + folder.string() + ": " + code.message();
        return;
      }
      drive.media.push_back(folder);
    }
    // The folders exist even for a drive that is not ready; only the current medium is taken out.
    if (!spec.ready) drive.currentMedium = std::nullopt;
    PutDrive(config, std::move(drive));
  }

  KeyScriptParse keys = ParseKeyScript(options.keys, KeyScriptSource::kInline);
  // Disk changes in the script are checked against the drives built above, so this has to come
  // before config is moved into parts.
  std::optional<KeyScriptError> keysError = keys.ok() ? CheckMediaChanges(keys, config) : keys.error;
  if (keysError) {
    error_ = "key script: " + keysError->Describe();
    return;
  }
  MachineParts parts;
  parts.config = std::move(config);
  auto headless = std::make_unique<HeadlessPresenter>(std::move(keys.keys), diagnostics_, std::move(keys.mediaChanges));
  // Taken before the presenter is wrapped and moved away. It reaches headless_ only once the
  // machine exists, so KeysLeft and ToneStarts give 0 after a failure.
  const HeadlessPresenter* headlessView = headless.get();
  parts.presenter = MakeScreenLoggingPresenter(std::move(headless), std::make_unique<ScreenLog>(screenLog_));
  // The BIOS tick count agrees with the calendar's time of day.
  std::uint32_t startTick = kVirtualClockStart;
  if (parts.config.calendarStart) {
    const CalendarTime& start = *parts.config.calendarStart;
    // 09:00:00 is 32400 seconds, which gives tick 589890, the same as kVirtualClockStart.
    startTick = TicksForSecondsOfDay(start.hour * 3600.0 + start.minute * 60.0 + start.second + start.hundredths / 100.0);
  }
  parts.clock = MakeVirtualTickClock(startTick);
  parts.runner = std::move(options.runner);
  parts.console = [this](std::string_view text) { console_.append(text); };
  parts.hostNotices = [this](std::string_view text) { diagnostics_ << text; };
  parts.fileOptions = std::move(options.fileOptions);
  MachineResult result = Machine::Create(std::move(parts));
  if (!result.machine) {
    error_ = result.error;
    return;
  }
  machine_ = std::move(result.machine);
  headless_ = headlessView;
}

TestMachine::~TestMachine() {
  // The machine goes first, while the streams and strings it writes to and its drive folders still
  // exist.
  machine_.reset();
  if (root_.empty()) return;
  std::error_code code;
  // Read-only files and folders are made writable again so that they can go.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, code);
       !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
    std::error_code ignored;
    // Setting permissions follows a symbolic link and would change its target, which may lie
    // outside the temporary root.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  std::filesystem::remove_all(root_, code);
}

std::filesystem::path TestMachine::DrivePath(char letter, std::size_t disk) const {
  return root_ / FolderName(letter, disk);
}

// Writes to the drive's first disk and replaces a file already there. A folder that cannot be made
// shows up as a file that does not open, and so as false.
bool TestMachine::WriteHostFile(char letter, const std::filesystem::path& relative, std::string_view content) const {
  std::filesystem::path path = DrivePath(letter) / relative;
  std::error_code code;
  std::filesystem::create_directories(path.parent_path(), code);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

}  // namespace qm
