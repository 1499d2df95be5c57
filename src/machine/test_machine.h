// A machine for tests: temporary folders as drives (removed with the machine),
// facts set per test, virtual time, scripted keys, and the console output,
// screen log and diagnostics kept in memory. Many can live in one process.
//
//   TestMachineOptions options;
//   options.drives = {{'A', DriveKind::kFloppy}, {'C'}};
//   options.keys = "Enter Esc";   // Insert:A:2 and Eject:A change disks (key_script.h)
//   options.config.facts.video.adapter = VideoAdapter::kEga;
//   TestMachine test(std::move(options));
//   ASSERT_TRUE(test.Ok()) << test.Error();
//   Machine& machine = test.Get();
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "machine/headless_presenter.h"
#include "machine/machine.h"

namespace qm {

struct TestDriveSpec {
  TestDriveSpec(char driveLetter = 'C', DriveKind driveKind = DriveKind::kFixed,
                std::optional<std::string> driveLabel = std::nullopt)
      : letter(driveLetter), kind(driveKind), label(std::move(driveLabel)) {}

  char letter = 'C';
  DriveKind kind = DriveKind::kFixed;
  std::optional<std::string> label;
  std::size_t disks = 1;  // folders made for the drive (one per disk of a floppy drive)
  std::vector<std::optional<std::string>> diskLabels;  // the disks' own labels, disk 1 first
  bool ready = true;      // false: no disk in the drive
  std::optional<std::uint64_t> capacity;  // total bytes reported; nullopt: the host's figures
};

struct TestMachineOptions {
  // Facts and environment; its drives are replaced by those below. The
  // calendar starts at a fixed moment unless the test changes it.
  MachineConfig config = DefaultTestConfig();
  std::vector<TestDriveSpec> drives{TestDriveSpec{}};
  std::string keys;  // a key script, as --keys writes it
  DosFileSystemOptions fileOptions;
  std::unique_ptr<ProgramRunner> runner;  // nullptr: the host runner

  static MachineConfig DefaultTestConfig();
};

class TestMachine {
 public:
  explicit TestMachine(TestMachineOptions options = {});
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  bool Ok() const { return machine_ != nullptr; }
  const std::string& Error() const { return error_; }
  Machine& Get() { return *machine_; }

  // The temporary folder that holds every drive.
  const std::filesystem::path& Root() const { return root_; }
  // The host folder of a drive's disk (disk 0 first).
  std::filesystem::path DrivePath(char letter, std::size_t disk = 0) const;
  // Writes a host file into a drive (folders made as needed); for fixtures.
  bool WriteHostFile(char letter, const std::filesystem::path& relative, std::string_view content) const;

  // The scripted keys not read yet, and the tones the speaker started.
  std::size_t KeysLeft() const { return headless_ ? headless_->KeysLeft() : 0; }
  unsigned ToneStarts() const { return headless_ ? headless_->ToneStarts() : 0; }

  std::string ConsoleText() const { return console_; }
  std::string ScreenLogText() const { return screenLog_.str(); }
  std::string Diagnostics() const { return diagnostics_.str(); }

 private:
  std::filesystem::path root_;
  std::string error_;
  // Declared before the machine: the machine's presenter and console write here.
  std::string console_;
  std::ostringstream screenLog_;
  std::ostringstream diagnostics_;
  std::unique_ptr<Machine> machine_;
  const HeadlessPresenter* headless_ = nullptr;  // owned by the machine's presenter chain
};

}  // namespace qm
