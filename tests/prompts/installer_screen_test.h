// A fixture for tests of the installer's own screens: a wired installer on a
// test machine with a key script, the English module and the window system
// started as for a run.
#pragma once

#include <memory>
#include <string>

#include "prompts_test_support.h"
#include "run/installer.h"
#include "startup/run_wiring.h"

namespace qm::testing {

class InstallerScreenTest : public ::testing::Test {
 protected:
  void Start(const std::string& keys) {
    TestMachineOptions options;
    options.keys = keys;
    machine_ = std::make_unique<TestMachine>(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    installer_ = std::make_unique<Installer>(machine_->Get());
    WireSubsystems(*installer_);
    LoadEnglish(installer_->catalog);
    installer_->variables.SetLetters(installer_->catalog.YesLetter(), installer_->catalog.NoLetter());
    installer_->ui.screen.InitWindows(WindowStartup{});
  }

  std::unique_ptr<TestMachine> machine_;
  std::unique_ptr<Installer> installer_;
};

}  // namespace qm::testing
