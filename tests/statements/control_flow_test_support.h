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

#include "english_module.h"
#include "script/compiler.h"
#include "statements/control_flow.h"
#include "statements/value_statements.h"
#include "run/installer.h"
#include "base/run_end.h"
#include "machine/test_machine.h"
#include "statements/statement_registry.h"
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

    InterpreterHooks interpreterHooks;
    interpreterHooks.expandText = [&in](std::string& text) {
      in.values.line = in.ReportLine();
      return ExpandText(in.values, text) == ExpandStatus::kOk;
    };
    in.interpreter.SetHooks(std::move(interpreterHooks));
    RegisterBuiltHandlers(in.statements);
    RegisterValueStatements(in.statements);
    ConnectArithmetic(in);
    RegisterControlFlowStatements(in.statements);
  }

  static std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  Installer& In() { return *installer_; }

  // Lines as the reader leaves them, each its own source line.
  static StatementList Lines(const std::vector<std::string>& lines) {
    StatementList list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ScriptLine line;
      if (!lines[i].empty()) line.text = lines[i];
      line.line = static_cast<std::int16_t>(i);
      list.push_back(line);
    }
    return list;
  }

  // The lines become the main script: numbered variables collected, compiled
  // with every check, level 0 built.
  void Load(const std::vector<std::string>& lines) {
    main_ = Lines(lines);
    for (const ScriptLine& line : main_) {
      if (line.text) In().variables.ScanLine(*line.text, line.line + 1, In().valueReporter);
    }
    struct Quiet : CompileReporter {
      void ReportStatementCompileError(int, int) override { ++errors; }
      void ShowBlockKeywordNotice() override {}
      void EndErrorReport() override {}
      void DrawProgress(std::uint32_t, std::uint32_t) override {}
      int errors = 0;
    } reporter;
    CompileHooks hooks;
    hooks.resetKeyBindings = [this] { In().keyBindings.Reset(); };
    ASSERT_EQ(CompileScript(main_, In().compileState, {}, reporter, hooks), CompileResult::kCompiled);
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
