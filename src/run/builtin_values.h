// Built-in values that the assignment statements set and whose lasting
// owners (the drive and directory choice, the file queue) come later. The
// other built-in values live with their owners already: the boot drive and
// the Windows directory in the machine survey's profile, the source location
// in the script sources, the command-line slots in the command line, the
// exit code in the reporter's run state.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct BuiltInValues {
  std::string installationDirectory;        // [InstallationDirectory], at most 79 characters
  char installationDrive = 0;               // its first letter upper-cased; 0 when it has none
  std::int32_t additionalSpaceRequired = 0; // [AdditionalSpaceRequired], bytes
  // The required-space total of the queued files; the file queue keeps it
  // once it exists. [AdditionalSpaceRequired] moves it while it is not zero.
  std::int64_t requiredSpace = 0;
};

}  // namespace qm
