// The DOS runner of real runs: DOSBox, started with a generated configuration
// in a private work folder. The installer's drives are mounted at their
// letters on their host folders (floppy and CD-ROM drives as such, labels
// kept), and nothing else of the host; the machine's DOS environment and its
// current drive and directory are set before the command line runs. With a
// visible window (an interactive run with a display) the user works in it;
// otherwise DOSBox runs without window and sound, the console output is
// captured, and a program still running at the time limit is ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exec/dos_runner.h"
#include "exec/dosbox_files.h"
#include "machine/child_process.h"
#include "machine/host_work_folder.h"

namespace qm {

class DosboxRunner final : public DosRunner {
 public:
  DosRunOutcome Run(Machine& machine, const DosRun& run) override;
};

// Everything up to the start of the DOSBox process: its files written into
// the work folder and the start described.
struct PreparedDosbox {
  HostWorkFolder folder;
  ChildStart start;
};
struct DosboxPreparation {
  std::optional<PreparedDosbox> prepared;
  DosRunEnd failure = DosRunEnd::kFailed;  // why nothing was prepared
  std::string detail;                      // kUnsafeDrive: the drive
};
DosboxPreparation PrepareDosbox(Machine& machine, const DosRun& run);

// The drives of the machine as DOSBox mounts them, A: to Y: in letter order
// (aliases such as a phantom B: and empty drives left out). Every medium is a
// host folder and is mounted as one; a medium that is a disk image is the
// place to mount with DOSBox's image mounting instead.
std::vector<DosboxMount> MountsOf(const DosFileSystem& files);

// The environment strings DOSBox's shell gets: the machine's, COMSPEC
// pointing at DOSBox's own command processor unless its file is on a drive.
std::vector<std::string> EnvironmentForDosbox(Machine& machine);

}  // namespace qm
