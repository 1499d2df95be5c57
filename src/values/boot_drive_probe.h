// ProbeBootDrive: which drive the machine started from, asked once when the
// interpreter starts. DOS 4 to 9 answer INT 21h 3305h; otherwise the drive
// of the command processor (COMSPEC) stands in for it.
#pragma once

#include "values/survey_port.h"
#include "values/survey_profile.h"

namespace qm {

// The letter used when neither DOS nor COMSPEC names one.
inline constexpr char kFallbackBootDrive = 'C';

// Sets profile.bootDrive (the DOS version must be in the profile).
void ProbeBootDrive(SurveyPort& port, MachineProfile& profile);

}  // namespace qm
