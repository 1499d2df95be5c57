// A fixture for the statement tests: an installer on a test machine with the
// English module, the value statements registered, and a reporter whose
// reports return as inside a nested run, so that each test sees the code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "english_module.h"
#include "library/scramble.h"
#include "machine/test_machine.h"
#include "run/installer.h"
#include "script/keyword_table.h"
#include "startup/run_wiring.h"
#include "values/text_expansion.h"

namespace qm::test {

class StatementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.Ok()) << machine_.Error();
    installer_ = std::make_unique<Installer>(machine_.Get());
    Installer& in = *installer_;
    WireSubsystems(in);
    ASSERT_TRUE(test_support::LoadEnglish(in.catalog));
    in.variables.SetLetters(in.catalog.YesLetter(), in.catalog.NoLetter());
    in.scrambleKey = kDefaultScrambleKey;
    in.survey.profile.processor = ProcessorClass::k80486;

    in.run.uiReady = true;
    in.run.hotKeyDepth = 1;
    ReporterWindows windows;
    windows.showErrorPopup = [this](const std::vector<std::string>& lines) { popups_.push_back(lines); };
    windows.askYesNo = [this](const std::vector<std::string>& lines) {
      questions_.push_back(lines);
      return true;
    };
    in.reporter.SetWindows(std::move(windows));
    ReporterHooks hooks;
    hooks.endCurrentRun = [this] { ++abandoned_; };
    in.reporter.SetHooks(std::move(hooks));

    in.variables.StartLevel(0);
  }

  Installer& In() { return *installer_; }

  Variable& AddNumber(const std::string& name, std::int32_t value) {
    Variable& variable = In().variables.AddVariable(0, VariableKind::kNumber, name);
    variable.number = value;
    return variable;
  }
  Variable& AddString(const std::string& name, const std::string& value) {
    Variable& variable = In().variables.AddVariable(0, VariableKind::kString, name);
    variable.text = value;
    return variable;
  }

  // Runs one statement as script line 5; returns the code reported (0 for none).
  int Run(const std::string& text) {
    list_.clear();
    ScriptLine line;
    line.text = text;
    const std::size_t blank = text.find(' ');
    const int keyword = FindKeyword(text.substr(0, blank));
    line.opcode = static_cast<std::int16_t>(keyword >= 0 ? keyword : kOpAssignment);
    line.line = 4;
    list_.push_back(line);
    InterpreterState& state = In().interpreterState;
    state.list = &list_;
    state.current = 0;
    state.currentLine = 4;
    In().run.scriptErrorCode = 0;
    In().interpreter.ExecuteCurrentStatement(In());
    return In().run.scriptErrorCode;
  }

  // Every line of every error popup, joined.
  std::string PopupText() const {
    std::string text;
    for (const auto& popup : popups_) {
      for (const std::string& line : popup) text += line + "\n";
    }
    return text;
  }

  TestMachine machine_{TestMachineOptions{}};
  std::unique_ptr<Installer> installer_;
  StatementList list_;
  std::vector<std::vector<std::string>> popups_;
  std::vector<std::vector<std::string>> questions_;
  int abandoned_ = 0;
};

}  // namespace qm::test
