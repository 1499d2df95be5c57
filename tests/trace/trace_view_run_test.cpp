// The trace view in whole runs: a script's variables of every kind in the
// view's exact lines, the view before each statement only while SetTraceMode
// is on, and the keys the view answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../spine/spine_test_support.h"
#include "machine/screen_log.h"
#include "run/installer.h"
#include "screen_dumps.h"
#include "startup/startup_run.h"

namespace qm::testing {
namespace {

using test_support::Dump;
using test_support::Dumps;

// The view's frame as the screen log shows it: the double border, the title
// with its keys, the lines after a one-blank margin, the scroll tag.
std::string Repeat(const char* glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}
std::string TopRow() { return "╔═ ScriptView " + Repeat("─", 30) + " ↑ ↓ PgUp PgDn Home End Esc CtrlX ═╗"; }
std::string LineRow(const std::string& text) { return "║ " + text + std::string(77 - text.size(), ' ') + "║"; }
std::string BottomRow(int first, int lastFirst) {
  if (first == 0) return "╚" + Repeat("═", 73) + "  ↓══╝";
  if (first >= lastFirst) return "╚" + Repeat("═", 72) + "  ↑ ══╝";
  return "╚" + Repeat("═", 72) + " ↓↑ ══╝";
}
// The seven rows of the view showing lines from index first, five at a time.
std::vector<std::string> ViewRows(const std::vector<std::string>& lines, int first) {
  const int lastFirst = static_cast<int>(lines.size()) - 5;
  std::vector<std::string> rows{TopRow()};
  for (int r = 0; r < 5; ++r) rows.push_back(LineRow(lines[static_cast<std::size_t>(first + r)]));
  rows.push_back(BottomRow(first, lastFirst));
  return rows;
}
std::vector<std::string> TopRows(const Dump& dump, std::size_t count = 7) {
  return std::vector<std::string>(dump.rows.begin(), dump.rows.begin() + static_cast<long>(std::min(count, dump.rows.size())));
}

std::vector<std::string> ScreenRows(const VideoMemory& video) {
  std::vector<std::string> rows;
  std::istringstream in(FormatScreenRows(video));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

std::string Script(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class TraceViewRunTest : public ::testing::Test {
 protected:
  void Run(const std::vector<std::string>& script, std::string keys, std::vector<std::string> words = {}) {
    machine_.emplace(MachineWithKeys(std::move(keys)));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    ASSERT_TRUE(machine_->WriteHostFile('C', "SETUP.EXE", InstallerFile(EnglishModule(), Script(script))));
    if (prepareDrive_) prepareDrive_();
    exitCode_ = RunInstaller(machine_->Get(), words, StartupOptions{});
    dumps_ = Dumps(machine_->ScreenLogText());
  }
  // The dumps taken while a key was awaited with the trace view on the top row.
  std::vector<Dump> ViewDumps() const {
    std::vector<Dump> views;
    for (const Dump& dump : dumps_) {
      if (!dump.rows.empty() && dump.rows[0].find(" ScriptView ") != std::string::npos) views.push_back(dump);
    }
    return views;
  }
  std::string FreeMemoryLine() {
    char line[40];
    std::snprintf(line, sizeof line, "FreeRunMemory = %6ld",
                  static_cast<long>(machine_->Get().LargestFreeParagraphs()) * 16);
    return line;
  }

  std::function<void()> prepareDrive_;
  std::optional<TestMachine> machine_;
  int exitCode_ = -1;
  std::vector<Dump> dumps_;
};

// A script with a variable of every kind, numbered and declared.
const std::vector<std::string> kVariablesScript = {
    "DefineVariables",                  // 1
    "  Number [Count] := 42",           // 2
    "  Directory [Target] := \"C:\\APP\"",  // 3
    "  Text [Name] := \"Quillmar\"",    // 4
    "  Text [Empty]",                   // 5
    "  Logical [Ready] := Yes",         // 6
    "  Logical [Later] := No",          // 7
    "EndDefineVariables",               // 8
    "[Number1] := 7",                   // 9
    "[AdditionalSpaceRequired] := 2048",  // 10
    "SetTraceMode On",                  // 11
    "Beep",                             // 12
    "SetTraceMode Off",                 // 13
    "Beep",                             // 14
    "[QUILLMARExitCode] := 9",          // 15
};

TEST_F(TraceViewRunTest, ShowsEveryKindOfVariableInItsLine) {
  // Fifteen lines, five rows: two pages down reach the last page.
  Run(kVariablesScript, "PgDn PgDn Esc Esc");
  EXPECT_EQ(exitCode_, 9);
  const std::vector<std::string> lines = {
      "   12 Beep",
      FreeMemoryLine(),
      "P [AdditionalSpaceRequire = 2048",
      "P [BootDrive]             = C",
      "P [InstallationDirectory] =",
      "P [InstallFromDirectory]  = C:\\",
      "P [InstallFromDrive]      = C",
      "P [WindowsDirectory]      =",
      "N [Number1]    = 7",
      "N [Count]      = 42",
      "D [Target]     = C:\\APP",
      "S [Name]       = Quillmar",
      "S [Empty]      =",
      "L [Ready]      = Y",
      "L [Later]      = N",
  };
  const std::vector<Dump> views = ViewDumps();
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(TopRows(views[0]), ViewRows(lines, 0));
  EXPECT_EQ(TopRows(views[1]), ViewRows(lines, 5));
  EXPECT_EQ(TopRows(views[2]), ViewRows(lines, 10));
  // Nothing but the view is on the screen.
  for (std::size_t row = 7; row < views[0].rows.size(); ++row) EXPECT_EQ(views[0].rows[row], "") << row;
  // Before SetTraceMode Off the view shows once more; the last Beep runs without it.
  std::vector<std::string> beforeOff = lines;
  beforeOff[0] = "   13 SetTraceMode Off";
  EXPECT_EQ(TopRows(views[3]), ViewRows(beforeOff, 0));
  // The run ends with the view closed.
  for (const std::string& row : ScreenRows(machine_->Get().Video())) EXPECT_EQ(row.find("ScriptView"), std::string::npos);
}

TEST_F(TraceViewRunTest, LongTextsAreCutToTheirFields) {
  const std::string value(65, 'v');
  const std::string popup = "PopUp \"" + std::string(80, 'p') + "\"";
  Run({"DefineVariables", "  Text [AVeryLongVariableName] := \"" + value + "\"", "EndDefineVariables",
       "SetTraceMode On", popup},
      "End Esc Enter");
  const std::vector<Dump> views = ViewDumps();
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].rows[1], LineRow("    5 " + popup.substr(0, 70)));
  EXPECT_EQ(views[1].rows[5], LineRow("S [AVeryLongVa = " + value.substr(0, 60)));
}

TEST_F(TraceViewRunTest, ShownBeforeEachStatementOnlyWhileTheTraceModeIsOn) {
  Run({"Beep",                          // 1: the trace mode is still off
       "SetTraceMode on",               // 2
       "[Number1] := 5",                // 3: assignments run without the view
       "Beep",                          // 4
       "[Number1] := 6",                // 5
       "Beep",                          // 6
       "SETTRACEMODE OFF",              // 7
       "Beep",                          // 8
       "[QUILLMARExitCode] := 4"},      // 9
      "End Esc End Esc End Esc");
  EXPECT_EQ(exitCode_, 4);
  const std::vector<Dump> views = ViewDumps();
  ASSERT_EQ(views.size(), 6u);
  EXPECT_EQ(views[0].rows[1], LineRow("    4 Beep"));
  EXPECT_EQ(views[1].rows[5], LineRow("N [Number1]    = 5"));
  EXPECT_EQ(views[2].rows[1], LineRow("    6 Beep"));
  EXPECT_EQ(views[3].rows[5], LineRow("N [Number1]    = 6"));
  EXPECT_EQ(views[4].rows[1], LineRow("    7 SETTRACEMODE OFF"));
  // Every wait for a key was the view's.
  EXPECT_EQ(dumps_.size(), views.size());
}

TEST_F(TraceViewRunTest, KeysScrollThroughTheLines) {
  // Fifteen lines (first lines 0 to 10); after each key the first line shown.
  struct Step {
    const char* key;
    int first;
  };
  const std::vector<Step> steps = {
      {"Up", 0},   {"PgUp", 0}, {"End", 10}, {"Down", 10}, {"PgDn", 10}, {"Up", 9},   {"Left", 8},
      {"PgUp", 3}, {"PgUp", 0}, {"Right", 1}, {"Down", 2},  {"PgDn", 7},  {"PgDn", 10}, {"Home", 0},
      {"Enter", 0}, {"F1", 0},  {"a", 0},
  };
  std::string keys;
  for (const Step& step : steps) keys += std::string(step.key) + " ";
  Run(kVariablesScript, keys + "Esc Esc");
  EXPECT_EQ(exitCode_, 9);
  const std::vector<std::string> lines = {
      "   12 Beep",           FreeMemoryLine(),           "P [AdditionalSpaceRequire = 2048",
      "P [BootDrive]             = C", "P [InstallationDirectory] =", "P [InstallFromDirectory]  = C:\\",
      "P [InstallFromDrive]      = C", "P [WindowsDirectory]      =", "N [Number1]    = 7",
      "N [Count]      = 42",  "D [Target]     = C:\\APP",   "S [Name]       = Quillmar",
      "S [Empty]      =",     "L [Ready]      = Y",         "L [Later]      = N",
  };
  const std::vector<Dump> views = ViewDumps();
  ASSERT_EQ(views.size(), steps.size() + 2);
  EXPECT_EQ(TopRows(views[0]), ViewRows(lines, 0));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(TopRows(views[i + 1]), ViewRows(lines, steps[i].first)) << "after " << steps[i].key;
  }
}

TEST_F(TraceViewRunTest, CtrlXAsksWhetherToQuitAndNoReturnsToTheView) {
  Run(kVariablesScript, "CtrlX n Esc Esc");
  EXPECT_EQ(exitCode_, 9);
  const std::vector<Dump>& dumps = dumps_;
  ASSERT_GE(dumps.size(), 3u);
  std::string confirm;
  for (const std::string& row : dumps[1].rows) confirm += row + "\n";
  EXPECT_NE(confirm.find("Please confirm that you wish to quit installing."), std::string::npos) << confirm;
  EXPECT_EQ(TopRows(dumps[1]), TopRows(dumps[0]));  // the question stands below the view
  EXPECT_EQ(dumps[2].rows, dumps[0].rows);          // and goes again
}

TEST_F(TraceViewRunTest, CtrlXAnsweredYesEndsTheRunAtTheView) {
  std::vector<std::string> script = kVariablesScript;
  script.insert(script.begin() + 10, "[QUILLMARExitCode] := 7");
  Run(script, "CtrlX y");
  EXPECT_EQ(exitCode_, 7);
}

TEST_F(TraceViewRunTest, CtrlXDoesNothingWhileExitIsNotAllowed) {
  std::vector<std::string> script = kVariablesScript;
  script.insert(script.begin() + 10, "SetAllowExit Off");
  Run(script, "CtrlX Esc Esc");
  EXPECT_EQ(exitCode_, 9);
  const std::vector<Dump> views = ViewDumps();
  ASSERT_GE(views.size(), 2u);
  EXPECT_EQ(views[1].rows, views[0].rows);
}

TEST_F(TraceViewRunTest, VariablesOfACalledProcedureFollowTheMainScripts) {
  Run({"DefineVariables", "  Number [Count] := 42", "EndDefineVariables",
       "Procedure Inner", "DefineVariables", "  Logical [Inside] := Yes", "EndDefineVariables", "Beep", "EndProcedure",
       "SetTraceMode On", "Do Inner", "Beep"},
      "End Esc Esc End Esc End Esc End Esc");
  const std::vector<Dump> views = ViewDumps();
  // Before Do (two pages), DefineVariables, Beep (two pages), EndProcedure (two
  // pages) and the last Beep (two pages).
  ASSERT_EQ(views.size(), 9u);
  EXPECT_EQ(views[0].rows[1], LineRow("   11 Do Inner"));
  EXPECT_EQ(views[1].rows[5], LineRow("N [Count]      = 42"));
  EXPECT_EQ(views[1].rows[6], BottomRow(4, 4));
  EXPECT_EQ(views[2].rows[1], LineRow("    5 DefineVariables"));
  EXPECT_EQ(views[3].rows[1], LineRow("    8 Beep"));
  EXPECT_EQ(views[4].rows[4], LineRow("N [Count]      = 42"));
  EXPECT_EQ(views[4].rows[5], LineRow("L [Inside]     = Y"));
  EXPECT_EQ(views[5].rows[1], LineRow("    9 EndProcedure"));
  EXPECT_EQ(views[6].rows[5], LineRow("L [Inside]     = Y"));
  // Back in the main script the procedure's variables are gone from the view.
  EXPECT_EQ(views[7].rows[1], LineRow("   12 Beep"));
  EXPECT_EQ(views[8].rows[4], LineRow("P [WindowsDirectory]      ="));
  EXPECT_EQ(views[8].rows[5], LineRow("N [Count]      = 42"));
}

TEST_F(TraceViewRunTest, TheScriptsBorderComesBackAfterTheView) {
  Run({"SetPopupBorderTo None", "SetTraceMode On", "PopUp \"Hello\""}, "Esc Enter");
  ASSERT_GE(dumps_.size(), 2u);
  EXPECT_EQ(dumps_[0].rows[0], TopRow());
  // The PopUp after the view is drawn without a border, as the script set it.
  std::string popup;
  for (const std::string& row : dumps_[1].rows) popup += row + "\n";
  EXPECT_NE(popup.find("Hello"), std::string::npos);
  EXPECT_EQ(popup.find_first_of("\xE2"), std::string::npos) << popup;  // no box-drawing glyph at all
}

std::string Text(const Dump& dump) {
  std::string text;
  for (const std::string& row : dump.rows) text += row + "\n";
  return text;
}

TEST_F(TraceViewRunTest, MemoryDisplayAtTheTopLeftBeforeEachStatement) {
  Run({"PopUp \"Hello\"", "[Number1] := 1", "PopUp \"Again\""}, "Enter Enter", {"-DG3"});
  ASSERT_EQ(dumps_.size(), 2u);
  char figure[16];
  std::snprintf(figure, sizeof figure, "%6ld", static_cast<long>(machine_->Get().LargestFreeParagraphs()) * 16);
  for (const Dump& dump : dumps_) EXPECT_EQ(dump.rows[0].rfind(figure, 0), 0u) << Text(dump);
}

TEST_F(TraceViewRunTest, MemoryDisplayComesBeforeTheStatementLogsQuestion) {
  // The log's name is a directory: it cannot be opened for writing.
  prepareDrive_ = [this] { std::filesystem::create_directories(machine_->DrivePath('C') / "STMT.LOG"); };
  Run({"Beep", "[QUILLMARExitCode] := 6"}, "y", {"-DG3", "-DG2C:\\STMT.LOG"});
  EXPECT_EQ(exitCode_, 6);
  ASSERT_EQ(dumps_.size(), 1u);
  const std::string question = Text(dumps_[0]);
  EXPECT_NE(question.find("Unable to open C:\\STMT.LOG"), std::string::npos) << question;
  char figure[16];
  std::snprintf(figure, sizeof figure, "%6ld", static_cast<long>(machine_->Get().LargestFreeParagraphs()) * 16);
  EXPECT_EQ(dumps_[0].rows[0].rfind(figure, 0), 0u) << question;
}

TEST_F(TraceViewRunTest, StatementLogAndViewTogether) {
  Run({"SetTraceMode On", "[Number1] := 3", "Beep"}, "Esc", {"-DG2C:\\STMT.LOG"});
  EXPECT_EQ(ReadHostFile(machine_->DrivePath('C') / "STMT.LOG"), "1. SetTraceMode On\r\n3. Beep\r\n");
  const std::vector<Dump> views = ViewDumps();
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].rows[1], LineRow("    3 Beep"));
}

TEST_F(TraceViewRunTest, BoundKeyRunsItsProcedureFromTheViewWhichThenWaitsOn) {
  Run({"Procedure Help",                 // 1
       "Beep",                           // 2
       "EndProcedure",                   // 3
       "LetButton <F5> Do Help",         // 4
       "SetTraceMode On",                // 5
       "Beep",                           // 6
       "[QUILLMARExitCode] := 8"},       // 7
      "F5 Esc Esc Esc");
  EXPECT_EQ(exitCode_, 8);
  const std::vector<Dump> views = ViewDumps();
  // The view before line 6; F5 runs the procedure, whose statements show
  // their own views; then the first view waits again.
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[0].rows[1], LineRow("    6 Beep"));
  EXPECT_EQ(views[1].rows[1], LineRow("    2 Beep"));
  EXPECT_EQ(views[2].rows[1], LineRow("    3 EndProcedure"));
  EXPECT_EQ(views[3].rows, views[0].rows);
  EXPECT_EQ(dumps_.size(), views.size());
}

}  // namespace
}  // namespace qm::testing
