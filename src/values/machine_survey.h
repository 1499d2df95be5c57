// SurveyMachine: the start-up survey of processor, coprocessor, video
// adapter, keyboard, drives and the Windows directory, with the -DG1 step
// lines and the -Q drive-map diagnostics printed through an output function.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "values/drive_map.h"
#include "values/survey_port.h"
#include "values/survey_profile.h"

namespace qm {

// Receives what the survey prints on the console.
using SurveyOutput = std::function<void(std::string_view text)>;

struct SurveySettings {
  bool startupTrace = false;  // -DG1: the step lines
  bool diagnostics = false;   // -Q: the drive-map trace lines
};

struct SurveyResults {
  MachineProfile profile;
  DriveMap drives;
};

// The step lines, each printed before its step with -DG1.
namespace survey_trace {
inline constexpr std::string_view kCpu = "Determining CPU type\n";
inline constexpr std::string_view kVideo = "Determining video adapter type\n";
inline constexpr std::string_view kKeyboard = "Determining keyboard type\n";
inline constexpr std::string_view kDrives = "Building map of system's disk drives\n";
inline constexpr std::string_view kWindows = "Attempting to locate Microsoft Windows\n";
inline constexpr std::string_view kCdRom = "Checking for CD-ROM drives\n";
}  // namespace survey_trace

// Bounded read count of the Hercules retrace probe.
inline constexpr int kRetraceReads = 32766;

// INT 21h 30h into the profile: the minor version cut to tens, the old-DOS flag.
void ReadDosVersion(SurveyPort& port, MachineProfile& profile);

// The single steps, each usable alone.
bool DetectCoprocessor(SurveyPort& port);
ProcessorClass DetectProcessor(SurveyPort& port);
std::optional<VideoAdapter> DetectVideoAdapter(SurveyPort& port);
bool DetectEnhancedKeyboard(SurveyPort& port);
// The drive map with its fill-in rules, the 440Eh remap and the D-Net check;
// sets the floppy count, the drive counts and the D-Net flag of the profile,
// whose DOS version must be read already.
DriveMap BuildDriveMap(SurveyPort& port, MachineProfile& profile, const SurveySettings& settings,
                       const SurveyOutput& output);
// The directory of the WIN.INI the PATH leads to, with its backslash; empty
// when there is none.
std::string LocateWindowsDirectory(SurveyPort& port);

// The whole start-up survey in its order (the DOS version included).
SurveyResults SurveyMachine(SurveyPort& port, const SurveySettings& settings, const SurveyOutput& output);

}  // namespace qm
