// Fixtures of the program tests: whole runs on a test machine whose DOS
// runner is a recorder (what it was asked to run, the screen at that moment,
// the outcome it answers), tiny DOS programs made from bytes, and the real
// quillmar binary bundled with a script for the runs in DOSBox.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../spine/spine_test_support.h"
#include "exec/dos_runner.h"
#include "host_process.h"
#include "machine/test_machine.h"
#include "run/installer.h"
#include "startup/startup_run.h"
#include "temp_folder.h"

namespace qm::program_test {

// B8 xx 4C CD 21: MOV AX,4Cxx; INT 21h - ends with exit code xx.
inline std::string ExitWith(unsigned char code) {
  return std::string{'\xB8', static_cast<char>(code), '\x4C', '\xCD', '\x21'};
}
// B4 00 CD 16, then exit 0: waits for a key first.
inline std::string WaitForKeyThenExit() {
  return std::string{'\xB4', '\x00', '\xCD', '\x16', '\xB8', '\x00', '\x4C', '\xCD', '\x21'};
}

inline std::string Lines(const std::vector<std::string>& lines) {
  std::string script;
  for (const std::string& line : lines) script += line + "\r\n";
  return script;
}

// One call the DOS runner received, with what the user saw then.
struct RecordedRun {
  DosRun run;
  std::vector<Cell> cells;
};

class RecordingRunner final : public DosRunner {
 public:
  RecordingRunner(std::vector<RecordedRun>& runs, std::vector<DosRunOutcome>& outcomes,
                  std::function<void(Machine&)>& onRun)
      : runs_(runs), outcomes_(outcomes), onRun_(onRun) {}
  DosRunOutcome Run(Machine& machine, const DosRun& run) override {
    RecordedRun recorded;
    recorded.run = run;
    recorded.cells.assign(machine.Video().cells.begin(), machine.Video().cells.end());
    runs_.push_back(std::move(recorded));
    if (onRun_) onRun_(machine);
    if (outcomes_.empty()) return DosRunOutcome{DosRunEnd::kExited, 0, {}};
    DosRunOutcome next = outcomes_.front();
    outcomes_.erase(outcomes_.begin());
    return next;
  }

 private:
  std::vector<RecordedRun>& runs_;
  std::vector<DosRunOutcome>& outcomes_;
  std::function<void(Machine&)>& onRun_;
};

// A whole run on a test machine with A: (floppy) and C:, the installer in
// C:\PRODUCT; the lines end with "[QUILLMARExitCode] := ..." as the test wants.
class ProgramRun : public ::testing::Test {
 protected:
  void Machine(std::string keys = "", std::vector<TestDriveSpec> drives = {TestDriveSpec{'A', DriveKind::kFloppy},
                                                                          TestDriveSpec{'C'}},
               std::function<void(MachineConfig&)> configure = {}) {
    TestMachineOptions options;
    options.drives = std::move(drives);
    options.keys = std::move(keys);
    if (configure) configure(options.config);
    machine_.emplace(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
  }
  void Put(char drive, const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(machine_->WriteHostFile(drive, relative, bytes));
  }
  // Runs the lines as the main script; the exit code of the run.
  int RunLines(const std::vector<std::string>& lines) {
    Put('C', "PRODUCT/SETUP.EXE", testing::InstallerFile(testing::EnglishModule(), Lines(lines)));
    StartupOptions options;
    options.prepare = [this](Installer& installer) {
      installer.programs.SetDosRunner(std::make_unique<RecordingRunner>(runs_, outcomes_, onRun_));
    };
    return RunInstaller(machine_->Get(), {"-DPC:\\PRODUCT\\SETUP.EXE"}, options);
  }
  std::filesystem::path Host(char drive, const std::string& relative) const {
    return machine_->DrivePath(drive) / relative;
  }
  std::string Screens() const { return machine_->ScreenLogText(); }
  bool Shown(std::string_view text) const { return testing::ShownInOrder(Screens(), text); }

  std::vector<RecordedRun> runs_;
  std::vector<DosRunOutcome> outcomes_;      // answered in order; then exit code 0
  std::function<void(qm::Machine&)> onRun_;  // runs while the "program" runs
  std::optional<TestMachine> machine_;
};

// The real binary bundled with a script as INSTALL.EXE in root/product (a
// name no program of the tests shares, since the current directory is searched
// first), run headless with A: the product and C: root/c.
class BinaryRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
    std::filesystem::create_directories(root_ / "product");
    std::filesystem::create_directories(root_ / "c");
  }
  void Bundle(const std::vector<std::string>& lines) {
    test_support::WriteFile(root_ / "setup.inf", Lines(lines));
    const test_support::Outcome made = test_support::RunIn(
        root_, QUILLMAR_MAKE_PATH,
        {"bundle", "--exe", QUILLMAR_PATH, "--module", std::string(QUILLMAR_DATA_DIR) + "/ENGLISH.LRM", "--script",
         (root_ / "setup.inf").string(), "-o", (root_ / "product" / "INSTALL.EXE").string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  }
  void PutC(const std::string& relative, const std::string& bytes) {
    test_support::WriteFile(root_ / "c" / relative, bytes);
  }
  test_support::Outcome Run(const std::string& keys, std::vector<std::string> extra = {},
                            std::vector<std::pair<std::string, std::string>> environment = {}) {
    std::vector<std::string> args = {"--headless", "--drive", "A=" + (root_ / "product").string(), "--drive",
                                     "C=" + (root_ / "c").string(), "--keys", keys, "--screen-log",
                                     (root_ / "screens.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return test_support::RunIn(root_ / "product", (root_ / "product" / "INSTALL.EXE").string(), args, environment);
  }
  std::string Screens() const { return test_support::ReadFile(root_ / "screens.txt"); }
  bool Shown(std::string_view text) const { return testing::ShownInOrder(Screens(), text); }

  test_support::TempFolder temp_{"qm-programs"};
  std::filesystem::path root_;
};

}  // namespace qm::program_test
