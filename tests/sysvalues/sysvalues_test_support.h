// An installer on a test machine with the English catalog and a surveyed
// machine, for the system values and the logical tests. Reports run as in a
// nested run, so that an error leaves its code behind instead of ending the
// process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../spine/spine_test_support.h"
#include "run/installer.h"
#include "run/logical_tests.h"
#include "startup/run_wiring.h"
#include "statements/message_statements.h"
#include "values/machine_survey.h"
#include "values/text_expansion.h"

namespace qm::testing {

inline TestMachineOptions SysValuesMachine() {
  TestMachineOptions options;
  TestDriveSpec a{'A', DriveKind::kFloppy};
  a.capacity = 1457664;
  options.drives = {a, TestDriveSpec{'C'}};
  std::string keys;
  for (int i = 0; i < 200; ++i) keys += i == 0 ? "Enter" : " Enter";
  options.keys = keys;
  options.config.calendarStart = CalendarTime{2026, 3, 7, 9, 5, 4, 0};
  return options;
}

class Rig {
 public:
  explicit Rig(TestMachineOptions options = SysValuesMachine()) : test_(std::move(options)) {
    if (!test_.Ok()) return;
    installer_ = std::make_unique<Installer>(test_.Get());
    WireSubsystems(*installer_);
    installer_->catalog = EnglishCatalog();
    installer_->upperCase.SetUp(test_.Get());
    ShareLettersWithValues(*installer_);
    installer_->survey = SurveyMachine(installer_->surveyPort, {}, [](std::string_view) {});
    installer_->run.hotKeyDepth = 1;
    ReporterHooks hooks;
    hooks.endCurrentRun = [this] { ++abandoned_; };
    installer_->reporter.SetHooks(hooks);
  }

  bool Ok() const { return installer_ != nullptr; }
  Installer& installer() { return *installer_; }
  TestMachine& test() { return test_; }
  char Yes() const { return installer_->variables.YesLetter(); }
  char No() const { return installer_->variables.NoLetter(); }

  // The expanded text, or nullopt when an error was reported.
  std::optional<std::string> Expand(std::string text) {
    ResetError();
    installer_->values.line = 1;
    if (ExpandText(installer_->values, text) != ExpandStatus::kOk) return std::nullopt;
    return text;
  }

  // The condition text with its tests replaced, or nullopt after a report.
  std::optional<std::string> Tests(std::string text) {
    ResetError();
    if (!EvaluateLogicalTests(*installer_, text)) return std::nullopt;
    return text;
  }

  // The code of the error reported since the last Expand or Tests, or 0.
  int ReportedCode() const { return abandoned_ == 0 ? 0 : installer_->run.scriptErrorCode; }

 private:
  void ResetError() { abandoned_ = 0; }

  TestMachine test_;
  std::unique_ptr<Installer> installer_;
  int abandoned_ = 0;
};

}  // namespace qm::testing
