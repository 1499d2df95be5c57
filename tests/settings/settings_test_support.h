// Fixture of the settings tests: an installer on a test machine with the
// English catalog and the settings statements registered. Scripts run as
// inside a nested run, so that a reported error abandons the script and
// leaves its code behind instead of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../spine/spine_test_support.h"
#include "base/run_end.h"
#include "compile_lines.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "startup/run_wiring.h"
#include "statements/settings_statements.h"
#include "values/text_expansion.h"

namespace qm::testing {

inline std::string ManyEnterKeys() {
  std::string keys;
  for (int i = 0; i < 2000; ++i) keys += i == 0 ? "Enter" : " Enter";
  return keys;
}

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.Ok()) << machine_.Error();
    installer_ = std::make_unique<Installer>(machine_.Get());
    installer_->catalog = EnglishCatalog();
    WireSubsystems(*installer_);
    // The trace view stays closed: these tests look at the settings, and a
    // SetTraceMode on would otherwise stop at every statement.
    InterpreterHooks hooks = installer_->interpreter.Hooks();
    hooks.traceHook = nullptr;
    installer_->interpreter.SetHooks(std::move(hooks));
    ReporterHooks reporterHooks;
    reporterHooks.endCurrentRun = [this] {
      InterpreterState& state = installer_->interpreterState;
      if (state.list != nullptr && !state.list->empty()) state.current = state.list->size() - 1;
      ++abandoned_;
    };
    installer_->reporter.SetHooks(reporterHooks);
  }

  // Runs the lines; the code of the error that abandoned them, or 0.
  int Run(const std::vector<std::string>& lines) {
    list_ = test_support::CompileLinesQuietly(lines);
    installer_->run.hotKeyDepth = 1;
    installer_->run.scriptErrorCode = 0;
    abandoned_ = 0;
    try {
      installer_->interpreter.RunScript(list_, *installer_);
    } catch (const RunEnd& end) {
      ADD_FAILURE() << "the run ended with exit code " << end.exitCode;
    }
    installer_->run.hotKeyDepth = 0;
    EXPECT_LE(abandoned_, 1);
    return abandoned_ == 0 ? 0 : installer_->run.scriptErrorCode;
  }
  int Run(const std::string& line) { return Run(std::vector<std::string>{line}); }

  Installer& installer() { return *installer_; }

  TestMachine machine_{MachineWithKeys(ManyEnterKeys())};
  std::unique_ptr<Installer> installer_;
  StatementList list_;
  int abandoned_ = 0;
};

}  // namespace qm::testing
