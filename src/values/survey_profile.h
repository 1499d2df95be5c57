// MachineProfile: what the start-up survey found out about the machine, read
// by the system values, the logical tests, the drive selection and the
// boot-file editing. Filled once; later only the boot drive (probed when the
// interpreter starts, confirmed by the boot-file question) and the ANSI flag
// (set when the windows start) change.
#pragma once

#include <optional>
#include <string>

#include "machine/machine_facts.h"

namespace qm {

struct MachineProfile {
  int dosMajor = 0;
  int dosMinor = 0;        // cut to tens: 6.22 reads as 6.20
  bool oldDos = false;     // below 3.10
  ProcessorClass processor = ProcessorClass::k8086;
  bool coprocessor = false;
  std::optional<VideoAdapter> video;  // at most one adapter; none when no probe answered
  bool enhancedKeyboard = false;      // bit 4 of 0040:0096
  bool ansi = false;                  // set by the ANSI probe of the window start-up
  int floppyCount = 0;                // from the equipment word
  char bootDrive = 0;                 // 0 until ProbeBootDrive ran
  bool bootDriveInDoubt = true;       // cleared once the boot-drive question has run
  std::string windowsDirectory;       // "C:\WINDOWS\" or empty
  int presentDriveCount = 0;
  int remoteDriveCount = 0;
  bool dnet = false;                  // the D-Net driver's signature was found

  // DOS below major version 10 (OS/2's DOS compatibility reports 10 and above).
  bool BelowOs2() const { return dosMajor < 10; }
};

}  // namespace qm
