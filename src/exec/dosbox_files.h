// The files DOSBox is started with, as text: its configuration, whose
// autoexec mounts the installer's drives at their letters, runs the run batch
// file and exits; and the run batch file, which sets the DOS environment, the
// current drive and directory, runs one command line and writes the exit code
// back through an IF ERRORLEVEL ladder. Without a window the batch file runs
// in a second command processor whose output goes into the console file (a
// CALLed batch file's output cannot be redirected); with one it is CALLed.
// DOSBox's second command processor ends with the first batch file that
// another CALLs, so a script's batch file is not CALLed: its lines become
// the run batch file's own, the ladder after them. Nothing here touches the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host_drive.h"

namespace qm {

inline constexpr std::string_view kDosboxConfigName = "DOSBOX.CON";
inline constexpr std::string_view kRunBatchName = "QMRUN.BAT";
inline constexpr std::string_view kExitCodeName = "EXITCODE.TXT";
inline constexpr std::string_view kConsoleOutputName = "CONSOLE.TXT";
inline constexpr std::string_view kEmulatorLogName = "DOSBOX.LOG";
// DOSBox's own command processor, on its built-in drive Z:.
inline constexpr std::string_view kBuiltInCommandProcessor = "Z:\\COMMAND.COM";

// One installer drive as DOSBox mounts it.
struct DosboxMount {
  char letter = 'C';
  std::string hostFolder;  // the medium's host folder
  DriveKind kind = DriveKind::kFixed;
  std::optional<std::string> label;
  // A disk image DOSBox mounts itself (IMGMOUNT) instead of the folder: a CD
  // image as it is (DOSBox only reads it), a floppy image as a copy in the
  // work folder, so that the user's image is never written.
  std::string image;
  bool isoImage = false;
};

struct DosboxSession {
  std::vector<DosboxMount> mounts;
  char workLetter = 'Y';       // the drive of the run batch file and the files it writes
  std::string workHostFolder;
  bool visible = false;        // a window the user works in; else no window, no sound
  bool captureOutput = false;  // standard output into the console file
  std::string parameters;      // the run batch file's %1 to %9 (a script's batch file)
};

struct DosboxBatch {
  std::vector<std::string> environment;  // "NAME=value", in block order
  char drive = 'C';                      // the current drive and directory ("" at the root)
  std::string directory;
  std::string commandLine;               // one DOS command line
  std::optional<std::string> batchBody;  // or: the lines of a batch file, run in its place
  char workLetter = 'Y';
};

// The drives DOSBox can take: letters A to Y whose host folder a mount line
// can name (no double quote, no control character); the others are left out.
bool CanMount(const DosboxMount& mount);
// A letter for the work drive: the highest of Y down to D that no mount
// takes; nothing when all are taken.
std::optional<char> FreeWorkLetter(const std::vector<DosboxMount>& mounts);

std::string DosboxConfigText(const DosboxSession& session);
std::string RunBatchText(const DosboxBatch& batch);

// A command line as one line of a batch file says it: control characters
// become blanks and "%" is doubled, so that the batch file runs the text as
// the command processor would have been given it.
std::string BatchLineText(std::string_view text);

// The exit code the ladder wrote: a number 0 to 255 and nothing else.
std::optional<int> ExitCodeFromText(std::string_view text);

}  // namespace qm
