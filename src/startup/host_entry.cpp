#include "startup/host_entry.h"

#include <cstdio>
#include <exception>

#include "base/run_end.h"
#include "machine/host_machine.h"
#include "machine/install_record.h"
#include "machine/product_path_word.h"
#include "machine/uninstall.h"
#include "startup/host_options.h"

namespace qm {
namespace {

constexpr int kHostFailure = 255;

int Fail(std::string_view programName, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(programName.size()), programName.data(), message.c_str());
  return kHostFailure;
}

// "quillmar ~/disks/disk1 ..." or "quillmar ./SETUP.EXE": the first word,
// when it is a host path to the product, becomes drive A: (and names the
// installer executable in it), unless --drive A says otherwise.
void TakeProductPathWord(HostOptions& options) {
  std::vector<std::string>& words = options.installerWords;
  if (words.empty()) return;
  for (const HostDriveRequest& drive : options.machine.drives) {
    if (drive.letter == 'A') return;
  }
  std::optional<ProductPathWord> product = ReadProductPathWord(words.front());
  if (!product) return;
  HostDriveRequest driveA;
  driveA.letter = 'A';
  driveA.directory = product->folder;
  options.machine.drives.insert(options.machine.drives.begin(), driveA);
  words.erase(words.begin());
  if (product->fileName) words.insert(words.begin(), "-DPA:\\" + *product->fileName);
}

}  // namespace

int RunHostProgram(int argc, char** argv, std::string_view programName, const HostBody& body) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  HostOptionsResult parsed = ParseHostOptions(arguments);
  if (!parsed.ok) return Fail(programName, parsed.error);
  TakeProductPathWord(parsed.options);
  if (parsed.options.help) {
    std::fputs(HostUsage(programName).c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("%s\n", HostVersion(programName).c_str());
    return 0;
  }
  if (parsed.options.uninstall) {
    return Uninstall(*parsed.options.uninstall, parsed.options.dryRun,
                     [](const std::string& line) { std::printf("%s\n", line.c_str()); });
  }
  MachineResult made = StandUpHostMachine(parsed.options.machine, ProcessHostPlaces());
  if (!made.machine) return Fail(programName, made.error);
  Machine& machine = *made.machine;
  // The install record watches the file services from here to the end of the
  // run, whichever way it ends.
  std::unique_ptr<InstallRecorder> recorder;
  if (const auto& recordPath = machine.InstallRecordPath()) {
    std::string error;
    recorder = InstallRecorder::Start(machine.Files(), *recordPath, error);
    if (!recorder) {
      machine.Finish(kHostFailure);
      return Fail(programName, "--record: " + error);
    }
  }
  auto writeRecord = [&](int code) {
    std::string error;
    if (recorder && !recorder->WriteFinal(code, error)) machine.HostNotice(error);
  };

  int exitCode = kHostFailure;
  try {
    exitCode = body(machine, parsed.options.installerWords);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  } catch (const std::exception& error) {
    // Not a way to end a run: a fault. The terminal still comes back first.
    writeRecord(kHostFailure);
    machine.Finish(kHostFailure);
    return Fail(programName, std::string("internal error: ") + error.what());
  }
  exitCode &= 0xFF;  // a process exit code is one byte, as under DOS
  writeRecord(exitCode);
  machine.Finish(exitCode);
  return exitCode;
}

}  // namespace qm
