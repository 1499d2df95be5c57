// The installation drive and directory: the drive question with its menu of
// the drives that qualify, the directory question with its checks, and the
// drive-selection option words that filter both. The copy engine asks them
// when a script installs without having chosen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/install_context.h"
#include "tui/menu_engine.h"
#include "values/survey_port.h"
#include "values/survey_profile.h"

namespace qm {

// Drive-selection option bits: byte 0 in the low half, byte 1 in the high.
namespace drive_option {
inline constexpr std::uint16_t kAllowNetwork = 0x0001;
inline constexpr std::uint16_t kAllowRam = 0x0002;
inline constexpr std::uint16_t kBernoulliAsFixed = 0x0004;
inline constexpr std::uint16_t kConfirmRam = 0x0008;
inline constexpr std::uint16_t kDisallowNetwork = 0x0010;
inline constexpr std::uint16_t kNoGray = 0x0020;
inline constexpr std::uint16_t kRequireFixed = 0x0040;
inline constexpr std::uint16_t kRequireNetwork = 0x0080;
inline constexpr std::uint16_t kRequireRam = 0x0100;
inline constexpr std::uint16_t kShowAdequateDrives = 0x0200;
inline constexpr std::uint16_t kShowDrivesWithSpace = 0x0400;
inline constexpr std::uint16_t kNoCreate = 0x0800;
inline constexpr std::uint16_t kNoRightsCheck = 0x1000;
inline constexpr std::uint16_t kAllowCdRom = 0x2000;
inline constexpr std::uint16_t kDisallowInstallFromDrive = 0x4000;
inline constexpr std::uint16_t kAllowSingleSelection = 0x8000;
}  // namespace drive_option

namespace target_error {
inline constexpr int kBadPosition = 13;
inline constexpr int kPathTooLong = 47;       // a directory path empty or over 65 characters
inline constexpr int kProposalTooLong = 48;   // a proposed directory over 79 characters
}  // namespace target_error

inline constexpr int kNoSuitableDriveMessage = 27;

// Applies an option word (the whole argument, any case) to options; false
// when it is none. NoCreate also clears NoRightsCheck.
bool ApplyDriveOption(std::uint16_t& options, std::string_view word);

// What the questions need besides the install context.
struct TargetQuestions {
  InstallContext& context;
  SurveyPort& port;
  const MachineProfile& profile;
  std::optional<char> forcedDrive;   // ON DRIVE x
  bool testMode = false;             // TestMode: the menu is announced first
  bool& networkConfirmed;            // a network drive was accepted in the drive menu
  std::uint16_t& options;            // cleared after a question that asked
  std::string defaultDirectoryName;  // the library's, for the proposal
  MenuPresentation presentation;
  MenuHooks menuHooks;
};

// The drive menu's entries for the options in force: "C:  a local fixed
// drive  (N bytes available)", ending in the grey mark FFh when the drive
// has no more than the required space; a removable drive's entry has no
// space and is never grey.
std::vector<std::string> DriveMenuEntries(TargetQuestions& questions, std::int64_t requiredSpace);

// AskInstallationDrive: the first character of [InstallationDirectory]
// becomes the chosen drive.
void AskInstallationDrive(TargetQuestions& questions, std::int64_t requiredSpace, int column, int row);
// AskInstallationDirectory: [InstallationDirectory] becomes the accepted
// directory, made unless NoCreate. proposal empty: the installer's own.
void AskInstallationDirectory(TargetQuestions& questions, std::string proposal, std::int64_t requiredSpace, int column,
                              int row);

}  // namespace qm
