#include "exec/dosbox_runner.h"

#include <chrono>

#include "exec/program_search.h"
#include "machine/host_links.h"
#include "machine/media_image.h"

namespace qm {
namespace {

// Console output beyond this is not shown: a screen holds 2,000 characters.
constexpr std::size_t kConsoleLimit = 64 * 1024;

}  // namespace

std::vector<DosboxMount> MountsOf(const DosFileSystem& files) {
  std::vector<DosboxMount> mounts;
  for (char letter = 'A'; letter <= 'Y'; ++letter) {
    const HostDrive* drive = files.Drive(letter);
    if (drive == nullptr || drive->letter != letter || drive->Root() == nullptr) continue;
    // The folder as the host resolves it: what DOSBox mounts is what was checked.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::canonical(*drive->Root(), error);
    if (error) continue;
    DosboxMount mount{letter, folder.string(), drive->kind, drive->Label(), {}, false};
    if (const ImageMedium* image = drive->Image()) {
      // DOSBox's own image mounting for the images it reads: CD images, and
      // floppy images (a copy is mounted, see PrepareDosbox). Other images
      // (a hard-disk style FAT image, a zip of disks) are their cache folder.
      const bool iso = image->format == ImageFormat::kIso9660;
      const bool floppy = image->format == ImageFormat::kFat && drive->kind == DriveKind::kFloppy;
      if (iso || floppy) {
        mount.image = std::filesystem::absolute(image->image, error).string();
        mount.isoImage = iso;
      }
    }
    if (CanMount(mount)) mounts.push_back(std::move(mount));
  }
  return mounts;
}

std::vector<std::string> EnvironmentForDosbox(Machine& machine) {
  std::vector<std::string> strings = machine.Environment().Strings();
  const std::optional<std::string> comspec = machine.Environment().Get("COMSPEC");
  const bool onDrive = comspec && FindProgram(machine.Files(), *comspec, {}).has_value();
  if (!onDrive) {
    std::erase_if(strings, [](const std::string& entry) { return entry.starts_with("COMSPEC="); });
    strings.insert(strings.begin(), "COMSPEC=" + std::string(kBuiltInCommandProcessor));
  }
  return strings;
}

DosboxPreparation PrepareDosbox(Machine& machine, const DosRun& run) {
  const std::optional<std::filesystem::path> dosbox = FindOnHostPath("dosbox");
  if (!dosbox) return DosboxPreparation{std::nullopt, DosRunEnd::kNoEmulator, {}};
  std::optional<HostWorkFolder> folder = HostWorkFolder::Make();
  if (!folder) return DosboxPreparation{};

  DosFileSystem& files = machine.Files();
  const bool visible = machine.Programs().visibleWindow;
  DosboxSession session;
  session.mounts = MountsOf(files);
  for (DosboxMount& mount : session.mounts) {
    if (!mount.image.empty()) {
      // A floppy image DOSBox may write to: it gets a copy, the user's image stays as it is.
      if (!mount.isoImage) {
        const std::string copy = std::string("DISK_") + mount.letter + ".IMA";
        if (!folder->CopyIn(mount.image, copy)) return DosboxPreparation{};
        mount.image = folder->File(copy).string();
      }
      continue;
    }
    // Members of an image not read yet are fetched, so the program finds every file.
    if (const HostDrive* drive = files.Drive(mount.letter); drive != nullptr && !FetchWholeMedium(*drive)) {
      return DosboxPreparation{};
    }
    // DOSBox follows links in a mounted folder; one leading out would reach the host.
    if (LinkLeadingOutside(mount.hostFolder)) {
      return DosboxPreparation{std::nullopt, DosRunEnd::kUnsafeDrive, std::string(1, mount.letter) + ":"};
    }
  }
  const std::optional<char> workLetter = FreeWorkLetter(session.mounts);
  if (!workLetter) return DosboxPreparation{};
  session.workLetter = *workLetter;
  session.workHostFolder = folder->Path().string();
  session.visible = visible;
  session.captureOutput = !visible;
  if (run.batchText) session.parameters = run.parameters;

  DosboxBatch batch;
  batch.environment = EnvironmentForDosbox(machine);
  batch.drive = files.CurrentDrive();
  if (DosResult<std::string> directory = files.GetCurrentDirectory(batch.drive)) batch.directory = *directory;
  batch.commandLine = run.commandLine;
  batch.batchBody = run.batchText;
  batch.workLetter = *workLetter;
  if (!folder->Write(kDosboxConfigName, DosboxConfigText(session)) ||
      !folder->Write(kRunBatchName, RunBatchText(batch))) {
    return DosboxPreparation{};
  }

  ChildStart start;
  start.program = *dosbox;
  start.arguments = {"-conf", folder->File(kDosboxConfigName).string()};
  start.directory = folder->Path();
  // DOSBox keeps its own settings under HOME; they stay in the work folder.
  start.environment = {{"HOME", folder->Path().string()}};
  if (!visible) {
    start.environment.emplace_back("SDL_VIDEODRIVER", "dummy");
    start.environment.emplace_back("SDL_AUDIODRIVER", "dummy");
    start.timeLimit = std::chrono::seconds(machine.Programs().timeLimitSeconds);
  }
  start.outputFile = folder->File(kEmulatorLogName);
  start.ownProcessGroup = true;
  return DosboxPreparation{PreparedDosbox{std::move(*folder), std::move(start)}, DosRunEnd::kFailed, {}};
}

DosRunOutcome DosboxRunner::Run(Machine& machine, const DosRun& run) {
  DosboxPreparation preparation = PrepareDosbox(machine, run);
  if (!preparation.prepared) return DosRunOutcome{preparation.failure, 0, {}, preparation.detail};
  const HostWorkFolder& folder = preparation.prepared->folder;
  const ChildOutcome outcome = RunChild(preparation.prepared->start);

  DosRunOutcome result;
  result.console = folder.Read(kConsoleOutputName, kConsoleLimit).value_or(std::string());
  switch (outcome.end) {
    case ChildEnd::kTimeLimit: result.end = DosRunEnd::kTimeLimit; return result;
    case ChildEnd::kNotStarted:
    case ChildEnd::kSignalled: result.end = DosRunEnd::kFailed; return result;
    case ChildEnd::kExited: break;
  }
  const std::optional<int> code = ExitCodeFromText(folder.Read(kExitCodeName, 16).value_or(std::string()));
  if (!code) {
    result.end = DosRunEnd::kFailed;
    return result;
  }
  result.end = DosRunEnd::kExited;
  result.exitCode = *code;
  return result;
}

}  // namespace qm
