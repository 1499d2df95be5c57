/*
 * Carries a child start from the program name in a script to a single result code. RunProgram
 * finds the file and, when a swap is asked for, keeps a swap file on disk around the run; RunFound
 * picks the route by the kind of program; RunInDos and RunOnHost turn the outcome into the code.
 * The codes lie in bands of 0x100 with an exit code or DOS error in the low byte, so exit codes
 * are masked to 8 bits before they are stored or added.
 */
#include "exec/program_start.h"

#include <array>
#include <optional>

#include "exec/dosbox_files.h"
#include "exec/dosbox_runner.h"
#include "exec/program_kind.h"
#include "exec/program_search.h"
#include "exec/swap_file.h"
#include "machine/dos_change_observer.h"
#include "machine/scoped_handle.h"

namespace qm {
namespace {

// Room the command processor gets beyond the master environment's size.
constexpr std::uint16_t kEnvironmentRoom = 512;

std::string WithParameters(std::string program, const std::string& parameters) {
  if (!parameters.empty()) program += " " + parameters;
  return program;
}

ProgramCallResult Ended(int code) { return ProgramCallResult{static_cast<std::uint16_t>(code), {}, {}}; }

// The DOS error goes into the low byte: error 11 gives 0x30B.
ProgramCallResult Refused(int dosError) { return Ended(program_result::kStartRefused + (dosError & 0xFF)); }

// A batch file's text; DOS reads it a line at a time, a few kilobytes in all.
std::optional<std::string> ReadBatchFile(DosFileSystem& files, const std::string& path) {
  // The limit is tested before each read, so the text can end up to 4095 bytes beyond it; a longer
  // file is cut there and still returned.
  constexpr std::size_t kBatchLimit = 1 << 20;
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  ScopedHandle handle(files, *opened);
  std::string text;
  std::array<std::uint8_t, 4096> buffer{};
  while (text.size() < kBatchLimit) {
    DosResult<std::size_t> read = files.Read(handle.Get(), buffer);
    // A read error discards the text read so far, so that RunFound refuses the start instead of
    // running half a batch file.
    if (!read) return std::nullopt;
    if (*read == 0) break;
    text.append(reinterpret_cast<const char*>(buffer.data()), *read);
  }
  return text;
}

}  // namespace

ProgramStarter::ProgramStarter(Machine& machine) : machine_(machine), dosRunner_(std::make_unique<DosboxRunner>()) {}

std::size_t ProgramStarter::ChildEnvironmentSize() const {
  return machine_.Environment().BlockSize() + kEnvironmentRoom;
}

ProgramCallResult ProgramStarter::RunProgram(const ProgramCall& call) {
  DosEnvironment& environment = machine_.Environment();
  // An empty name stands for the COMSPEC program. If COMSPEC is unset too, the name stays empty
  // and FindProgram finds nothing.
  const std::string name = call.program.empty() ? environment.Get("COMSPEC").value_or("") : call.program;
  std::optional<std::string> found = FindProgram(machine_.Files(), name, environment.Get("PATH").value_or(""));
  // The command processor the machine names may not be on any drive: the
  // emulator's own takes its place.
  if (!found && call.commandProcessor) found = std::string(kBuiltInCommandProcessor);
  if (!found) return Ended(program_result::kNotFound);

  // Expanded memory takes the image without a trace; else the swap file
  // lies in its directory while the child runs.
  const std::uint32_t bytes = SwapImageBytes(machine_.Facts());
  const bool swapToFile = call.swap && !ExpandedMemoryHoldsImage(machine_, bytes);
  // Must stay in scope across RunFound although nothing reads it there: its destructor deletes the
  // file, so the file lasts until the child's run is over.
  const std::optional<SwapFile> swap = swapToFile ? SwapFile::Write(machine_, bytes) : std::nullopt;
  if (swapToFile && !swap) return Ended(program_result::kSwapFailed);
  return RunFound(call, *found);
}

ProgramCallResult ProgramStarter::RunFound(const ProgramCall& call, const std::string& program) {
  // The emulator's own command processor is no file on a drive, so it is recognised by its name
  // before KindOfProgram would try to open it.
  if (program == kBuiltInCommandProcessor) {
    return RunInDos(DosRun{WithParameters(program, call.parameters), {}, {}, call.interactive}, program,
                    call.parameters);
  }
  switch (KindOfProgram(machine_.Files(), program)) {
    case ProgramKind::kHostExecutable:
      if (!machine_.Programs().allowHostPrograms) return Refused(kDosErrorBadFormat);
      return RunOnHost(program, call.parameters);
    case ProgramKind::kBatchFile: {
      // A batch file is passed on as text with its parameters kept separate; for the other DOS
      // runs the parameters are joined to the command line.
      std::optional<std::string> text = ReadBatchFile(machine_.Files(), program);
      if (!text) return Refused(kDosErrorAccessDenied);
      return RunInDos(DosRun{{}, std::move(text), call.parameters, call.interactive}, program, call.parameters);
    }
    case ProgramKind::kDosProgram: break;
  }
  return RunInDos(DosRun{WithParameters(program, call.parameters), {}, {}, call.interactive}, program,
                  call.parameters);
}

ProgramCallResult ProgramStarter::RunOnHost(const std::string& program, const std::string& parameters) {
  // The terminal is taken back before the outcome is looked at, so no return below can leave it
  // with the child.
  machine_.HandTerminalToChild();
  const ProgramResult ran = machine_.RunProgram(program, parameters);
  machine_.TakeTerminalBack();
  switch (ran.outcome) {
    case ProgramOutcome::kExited: return Ended(ran.exitCode & 0xFF);
    case ProgramOutcome::kInterrupted: return Ended(program_result::kEndedByBreak + (ran.exitCode & 0xFF));
    case ProgramOutcome::kNotFound: return Ended(program_result::kNotFound);
    case ProgramOutcome::kCannotRun: return Refused(kDosErrorBadFormat);
    case ProgramOutcome::kStartFailed: break;
  }
  return Refused(ran.dosError);
}

namespace {

// How a run in the emulator ended, as the machine tells any program run.
ProgramResult AsProgramResult(const DosRunOutcome& outcome) {
  switch (outcome.end) {
    case DosRunEnd::kExited: return {ProgramOutcome::kExited, outcome.exitCode & 0xFF, 0};
    // The program left no exit code, so the record gets 0 with the interruption, while RunInDos
    // answers the caller with 0x1FF.
    case DosRunEnd::kTimeLimit: return {ProgramOutcome::kInterrupted, 0, 0};
    case DosRunEnd::kNoEmulator: return {ProgramOutcome::kCannotRun, 0, kDosErrorBadFormat};
    case DosRunEnd::kUnsafeDrive: return {ProgramOutcome::kStartFailed, 0, kDosErrorAccessDenied};
    case DosRunEnd::kFailed: break;
  }
  return {ProgramOutcome::kStartFailed, 0, kDosErrorGeneralFailure};
}

}  // namespace

// Tells the outcome twice: to the change observer as a ProgramResult, and to the caller as a code
// with the console text and, for two of the ends, a notice.
ProgramCallResult ProgramStarter::RunInDos(const DosRun& run, const std::string& program, const std::string& parameters) {
  DosRunOutcome outcome = dosRunner_->Run(machine_, run);
  // The install record lists the programs the emulator ran too.
  if (DosChangeObserver* observer = machine_.Files().ChangeObserver()) {
    // Called whatever the end was; a run that did not start is passed on with its DOS error.
    observer->ProgramRan(program, parameters, AsProgramResult(outcome));
  }
  ProgramCallResult result;
  // Only the console text is moved out; end, exitCode and detail are still read by the switch
  // below.
  result.console = std::move(outcome.console);
  switch (outcome.end) {
    case DosRunEnd::kExited: result.code = static_cast<std::uint16_t>(outcome.exitCode & 0xFF); break;
    case DosRunEnd::kTimeLimit: result.code = program_result::kEndedAtTimeLimit; break;
    case DosRunEnd::kNoEmulator:
      // The code is 0x30B, which a refused host program gives as well, so the notice is what tells
      // the user that DOSBox is missing.
      result.code = program_result::kStartRefused + kDosErrorBadFormat;
      result.notice = "quillmar: DOSBox runs DOS programs and is not installed (package dosbox)";
      break;
    case DosRunEnd::kFailed: result.code = program_result::kStartRefused + kDosErrorGeneralFailure; break;
    case DosRunEnd::kUnsafeDrive:
      result.code = program_result::kStartRefused + kDosErrorAccessDenied;
      result.notice =
          "quillmar: drive " + outcome.detail + " holds a link leading outside it; DOS programs are not run";
      break;
  }
  return result;
}

}  // namespace qm
