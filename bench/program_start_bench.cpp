// The time from a Run to the program's first instruction: Quillmar's own
// part (finding the program, telling its kind, writing DOSBox's
// configuration and batch file into a fresh work folder, up to the point
// where the DOSBox process would be started) and, for comparison, a whole
// run of a five-byte program in DOSBox, where DOSBox's start-up is most of
// the time. Quillmar's part is to stay under 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "exec/dosbox_runner.h"
#include "exec/program_start.h"
#include "machine/test_machine.h"

namespace qm {
namespace {

// Prepares everything DOSBox needs and stops short of starting it.
class PreparingRunner final : public DosRunner {
 public:
  DosRunOutcome Run(Machine& machine, const DosRun& run) override {
    DosboxPreparation preparation = PrepareDosbox(machine, run);
    benchmark::DoNotOptimize(preparation.prepared);
    return DosRunOutcome{preparation.prepared ? DosRunEnd::kExited : preparation.failure, 0, {}};
  }
};

std::unique_ptr<TestMachine> Machine() {
  TestMachineOptions options;
  options.drives = {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}, TestDriveSpec{'D', DriveKind::kCdRom}};
  options.config.environment.Set("PATH", "C:\\DOS;C:\\WINDOWS;C:\\UTILS;C:\\TOOLS");
  auto machine = std::make_unique<TestMachine>(std::move(options));
  machine->WriteHostFile('C', "TOOLS/SETUP.COM", std::string("\xB8\x03\x4C\xCD\x21", 5));
  for (int i = 0; i < 200; ++i) machine->WriteHostFile('C', "UTILS/TOOL" + std::to_string(i) + ".EXE", "MZ");
  return machine;
}

void QuillmarsPart(benchmark::State& state) {
  auto machine = Machine();
  ProgramStarter starter(machine->Get());
  starter.SetDosRunner(std::make_unique<PreparingRunner>());
  for (auto _ : state) {
    ProgramCallResult result = starter.RunProgram(ProgramCall{"SETUP", "/Q", false, false, false});
    if (result.code != 0) state.SkipWithError("DOSBox could not be prepared (is dosbox installed?)");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(QuillmarsPart)->Unit(benchmark::kMillisecond);

void WholeRunInDosbox(benchmark::State& state) {
  auto machine = Machine();
  ProgramStarter starter(machine->Get());
  for (auto _ : state) {
    ProgramCallResult result = starter.RunProgram(ProgramCall{"SETUP", "/Q", false, false, false});
    if (result.code != 3) state.SkipWithError("the program did not end with 3 in DOSBox");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(WholeRunInDosbox)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qm

BENCHMARK_MAIN();
