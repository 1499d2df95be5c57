// A fixture for the control-flow tests: an installer on a test machine with
// the English module, the statements registered, the reporter's popups and
// questions recorded, and scripts compiled from lines as the main script.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "english_module.h"
#include "machine/test_machine.h"
#include "main_script_lines.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "startup/run_wiring.h"
#include "statements/control_flow.h"
#include "values/text_expansion.h"

namespace qm::test {

class ControlFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestMachineOptions options;
    options.drives = {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}};
    machine_ = std::make_unique<TestMachine>(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    installer_ = std::make_unique<Installer>(machine_->Get());
    Installer& in = *installer_;
    WireSubsystems(in);
    ASSERT_TRUE(test_support::LoadEnglish(in.catalog));
    in.variables.SetLetters(in.catalog.YesLetter(), in.catalog.NoLetter());

    in.run.uiReady = true;
    ReporterWindows windows;
    windows.showErrorPopup = [this](const std::vector<std::string>& lines) { popups_.push_back(Joined(lines)); };
    windows.askYesNo = [this](const std::vector<std::string>& lines) {
      questions_.push_back(Joined(lines));
      return answerYes_;
    };
    windows.showMessageBox = [this](const std::vector<std::string>& lines) { messageBoxes_.push_back(Joined(lines)); };
    in.reporter.SetWindows(std::move(windows));
    ReporterHooks hooks;
    hooks.endCurrentRun = [&in] { EndCurrentRun(in); };
    in.reporter.SetHooks(std::move(hooks));

  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  Installer& In() { return *installer_; }

  // Lines as the reader leaves them, each its own source line.
  static StatementList Lines(const std::vector<std::string>& lines) { return test_support::ScriptLines(lines); }

  // The lines become the main script: numbered variables collected, compiled
  // with every check, level 0 built.
  void Load(const std::vector<std::string>& lines) {
    ASSERT_EQ(test_support::LoadMainScript(In(), lines, main_), CompileResult::kCompiled);
    In().variables.StartLevel(0);
    In().sources.scriptName = "A:\\INSTALL.INF";
  }

  // Runs the main script; the exit code when the run ended, nothing when the
  // script ran to its end.
  std::optional<int> Run() {
    try {
      In().interpreter.RunScript(main_, In());
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }

  std::optional<int> RunScript(const std::vector<std::string>& lines) {
    Load(lines);
    if (::testing::Test::HasFatalFailure()) return -1;
    return Run();
  }

  std::int32_t Number(int n) {
    const std::string name = "[Number" + std::to_string(n) + "]";
    return std::stoi(In().variables.GetVariableText(name).value_or("-99999"));
  }

  // Every popup's lines, joined.
  std::string PopupText() const {
    std::string text;
    for (const std::string& popup : popups_) text += popup;
    return text;
  }

  void WriteDosFile(char drive, const std::string& relative, const std::string& text) {
    std::filesystem::path path = machine_->DrivePath(drive) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  std::unique_ptr<TestMachine> machine_;
  std::unique_ptr<Installer> installer_;
  StatementList main_;
  std::vector<std::string> popups_;
  std::vector<std::string> questions_;
  std::vector<std::string> messageBoxes_;
  bool answerYes_ = true;
};

}  // namespace qm::test
