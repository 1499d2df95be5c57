// The one object of an installation run. It owns the state of every
// subsystem that is built (command line, sources, catalog, reporter,
// compiler, interpreter, exit state); statement handlers take it and
// nothing else. Nothing here is global: a test can run many installations
// in one process, each with its own Installer and machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/country_case.h"
#include "machine/machine.h"
#include "exec/program_start.h"
#include "install/install_state.h"
#include "messages/error_reporter.h"
#include "messages/message_catalog.h"
#include "run/builtin_values.h"
#include "run/command_line.h"
#include "run/control_flow_state.h"
#include "run/logical_tests_port.h"
#include "run/run_settings.h"
#include "run/system_values.h"
#include "run/user_interface.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/script_sources.h"
#include "script/statement_table.h"
#include "tui/menu_results.h"
#include "values/machine_survey.h"
#include "values/machine_survey_port.h"
#include "values/reporter_adapter.h"
#include "values/value_services.h"
#include "values/variable_store.h"

namespace qm {

class CriticalErrorState;

// The keys LetButton can bind: F1..F10, Esc and Ctrl-X. The compiler empties
// the table before the main script runs; LetButton fills it.
struct KeyBinding {
  std::uint16_t key = 0;
  std::string procedure;  // empty: not bound
  bool running = false;
};

struct KeyBindingTable {
  std::array<KeyBinding, 12> entries{};
  // Sets the twelve keys and clears every binding and running flag.
  void Reset();
};

// What the exit handler needs; each step is skipped when its state was never set.
struct ExitState {
  bool guard = false;              // the exit handler has run
  bool outOfMemory = false;        // set by the allocator before it ends the run
  bool windowOverflow = false;     // set by the window stack before it ends the run
  bool screenTakenOver = false;    // ClearScreen ran, or ON DRIVE was asked
  std::string exitMessage;         // SetExitMessageTo, at most 76 characters
  // What the later subsystems undo at the end of every run; each is called
  // once by the exit handler when set.
  std::function<void()> restoreScreen;          // the screen as it was, or blank (window system)
  std::function<void()> restoreControlBreak;    // the BIOS Ctrl-Break vector
  std::function<void()> removeTemporaryFiles;   // the library's swap file, the scratch directory
  // A program that takes the installer's place for good (Run ... noreturn):
  // started after everything above; its answer is the process exit code.
  std::function<int()> handOver;
};

// The forced installation drive of ON DRIVE x and how the user described it.
struct ForcedDrive {
  char letter = 0;
  bool removable = false;  // the answer to "Is drive x a removeable disk type ...?"
  bool asked = false;
};

class Installer {
 public:
  explicit Installer(Machine& machine);
  Installer(const Installer&) = delete;
  Installer& operator=(const Installer&) = delete;

  Machine& machine;
  CommandLine commandLine;
  ReporterState run;               // ExitCode, UiReady, HotKeyDepth ...
  MessageCatalog catalog;
  ErrorReporter reporter;
  ScriptSources sources;           // [InstallFromDirectory], trailer, the main StatementList
  CompileState compileState;
  StatementTable statements;       // dispatch table
  InterpreterState interpreterState;
  Interpreter interpreter;
  CountryUpperCase upperCase;
  VariableStore variables;
  ReporterForValues valueReporter;
  ValueContext values;             // what expansions and text functions use
  MachineSurveyPort surveyPort;    // the survey's and the machine queries' view of the machine
  SurveyResults survey;            // MachineProfile and DriveMap
  LogicalTestsPort logicalTests;   // the logical tests conditions ask
  SystemValuesService systemValues{*this};  // system values, logical tests, the later owners' run states
  BuiltInValues builtIns;          // [InstallationDirectory], [AdditionalSpaceRequired]
  KeyBindingTable keyBindings;
  MenuResults menuResults;         // the last GetMenuChoice's choice
  ControlFlowState controlFlow;    // If results, call and While stacks, loaded scripts
  RunSettings runSettings;         // backup mode, check marks, menu length, log file name ...
  InstallState install{machine.Files()};  // the product library, its queue, the copy settings
  ProgramStarter programs{machine};  // RunProgram: the DOS runner, host programs, the swap file
  ExitState exitState;
  ForcedDrive forcedDrive;
  std::string programBaseName;
  std::uint8_t scrambleKey = 0;
  bool directVideo = true;         // SetDirectVideo; -C turns it off for good
  bool sound = true;               // SetSound; Beep is silent while it is off
  // Set while error 999 is being reported, so that a module whose report
  // texts themselves lack arguments cannot report it again and again.
  bool reportingMissingArgument = false;
  // The screen, windows, prompts and key reader; declared last, it wires
  // itself to the members above.
  TextUserInterface ui{*this};
  // The critical-error handler and the Ctrl-Break switch (critical_error_run.h).
  std::shared_ptr<CriticalErrorState> criticalErrors;

  // Width of wrapped message lines: what the main and popup borders shown
  // leave of the screen.
  int MessageLineWidth() const { return MessageWidth(ui.screen.Settings().BordersShown()); }

  // Script line of the statement being executed, 1-based, for reports.
  int ReportLine() const { return interpreterState.currentLine + 1; }
};

}  // namespace qm
