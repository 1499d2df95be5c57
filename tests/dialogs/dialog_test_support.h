// An installer on a test machine with the statements registered, for the
// Dialog statement tests. Scripts run as a nested run, so that a reported
// error abandons the script and leaves its code behind.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../prompts/prompts_test_support.h"
#include "../spine/spine_test_support.h"
#include "base/run_end.h"
#include "compile_lines.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "startup/run_wiring.h"
#include "statements/control_flow.h"
#include "statements/dialog_statement.h"
#include "statements/message_statements.h"
#include "values/text_expansion.h"

namespace qm::testing {

// Builds an installer on a simulated machine whose keyboard is a script, runs lines of a script on
// it and gives access to the result. Start must come before the other helpers, since they use the
// installer it creates. An error report calls the hook set there, which moves the interpreter to
// the end of the list and counts the error; Run then turns that count into an error code or 0. The
// screen log stays readable through LogDumps and LogHas after the run.
class DialogStatementTest : public ::testing::Test {
 protected:
  void Start(const std::string& keys) {
    machine_ = std::make_unique<TestMachine>(MachineWithKeys(keys));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    installer_ = std::make_unique<Installer>(machine_->Get());
    Installer& in = *installer_;
    in.catalog = EnglishCatalog();
    WireSubsystems(in);
    ShareLettersWithValues(in);
    ReporterHooks reporterHooks;
    reporterHooks.endCurrentRun = [this] {
      InterpreterState& state = installer_->interpreterState;
      // An empty list is left alone, because size() - 1 would wrap around to a huge index.
      if (state.list != nullptr && !state.list->empty()) state.current = state.list->size() - 1;
      ++abandoned_;
    };
    in.reporter.SetHooks(reporterHooks);
    in.variables.StartLevel(0);
    in.survey.drives.SetClass('A', DriveClass::kPresent);
    in.survey.drives.SetClass('C', DriveClass::kLocal);
    in.survey.drives.SetClass('D', DriveClass::kLocal);
    in.ui.screen.InitWindows(WindowStartup{});
  }

  Variable& Add(VariableKind kind, const std::string& name) {
    return installer_->variables.AddVariable(0, kind, name);
  }

  // Runs the lines; the code of the error that abandoned them, or 0.
  int Run(const std::vector<std::string>& lines) {
    // Kept in a member, so the statements outlive the run that uses them.
    list_ = test_support::CompileLinesQuietly(lines);
    installer_->run.hotKeyDepth = 1;
    installer_->run.scriptErrorCode = 0;
    abandoned_ = 0;
    try {
      installer_->interpreter.RunScript(list_, *installer_);
    } catch (const RunEnd& end) {
      // Never reset by Run: once a run has ended this way, later runs in the same test fail too.
      ended_ = end.exitCode;
    }
    installer_->run.hotKeyDepth = 0;
    EXPECT_FALSE(ended_.has_value()) << "the run ended (key script used up?)";
    return abandoned_ == 0 ? 0 : installer_->run.scriptErrorCode;
  }

  Installer& In() { return *installer_; }
  std::vector<Dump> LogDumps() { return Dumps(machine_->ScreenLogText()); }
  static std::string Text(const Dump& dump) {
    std::string text;
    for (const std::string& row : dump.rows) text += row + "\n";
    return text;
  }
  bool LogHas(std::string_view text) { return machine_->ScreenLogText().find(text) != std::string::npos; }

  // Declared before installer_, so it is destroyed after the installer that was built on it.
  std::unique_ptr<TestMachine> machine_;
  std::unique_ptr<Installer> installer_;
  StatementList list_;
  int abandoned_ = 0;
  std::optional<int> ended_;
};

}  // namespace qm::testing
