/*
 * Runs other programs for the script, opens a shell for the user, and ends the run for a reboot.
 * DOSCommand, OSCommand and Run share one path: the options come off the end of the argument, the
 * command is expanded, the child gets its own screen, and the result is split into an exit code
 * and an error code. A noreturn program leaves that path early: it is stored as a hand-over in the
 * exit state and the run is ended by an exception. Screen changes are undone by the destructor of
 * a scoped object.
 */
#include "statements/program_statements.h"

#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "exec/program_start.h"
#include "exec/user_shell.h"
#include "run/installer.h"
#include "script/opcodes.h"
#include "statements/program_options.h"
#include "tui/attributes.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// A "noreturn" program gets the command split into the program and at most
// this many further words.
constexpr std::size_t kHandOverWords = 18;

void WriteConsole(Installer& installer, const std::string& text) {
  if (!text.empty()) installer.machine.ConsoleWrite(text);
}

// The screen as the child gets it: the attribute and a blank as the screen's
// own, blanked unless quietly, the cursor at the top-left corner. The
// destructor puts back the screen, the display settings, the attribute and
// the background character.
class ChildScreen {
 public:
  // The snapshot is taken in the initialiser list, before the body changes the settings, so it
  // holds the installer's own values.
  ChildScreen(Installer& installer, std::uint16_t attribute, bool clear)
      : installer_(installer), clear_(clear), snapshot_(installer.ui.screen.Save()) {
    Screen& screen = installer.ui.screen;
    Machine& machine = installer.machine;
    // Set even when the screen is not cleared, so the child's attribute also applies to a quiet
    // run.
    screen.Settings().screenAttribute = attribute;
    screen.Settings().backgroundCharacter = ' ';
    if (clear_) {
      for (int row = 0; row < kScreenRows; ++row) {
        machine.FillCells(row, 0, kScreenColumns, Cell{' ', CellAttribute(attribute)});
      }
      screen.ShowCursor(true);
    }
    machine.SetCursorPosition(0, 0);
    machine.Present();
  }
  // Being a destructor, it covers the early return in ExitToDosStatement as well as an exception
  // that unwinds through the return prompt.
  ~ChildScreen() {
    if (clear_) installer_.ui.screen.ShowCursor(false);
    installer_.ui.screen.Restore(snapshot_);
    installer_.machine.Present();
  }
  // A copy would restore the same snapshot a second time.
  ChildScreen(const ChildScreen&) = delete;
  ChildScreen& operator=(const ChildScreen&) = delete;

 private:
  Installer& installer_;
  bool clear_;
  ScreenSnapshot snapshot_;
};

// Writes both codes on each call, so a program that ran clears the error code of an earlier
// failure.
void RecordResult(Installer& installer, std::uint16_t result) {
  const ProgramCodes codes = CodesForResult(result);
  ProgramRunResults& programs = installer.systemValues.runState.programs;
  programs.exitCode = codes.exitCode;
  programs.errorCode = codes.errorCode;
}

// "Press a key to return to the installer.", then one key; Ctrl-X may end the run.
void ReturnPrompt(Installer& installer) {
  WriteConsole(installer, "\r\n" + installer.catalog.GetMessage(kPressKeyToReturn));
  const std::uint16_t key = installer.ui.keys.ReadKey(true);
  installer.ui.prompts.HandleQuitKey(key);
}

// With an environment size of 1024 and the command "dir" this gives "/e:1024 /c dir". An empty
// command leaves out /c, and the command processor then stays open for input.
std::string CommandProcessorParameters(Installer& installer, const std::string& command) {
  std::string parameters = "/e:" + std::to_string(installer.programs.ChildEnvironmentSize());
  if (!command.empty()) parameters += " /c " + command;
  return parameters;
}

// For the command processor the whole command goes into the parameters and program stays empty.
// Otherwise the first blank divides the text: "edit a.txt" gives the program "edit" and the
// parameters "a.txt".
ProgramCall CallFor(Installer& installer, const std::string& command, bool commandProcessor, bool swap) {
  ProgramCall call;
  call.swap = swap;
  if (commandProcessor) {
    call.commandProcessor = true;
    call.parameters = CommandProcessorParameters(installer, command);
    return call;
  }
  const std::string_view text = TrimBlanksAndTabs(command);
  const std::size_t blank = text.find_first_of(" \t");
  call.program = std::string(text.substr(0, blank));
  if (blank != std::string_view::npos) call.parameters = std::string(TrimBlanksAndTabs(text.substr(blank)));
  return call;
}

// "noreturn": the exit path runs first, then the program in the installer's
// place; the run ends with the program's exit code (the script's when the
// program could not be run).
[[noreturn]] void HandOver(Installer& installer, const std::string& command) {
  std::vector<std::string> words;
  std::string_view rest = command;
  // The comparison admits one word more than kHandOverWords, for the program itself: 19 in all.
  // Words beyond that are dropped.
  while (words.size() <= kHandOverWords) {
    rest = SkipBlanksAndTabs(rest);
    if (rest.empty()) break;
    const std::size_t blank = rest.find_first_of(" \t");
    words.emplace_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
  }
  ProgramCall call;
  if (!words.empty()) call.program = words.front();
  // Joined with single blanks, so runs of blanks and tabs between the words are not kept.
  for (std::size_t i = 1; i < words.size(); ++i) call.parameters += (i > 1 ? " " : "") + words[i];
  // The call is captured by value because the function runs on the exit path, when this frame is
  // gone.
  installer.exitState.handOver = [&installer, call]() -> int {
    installer.machine.ConsoleWrite("\r\nLoading " + call.program + "...\r\n");
    const ProgramCallResult result = installer.programs.RunProgram(call);
    WriteConsole(installer, result.console);
    if (!result.notice.empty()) WriteConsole(installer, result.notice + "\r\n");
    return result.code < 0x100 ? result.code : installer.reporter.ExitCode();
  };
  throw RunEnd{installer.reporter.ExitCode()};
}

void RunProgramStatement(Installer& installer, bool alwaysCommandProcessor) {
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) {
    installer.reporter.ReportError(kProgramWithoutArgument, installer.ReportLine());
    return;
  }
  // Options are read before the expansion below, so text that the expansion brings in is not taken
  // for an option.
  ProgramOptions options = ParseProgramOptions(state.Argument(1));
  if (options.errorCode != 0) {
    installer.reporter.ReportError(options.errorCode, installer.ReportLine());
    return;
  }
  // Does not return, so a noreturn command gets no expansion here, no child screen and no recorded
  // result.
  if (options.noReturn) HandOver(installer, options.command);

  std::string command = options.command;
  installer.values.line = installer.ReportLine();
  ExpandText(installer.values, command);
  // DOSCommand and OSCommand go through the command processor with or without usesecond, and
  // ignore swapout; Run follows both options.
  const bool commandProcessor = alwaysCommandProcessor || options.useSecond;
  const bool swap = !alwaysCommandProcessor && options.swapOut;

  std::uint16_t attribute = kChildScreenAttribute;
  if (!options.attributeWord.empty()) {
    AttributeResult chosen = AttributeFromText(options.attributeWord, installer.ui.screen.Settings().kind);
    // A colour word that cannot be converted leaves the default attribute in place and reports
    // nothing.
    if (chosen.Ok()) attribute = chosen.attribute;
  }
  // Lives to the end of the function, so the child's output, the notice and the return prompt are
  // seen before the installer's screen comes back.
  ChildScreen screen(installer, attribute, !options.quietly);
  const ProgramCallResult result = installer.programs.RunProgram(CallFor(installer, command, commandProcessor, swap));
  WriteConsole(installer, result.console);
  if (!result.notice.empty()) WriteConsole(installer, "\r\n" + result.notice + "\r\n");
  // The child may have reset the display.
  installer.machine.SetBlink(false);
  // Recorded before the prompt, where Ctrl-X may end the run.
  RecordResult(installer, result.code);
  if (!options.quietly && !options.noPrompt) ReturnPrompt(installer);
}

}  // namespace

// Results below 0x100 are the program's own exit code: 3 gives exit code 3 and error code 0.
// Larger ones mean the call failed and give exit code 0, so the error code has to be tested to
// tell a failure from success. Values without a case of their own keep their low byte as the error
// code.
ProgramCodes CodesForResult(std::uint16_t result) {
  if (result < 0x100) return ProgramCodes{static_cast<std::uint8_t>(result), 0};
  switch (result) {
    case program_result::kSwapFailed: return ProgramCodes{0, 128};
    case program_result::kNotFound: return ProgramCodes{0, 129};
    case program_result::kNoEnvironmentMemory: return ProgramCodes{0, 130};
    case program_result::kCannotSwap: return ProgramCodes{0, 131};
    default: return ProgramCodes{0, static_cast<std::int16_t>(result & 0xFF)};
  }
}

void DosCommandStatement(Installer& installer) { RunProgramStatement(installer, true); }

void RunStatement(Installer& installer) { RunProgramStatement(installer, false); }

void ExitToDosStatement(Installer& installer) {
  const bool swap = EqualsNoCase(installer.interpreterState.ArgumentWord(1), "swapout");
  ChildScreen screen(installer, kChildScreenAttribute, true);
  const std::string prompt = installer.catalog.GetMessage(kExitToDosPrompt);
  // Set before the shell is started by either way below.
  installer.machine.Environment().Set("PROMPT", prompt);
  if (swap) WriteConsole(installer, "\r\n" + installer.catalog.GetMessage(kOneMomentMessage));
  Machine& machine = installer.machine;
  if (machine.Programs().visibleWindow) {
    ProgramCall call;
    call.commandProcessor = true;
    // The empty command leaves out /c, which would make the processor leave after one command.
    call.parameters = CommandProcessorParameters(installer, {});
    call.swap = swap;
    call.interactive = true;
    installer.programs.RunProgram(call);
    return;
  }
  DosFileSystem& files = machine.Files();
  const char drive = files.CurrentDrive();
  // Begins as the root, such as "C:\", and gains the directory if it can be read; on failure the
  // greeting shows the root.
  std::string current{drive, ':', '\\'};
  if (DosResult<std::string> directory = files.GetCurrentDirectory(drive)) current += *directory;
  const std::string greeting = PromptText(prompt, current);
  // Without a terminal for a shell the prompt is shown on the screen, and
  // the user is back at once.
  if (!RunUserShell(machine, greeting)) WriteConsole(installer, "\r\n" + greeting);
}

// The checks run in a fixed order and the first that fails is the one reported. Both "warm" and
// "cold" lead to the same end of the run; another word is an error.
void RebootStatement(Installer& installer) {
  // OS/2 reports major versions from 10 upwards to DOS programs.
  if (installer.machine.DosMajor() >= 10) {
    installer.reporter.ReportError(kRebootNotAvailable, installer.ReportLine());
    return;
  }
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) {
    installer.reporter.ReportError(kRebootWithoutArgument, installer.ReportLine());
    return;
  }
  const std::string_view how = state.ArgumentWord(1);
  if (!EqualsNoCase(how, "warm") && !EqualsNoCase(how, "cold")) {
    installer.reporter.ReportError(kRebootBadArgument, installer.ReportLine());
    return;
  }
  // The host is never restarted: the run ends as an ending script does.
  throw RunEnd{installer.reporter.ExitCode()};
}

// The DOS and OS spellings of a statement share one handler, so a change to it affects both.
void RegisterProgramStatements(StatementTable& table) {
  table.Register(op::kDOSCommand, DosCommandStatement);
  table.Register(op::kOSCommand, DosCommandStatement);
  table.Register(op::kRun, RunStatement);
  table.Register(op::kExitToDOS, ExitToDosStatement);
  table.Register(op::kExitToOS, ExitToDosStatement);
  table.Register(op::kReboot, RebootStatement);
}

}  // namespace qm
