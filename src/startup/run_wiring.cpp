/*
 * Fills in the callbacks through which the parts of an Installer reach each other. WireSubsystems
 * runs one Connect function for each area and then registers the statements. The callbacks hold
 * the Installer by reference and read its state when they are called, not when they are wired, so
 * it must stay where it is and outlive them. Those that look into the product library build a new
 * InstallContext on each call and go through EnsureLibrary before they read its members.
 */
#include "startup/run_wiring.h"

#include <string>
#include <string_view>

#include "run/arithmetic.h"
#include "install/file_queue.h"
#include "install/scratch_directory.h"
#include "library/find_member.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "run/logical_tests.h"
#include "statements/control_flow.h"
#include "statements/settings_statements.h"
#include "statements/statement_registry.h"
#include "statements/statement_trace.h"
#include "statements/text_file_statements.h"
#include "sysfiles/file_write_back.h"
#include "tui/reporter_windows.h"
#include "values/boot_drive_probe.h"
#include "values/library_file_list.h"
#include "values/script_hooks.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// A module whose report texts themselves lack arguments must not report
// error 999 again and again: the flag holds while one report is made.
void ConnectCatalog(Installer& installer) {
  installer.catalog.SetMissingArgumentHandler([&installer](bool fromGetMessage) {
    if (installer.reportingMissingArgument) return;  // the placeholder stays empty
    // The destructor clears the flag on every way out, also when the report throws; a flag left
    // set would silence all later reports of missing arguments.
    struct Guard {
      bool& flag;
      explicit Guard(bool& f) : flag(f) { flag = true; }
      ~Guard() { flag = false; }
    } guard(installer.reportingMissingArgument);
    installer.reporter.ReportError(report_code::kMissingPlaceholderArgument,
                                   fromGetMessage ? installer.interpreterState.currentLine : 0);
  });
}

// Expansions, text functions, system values, arithmetic and logical tests.
void ConnectValues(Installer& installer) {
  ValueContext& values = installer.values;
  // A pointer to the machine's file services, like the one to systemValues below; the value
  // context owns neither.
  values.files = &installer.machine.Files();
  values.pathSearch.installerDirectory = [&installer] { return installer.sources.installFromDirectory; };
  // Asked for at each call instead of being stored here; an unset PATH gives an empty string.
  values.pathSearch.pathVariable = [&installer] {
    return installer.machine.Environment().Get("PATH").value_or(std::string());
  };
  values.systemValues = &installer.systemValues;
  values.evaluateArithmetic = [&installer](std::string& text) { return EvaluateArithmetic(installer, text); };
  installer.logicalTests.evaluateLogicalTests = [&installer](std::string& text) {
    return EvaluateLogicalTests(installer, text);
  };
  installer.logicalTests.beginsWithKnownName = [](std::string_view side) { return BeginsWithSystemName(side); };
}

void ConnectReporter(Installer& installer) {
  ReporterHooks hooks;
  hooks.upperCase = [&installer](char c) { return installer.upperCase.Upper(c); };
  hooks.expandText = [&installer](std::string_view text) {
    std::string expanded(text);
    // The value context is shared by all expansions, so it may still carry the line of an earlier
    // one; it is set anew before each use.
    installer.values.line = installer.ReportLine();
    // The status is dropped on purpose: a report is shown with whatever text the expansion left,
    // while the interpreter's hook below passes a failure on.
    ExpandText(installer.values, expanded);
    return expanded;
  };
  hooks.endCurrentRun = [&installer] { EndCurrentRun(installer); };
  installer.reporter.SetHooks(std::move(hooks));
  installer.reporter.SetWindows(MakeReporterWindows(installer.ui.prompts));
}

void ConnectInterpreter(Installer& installer) {
  InterpreterHooks hooks;
  hooks.traceHook = [&installer](const ScriptLine& statement) { TraceStatement(installer, statement); };
  hooks.expandText = [&installer](std::string& text) {
    installer.values.line = installer.ReportLine();
    // This hook changes the caller's string in place, and false tells the interpreter that the
    // expansion failed.
    return ExpandText(installer.values, text) == ExpandStatus::kOk;
  };
  hooks.expandSegment = MakeSegmentExpander(installer.values);
  hooks.startRun = [&installer] {
    ProbeBootDrive(installer.surveyPort, installer.survey.profile);
    LoadLibraryAtStart(installer);
  };
  installer.interpreter.SetHooks(std::move(hooks));
}

// The prompts reach the reporter, the country's upper case and
// AbortInstallation; keys bound by LetButton run their procedures.
void ConnectUserInterface(Installer& installer) {
  TextUserInterface& ui = installer.ui;
  PromptHooks hooks;
  hooks.abortInstallation = [&installer] { installer.reporter.AbortInstallation(false); };
  hooks.upperCase = [&installer](char c) { return installer.upperCase.Upper(c); };
  // The main script's statement list is set once RunScript has begun.
  hooks.interpreterStarted = [&installer] {
    return installer.ui.settings.interpreterStarted || installer.interpreterState.list != nullptr;
  };
  ui.prompts.SetHooks(std::move(hooks));
  ui.keys.SetBoundKeyRunner([&installer](std::uint16_t key) { return RunBoundKey(installer, key); });
  ui.runProcedure = [&installer](const std::string& procedure) { RunBoundProcedure(installer, procedure); };
}

// The system values, logical tests and text functions that read the product
// library and its queue, and the temporary files removed at the end.
void ConnectInstall(Installer& installer) {
  RunStateHooks& hooks = installer.systemValues.runState.hooks;
  hooks.measureQueue = [&installer]() -> std::optional<RunStateHooks::Measure> {
    InstallContext context = MakeInstallContext(installer);
    // The engine lives for this one measurement, and a failure to measure is passed on as nullopt,
    // not as a size of 0.
    CopyEngine engine(context, installer.install, MakeCopyHooks(installer));
    std::optional<MeasuredSpace> measured = engine.Measure();
    if (!measured) return std::nullopt;
    return RunStateHooks::Measure{measured->requiredSpace, measured->deltaSize};
  };
  hooks.sizeOfGroup = [&installer](int group) -> std::optional<std::int64_t> {
    InstallContext context = MakeInstallContext(installer);
    // Tested first, so a bad group is reported even when there is no library. Group 0 or below
    // gives the error and nullopt, group 128 or any group without a library gives 0, and only 1 to
    // 127 with a library reach the queue.
    if (group <= 0) {
      installer.reporter.ReportError(queue_error::kBadArgument, context.line);
      return std::nullopt;
    }
    // Group numbers are kept in a signed byte: above 127 none matches.
    if (group > 127 || !installer.install.library.Found()) return 0;
    if (!EnsureLibrary(installer, context)) return std::nullopt;
    return FileQueue(context, installer.install.library).SizeOfGroups({group});
  };
  hooks.fileIsInLibrary = [&installer](std::string_view name) -> std::optional<bool> {
    ProductLibrary& library = installer.install.library;
    // Without a library the answer is nullopt, not false, so the caller can tell a question that
    // has no answer from a file that is not a member. sizeOfGroup gives 0 in the same case.
    if (!library.Found()) return std::nullopt;
    InstallContext context = MakeInstallContext(installer);
    if (!EnsureLibrary(installer, context)) return std::nullopt;
    for (std::size_t r = 0; r < library.Count(); ++r) {
      if (MemberNameMatches(name, library.Member(r).name)) return true;
    }
    return false;
  };
  hooks.probeWriteRights = [&installer](std::string_view directory) {
    return ProbeWriteRights(installer.machine.Files(), directory);
  };
  hooks.provideScratchDirectory = [&installer](std::uint32_t bytes) -> std::optional<std::string> {
    InstallContext context = MakeInstallContext(installer);
    return installer.install.scratch.Provide(context, bytes);
  };
  installer.values.libraryMembers = [&installer]() -> std::optional<std::vector<ListedFile>> {
    ProductLibrary& library = installer.install.library;
    if (!library.Found()) return std::nullopt;
    InstallContext context = MakeInstallContext(installer);
    if (!EnsureLibrary(installer, context)) return std::nullopt;
    std::vector<MemberRecord> members;
    members.reserve(library.Count());
    for (std::size_t r = 0; r < library.Count(); ++r) members.push_back(library.Member(r));
    return LibraryFileList(members);
  };
  // The boot-file editor's backup names and the text-file queries.
  hooks.backupNameFor = [&installer](std::string_view path) -> std::optional<std::string> {
    // The backup mode is read at each call, so a change made during the run applies to the next
    // name; the flag is true for kBak alone.
    return BackupNameFor(installer.machine.Files(), path, installer.runSettings.backupMode == BackupMode::kBak);
  };
  installer.values.runTextFileQuery = [&installer](std::string& value) { return RunTextFileQuery(installer, value); };
  installer.exitState.removeTemporaryFiles = [&installer] {
    // The library is released before the scratch directory is removed; keep this order, so that
    // the directory goes only once the library has let go.
    installer.install.library.Release();
    installer.install.scratch.Remove(installer.machine.Files());
  };
}

// Nested runs save and restore their share of the settings; the exit path
// restores the screen or blanks it as SetClearScreenOnExit chose.
void ConnectSettings(Installer& installer) {
  AddNestedRunSettings(installer, NestedRunSettingsSaver(installer));
  installer.exitState.restoreScreen = [&installer] {
    // The setting is read at exit, so the last value it was given decides. Esc in the
    // critical-error box sets this callback to nullptr, and the screen then stays blank.
    installer.ui.screen.RestoreScreenAtExit(installer.runSettings.clearScreenOnExit);
  };
}

}  // namespace

// Must run before any script text is expanded, since the file services and system values of the
// value context are set here. ConnectValues stands ahead of ConnectInterpreter, which hands that
// context to MakeSegmentExpander at once.
void WireSubsystems(Installer& installer) {
  ConnectCatalog(installer);
  ConnectValues(installer);
  ConnectReporter(installer);
  ConnectInterpreter(installer);
  ConnectUserInterface(installer);
  ConnectSettings(installer);
  ConnectInstall(installer);
  RegisterStatements(installer.statements);
}

}  // namespace qm
