/*
 * Tries the DOS call, then COMSPEC, then a fixed letter, and stops at the first that gives a
 * drive.
 */
#include "values/boot_drive_probe.h"

#include <cctype>

namespace qm {

void ProbeBootDrive(SurveyPort& port, MachineProfile& profile) {
  if (profile.dosMajor >= 4 && profile.dosMajor <= 9) {
    Registers in;
    in.ax = 0x3305;
    const Registers out = port.Interrupt(0x21, in);
    // DOS counts drives from 1, so 3 gives 67, "C"; a number outside 1 to 26 falls through to
    // COMSPEC.
    const int letter = out.Dl() + 64;
    if (letter >= 'A' && letter <= 'Z') {
      profile.bootDrive = static_cast<char>(letter);
      return;
    }
  }
  std::optional<std::string> comspec = port.EnvironmentString("COMSPEC");
  if (comspec && !comspec->empty() && std::isalpha(static_cast<unsigned char>((*comspec)[0]))) {
    profile.bootDrive = static_cast<char>(std::toupper(static_cast<unsigned char>((*comspec)[0])));
    return;
  }
  profile.bootDrive = kFallbackBootDrive;
}

}  // namespace qm
