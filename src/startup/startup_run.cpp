/*
 * Carries one installer run from the host's settings to its exit code. RunInstaller checks the
 * scramble key, builds and wires an Installer and hands it to StartUp, which parses the words,
 * finds the ProgramFile, surveys the machine, reads and compiles the script and has it
 * interpreted. The steps share the Installer, and later ones rely on what earlier ones stored
 * there, so their order matters. A step ends the run early by throwing RunEnd; RunInstaller
 * catches it, and both endings then go through RunExitHandler.
 */
#include "startup/startup_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "base/run_end.h"
#include "library/scramble.h"
#include "machine/host_process.h"
#include "startup/critical_error_run.h"
#include "startup/run_wiring.h"
#include "startup/startup_compile.h"
#include "startup/startup_exit.h"
#include "startup/startup_program_file.h"
#include "startup/startup_windows.h"
#include "statements/control_flow.h"
#include "statements/message_statements.h"
#include "values/boot_drive_probe.h"
#include "values/script_hooks.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

void Trace(Installer& installer, const char* line) {
  if (installer.commandLine.trace.Has(trace_flag::kStartupTrace)) {
    installer.machine.ConsoleWrite(std::string(line) + "\n");
  }
}

[[noreturn]] void EndWith(int exitCode) { throw RunEnd{exitCode}; }

// The ProgramFile as a DOS path, or the run ends with error 2020.
std::string FindProgramFile(Installer& installer, const StartupOptions& options) {
  const CommandLine& line = installer.commandLine;
  if (line.programFile) return *line.programFile;
  Machine& machine = installer.machine;
  // The own executable needs both the trailer and a DOS path; if either is lacking, the directory
  // search below still gets its turn.
  if (machine.DosMajor() >= 3 && options.ownExecutable && HostFileCarriesTrailer(*options.ownExecutable)) {
    if (std::optional<std::string> path = DosPathOfHostFile(machine, *options.ownExecutable)) return *path;
  }
  ProgramFileSearch search = SearchProgramFile(machine);
  if (search.path) return *search.path;
  char text[64];
  std::snprintf(text, sizeof text, "\nError Code %d, file %s\n", source_error::kCannotOpenProgramFile, "");
  machine.ConsoleWrite(text);
  // The installer's own report names nothing; tell the person at the host
  // where it looked and how to point it at a product.
  DosFileSystem& files = machine.Files();
  const char drive = files.CurrentDrive();
  DosResult<std::string> current = files.GetCurrentDirectory(drive);
  std::string directory{drive, ':', '\\'};
  if (current) directory += *current;
  DosResult<std::filesystem::path> searched = files.HostPath(directory);
  // Without a host path for the directory, the notice falls back to the drive alone, such as "C:".
  const std::string where = searched ? searched->string() : std::string{drive, ':'};
  machine.HostNotice("no installer executable with a product in " + where +
                     "; use --drive A=DIR or run it in the product's folder");
  EndWith(installer.run.exitCode);
}

// The machine survey: processor, video, keyboard, drives, Windows. With -DG1
// it prints its step lines, with -Q its drive-map diagnostics.
void RunMachineSurvey(Installer& installer) {
  SurveySettings settings;
  settings.startupTrace = installer.commandLine.trace.Has(trace_flag::kStartupTrace);
  settings.diagnostics = installer.commandLine.surveyDiagnostics;
  Machine& machine = installer.machine;
  installer.survey =
      SurveyMachine(installer.surveyPort, settings, [&machine](std::string_view text) { machine.ConsoleWrite(text); });
}

void StartUp(Installer& installer, const std::vector<std::string>& words, const StartupOptions& options) {
  Machine& machine = installer.machine;

  // Command line.
  installer.commandLine = ParseCommandLine(words);
  CommandLine& line = installer.commandLine;
  if (options.noColour) line.monochrome = true;
  // The trace flags come from the command line, so this is the earliest point at which a step line
  // can appear.
  Trace(installer, startup_trace::kParsing);
  std::optional<char> installFromDrive;
  // The length is tested first so that index 1 exists: "B:TOOLS" gives drive B, while "B" or
  // "TOOLS" leaves the drive unset.
  if (line.extraction && line.libraryName.size() >= 2 && line.libraryName[1] == ':') {
    installFromDrive = line.libraryName[0];
  }

  // ProgramFile, script name, base name, slots.
  std::string programFile = FindProgramFile(installer, options);
  // This has to wait for the ProgramFile, because the script name is placed relative to it; an
  // empty name stays empty.
  if (!line.scriptFileName.empty()) line.scriptFileName = PlaceBesideProgramFile(line.scriptFileName, programFile);
  installer.programBaseName = ProgramBaseName(programFile);
  line.slots.Fill(programFile, line.words);
  installer.run.installerDirectory = DirectoryOfPath(programFile);
  installer.run.installedErrorIndex = options.installedErrorIndex;

  Trace(installer, startup_trace::kCriticalError);
  if (machine.DosMajor() < 10) InstallCriticalErrorHandler(installer);
  Trace(installer, startup_trace::kControlBreak);
  InstallBreakHandlers(installer);

  Trace(installer, startup_trace::kHardware);
  RunMachineSurvey(installer);
  // A diagnostics run stops here, before the script is read or compiled.
  if (line.surveyDiagnostics) EndWith(kVersionExitCode);

  Trace(installer, startup_trace::kCaseHandler);
  installer.upperCase.SetUp(machine);

  Trace(installer, startup_trace::kCursorOff);
  HideCursorAtStart(installer);
  machine.ConsoleWrite("\n" + installer.programBaseName + "\n");

  // Module and script.
  Trace(installer, startup_trace::kReading);
  ScriptSourceRequest request;
  request.programFile = programFile;
  // Version, help and extraction runs ask for no script, yet ReadScript is called for them too,
  // with the catalog that later supplies the help lines.
  request.readScript = !line.VersionOrHelp() && !line.extraction;
  request.extractionMode = line.extraction;
  request.installFromDrive = installFromDrive;
  request.languageModuleName = line.languageModuleName;
  request.scriptFileName = line.scriptFileName;
  request.compatibleVideo = line.compatibleVideo;
  request.scrambleKey = installer.scrambleKey;
  request.exitCode = installer.run.exitCode;
  request.dosMajor = machine.DosMajor();
  request.currentDrive = machine.Files().CurrentDrive();
  request.messageWidth = installer.MessageLineWidth();
  request.installedModule = options.installedModule;
  ScriptSourceHooks sourceHooks;
  sourceHooks.setDirectVideo = [&installer](bool on) {
    installer.directVideo = on;
    installer.ui.screen.SetDirectVideo(on);
  };
  ShareLettersWithValues(installer);  // the country's upper-casing before the lines are scanned
  ScriptReaderHooks valueHooks;
  ConnectReaderHooks(installer.values, valueHooks);
  // Only the line scan is taken over from the value hooks, and it must be set before ReadScript is
  // given sourceHooks.
  sourceHooks.scanLine = valueHooks.scanLine;
  if (line.compatibleVideo) installer.directVideo = false;
  ReadScript(machine, installer.catalog, request, sourceHooks, installer.sources);
  ShareLettersWithValues(installer);
  if (!line.VersionOrHelp()) {
    Trace(installer, startup_trace::kCompiling);
    CompileMainScript(installer);
  }

  // Tested after ReadScript, since the help lines come from the catalog; these runs have skipped
  // the compile above.
  if (line.VersionOrHelp()) {
    char version[160];
    // The buffer cuts this line off at 159 characters if the base name is very long; the help
    // lines are appended to a string and have no such limit.
    std::snprintf(version, sizeof version, "\nVersion %s - %s\n", kInstallerVersion, installer.programBaseName.c_str());
    std::string text = version;
    if (line.help) {
      for (const std::string& helpLine : installer.catalog.GetMessageLines(kHelpMessage, installer.MessageLineWidth())) {
        text += "\n" + helpLine;
      }
      text += "\n";
    }
    machine.ConsoleWrite(text);
    EndWith(kVersionExitCode);
  }
  // The bad drive word is known from parsing, but its message needs the catalog, so a failed
  // compile ends the run before this report.
  if (line.badDriveWord) {
    machine.ConsoleWrite("\n" + installer.catalog.GetMessage(kInvalidDriveMessage, {*line.badDriveWord}) + "\n");
    EndWith(kVersionExitCode);
  }

  Trace(installer, startup_trace::kWindows);
  StartWindowSystem(installer);
  if (line.forcedDrive) {
    installer.forcedDrive.letter = *line.forcedDrive;
    AskForcedDriveKind(installer);
  }

  Trace(installer, startup_trace::kInterpreter);
  StatementList& list = installer.sources.statements;
  if (line.extraction) {
    // The first slot is left out and the rest become the words of the extraction script. There
    // must be at least one slot for this range to be valid.
    std::vector<std::string> slotWords(line.slots.slots.begin() + 1, line.slots.slots.end());
    // Since list is a reference, the built script replaces installer.sources.statements and
    // whatever the steps above left there.
    list = BuildExtractionScript(slotWords, line.libraryName);
    // The named members go into the current directory.
    DosFileSystem& files = machine.Files();
    const char drive = files.CurrentDrive();
    DosResult<std::string> current = files.GetCurrentDirectory(drive);
    std::string directory{drive, ':', '\\'};
    // No closing backslash is added: the directory APPS on drive C gives "C:\APPS", and the root
    // gives "C:\".
    if (current && !current->empty()) directory += *current;
    installer.builtIns.installationDirectory = directory;
    installer.builtIns.installationDrive = drive;
  }
  installer.interpreter.RunScript(list, installer);
}

}  // namespace

StartupOptions HostStartupOptions() {
  StartupOptions options;
  options.ownExecutable = OwnExecutablePath();
  options.scrambleKeySetting = HostSetting(std::string(kScrambleKeyVariable));
  // Being set is what counts; the value itself is not looked at.
  options.noColour = HostSetting("NO_COLOR") != nullptr;
  options.installedModule = InstalledDataFile("ENGLISH.LRM");
  options.installedErrorIndex = InstalledDataFile("listerrs.idx");
  return options;
}

int RunInstaller(Machine& machine, const std::vector<std::string>& installerWords, const StartupOptions& options) {
  ScrambleKeyParse key = ScrambleKeyFromSetting(options.scrambleKeySetting);
  // A bad key returns before an Installer exists, so nothing is wired and no exit handler runs;
  // the report goes to the host's error stream.
  if (!key.key) {
    std::fprintf(stderr, "quillmar: %s: %s\n", std::string(kScrambleKeyVariable).c_str(), key.error.c_str());
    return kVersionExitCode;
  }
  auto installer = std::make_unique<Installer>(machine);
  installer->scrambleKey = *key.key;
  WireSubsystems(*installer);
  // Comes after the wiring, so prepare finds the hooks in place and can replace them before
  // start-up.
  if (options.prepare) options.prepare(*installer);
  int exitCode = installer->run.exitCode;
  try {
    StartUp(*installer, installerWords, options);
    // Reached only when StartUp returns; it unloads the catalog and clears the exit guard. After a
    // RunEnd it is skipped, so a catalog that is loaded can still supply the out-of-memory notice.
    exitCode = Shutdown(*installer);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  // If the handler already ran before a RunEnd, its guard is still set and this call does nothing.
  RunExitHandler(*installer);
  // The hand-over runs after the closing lines and while the Installer still exists; its result
  // replaces the run's own exit code.
  if (installer->exitState.handOver) exitCode = installer->exitState.handOver();
  return exitCode;
}

}  // namespace qm
