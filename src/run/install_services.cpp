/*
 * Joins the run's state to the install layer: it gathers Installer fields into the contexts,
 * questions and hooks that layer works from. LoadLibraryAtStart makes one attempt at the library,
 * and EnsureLibrary loads it later for a statement that finds it not yet loaded; both pass the
 * same swap directory provider. The copy hooks call back into the run to show progress, ask for a
 * target and record the queue size. The callbacks hold references, so the Installer, and for the
 * provider the context too, must outlive them.
 */
#include "run/install_services.h"

#include "base/run_end.h"
#include "base/scoped_flag.h"
#include "install/directory_path.h"
#include "library/library_header.h"
#include "run/installer.h"

namespace qm {

InstallContext MakeInstallContext(Installer& in) {
  // A context can be made while no statement is current; the statement text is then empty, as it
  // is for a statement that carries no text.
  const ScriptLine* statement = in.interpreterState.Current();
  Machine& machine = in.machine;
  return InstallContext{
      .files = machine.Files(),
      .catalog = in.catalog,
      .reporter = in.reporter,
      .prompts = in.ui.prompts,
      .values = in.values,
      .drives = in.survey.drives,
      .line = in.ReportLine(),
      .statementText = statement != nullptr && statement->text ? *statement->text : std::string(),
      .installationDirectory = in.builtIns.installationDirectory,
      .installationDrive = in.builtIns.installationDrive,
      .installFromDirectory = in.sources.installFromDirectory,
      .installFromDrive = in.sources.installFromDrive,
      .additionalSpaceRequired = in.builtIns.additionalSpaceRequired,
      .readOnlyInquiry = in.runSettings.readOnlyInquiry,
      .bakBackups = in.runSettings.backupMode == BackupMode::kBak,
      .sound = in.sound,
      .logFileName = in.runSettings.logFileName,
      .headerDump = in.commandLine.trace.Has(trace_flag::kHeaderDump),
      .now =
          [&machine] {
            const CalendarTime now = machine.Now();
            return std::array<int, 6>{now.month, now.day, now.year, now.hour, now.minute, now.second};
          },
      .beep = [&machine] { machine.Beep(); },
  };
}

std::function<std::optional<std::string>()> SwapDirectoryProvider(Installer& installer, InstallContext& context) {
  // Both captures are references, so the callable must not be kept past the context it was given.
  // The member count is read when it is called, not when it is made.
  return [&installer, &context]() -> std::optional<std::string> {
    const std::uint64_t size = static_cast<std::uint64_t>(installer.install.library.Count()) * 55;
    // 1000 members give 55000; 55000 / 32768 is 1, plus 2 makes 3 blocks, so 98304 is asked for.
    // With no members it is still 65536.
    return installer.install.scratch.Provide(context, (size / 32768 + 2) * 32768);
  };
}

void LoadLibraryAtStart(Installer& installer) {
  if (installer.install.libraryLocated) return;
  // Set before the attempt, so a library that is not found or fails to load is not tried again
  // here.
  installer.install.libraryLocated = true;
  InstallContext context = MakeInstallContext(installer);
  ProductLibrary& library = installer.install.library;
  LibrarySource source;
  if (installer.commandLine.libraryNamed) source.namedLibrary = installer.commandLine.libraryName;
  source.programFile = installer.sources.programFile;
  source.appended = installer.sources.libraryAppended;
  if (!library.Locate(context, source)) return;
  // The queue is emptied after a successful load; a failed one leaves it as it was.
  if (library.Load(context, true, SwapDirectoryProvider(installer, context))) library.queue = FileQueueState{};
}

bool EnsureLibrary(Installer& installer, InstallContext& context) {
  ProductLibrary& library = installer.install.library;
  if (library.Loaded()) return true;
  // Nothing here calls Locate, so this relies on LoadLibraryAtStart having run. The false below is
  // reached when the fatal report returns.
  if (!library.Found()) {
    context.reporter.ReportFatalText(MessageWithPath(context.catalog, library_message::kNoLibrary, library.Path()),
                                     context.line);
    return false;
  }
  return library.Load(context, false, SwapDirectoryProvider(installer, context));
}

TargetQuestions MakeTargetQuestions(Installer& installer, InstallContext& context) {
  // A forced letter of 0 means that no drive was forced. The default directory comes from the
  // library header, which is read here once the library is loaded; until then the name is empty.
  TargetQuestions questions{
      .context = context,
      .port = installer.surveyPort,
      .profile = installer.survey.profile,
      .forcedDrive = installer.forcedDrive.letter != 0 ? std::optional<char>(installer.forcedDrive.letter) : std::nullopt,
      .testMode = installer.compileState.flags.testMode,
      .networkConfirmed = installer.install.networkConfirmed,
      .options = installer.install.driveOptions,
      .defaultDirectoryName = installer.install.library.Loaded() ? installer.install.library.Header().defaultDirectory
                                                                 : std::string(),
      .presentation = {},
      .menuHooks = {},
  };
  questions.presentation.maximumLength = installer.runSettings.maximumMenuLength;
  questions.presentation.checkMarks = installer.runSettings.checkMarks;
  questions.presentation.cua = installer.runSettings.displayMode == DisplayMode::kCua;
  questions.menuHooks.beep = [&installer] { installer.machine.Beep(); };
  // Copied to a local so that the callback reports the line these questions were made for without
  // needing the context.
  const int line = context.line;
  questions.menuHooks.cannotShow = [&installer, line](int message) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(message), line);
    // The throw ends the run, so the menu code does not get control back; the exit code is read
    // after the user has answered.
    throw RunEnd{installer.run.exitCode};
  };
  return questions;
}

CopyHooks MakeCopyHooks(Installer& installer) {
  CopyHooks hooks;
  // Member 2 of 5 at 40 percent with target A.EXE shows as "40% 2/5 A.EXE"; an empty target clears
  // the progress text.
  hooks.memberStarting = [&installer](std::string_view target, int number, int count, int percent) {
    if (target.empty()) {
      installer.machine.HostProgress({});
      return;
    }
    installer.machine.HostProgress(std::to_string(percent) + "% " + std::to_string(number) + "/" +
                                   std::to_string(count) + " " + std::string(target));
  };
  // The copy engine's own questions: the drive, then the library's default
  // directory below it, without the rights probe.
  hooks.askInstallationTarget = [&installer](std::int64_t required, bool measuring) {
    // Made at each call, so the questions carry the line of the statement running then.
    InstallContext context = MakeInstallContext(installer);
    TargetQuestions questions = MakeTargetQuestions(installer, context);
    CopyRunStates& runs = installer.systemValues.runState.copyRuns;
    if (installer.install.library.Header().driveRequirement == kRequireFixedDrive) {
      installer.install.driveOptions |= drive_option::kRequireFixed;
    }
    {
      // The inner block ends this flag before the directory question starts, so the logical tests
      // for the two questions are not both true at once.
      ScopedFlag running(runs.determineDriveInProgress);
      AskInstallationDrive(questions, required, kCentred, 3);
    }
    const std::string& name = installer.install.library.Header().defaultDirectory;
    // Without a default name, the directory question starts from what the drive question left.
    if (!name.empty()) installer.builtIns.installationDirectory = PathIn(installer.builtIns.installationDirectory, name);
    installer.install.driveOptions |= drive_option::kNoRightsCheck;
    ScopedFlag running(runs.determineDirectoryInProgress);
    AskInstallationDirectory(questions, installer.builtIns.installationDirectory, required, kCentred, measuring ? 3 : 8);
    return true;
  };
  hooks.queueSizeChanged = [&installer](std::int64_t size) { NoteQueueSize(installer, size); };
  return hooks;
}

void NoteQueueSize(Installer& installer, std::int64_t size) { installer.systemValues.runState.queue.queueSize = size; }

}  // namespace qm
