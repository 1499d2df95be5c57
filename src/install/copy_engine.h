// The copy engine: installs the queued members into their targets, asking
// before replacing where the flags say so, keeping backups, proving disks,
// checking CRCs, dating the files and logging them; or, measuring, copies
// nothing and works out the space the queue needs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "install/install_context.h"
#include "install/install_state.h"

namespace qm {

namespace copy_error {
inline constexpr int kBadRecordKind = 82;
}  // namespace copy_error

namespace copy_message {
inline constexpr int kStopInstalling = 40;       // ".c Do you wish to stop installing?"
inline constexpr int kToTooLong = 52;
inline constexpr int kContinueInstalling = 113;  // "Continue installing?"
inline constexpr int kCouldNotExtract = 114;     // "Couldn't fully extract file %1. Continue?"
inline constexpr int kCrcError = 115;            // "Crc error in extraction of %1.  Continue?"
inline constexpr int kAlreadyPresent = 116;      // ".cFile %1 is already present."
inline constexpr int kShallReplace = 111;        // ".cShall we replace it with a newer version?"
inline constexpr int kErrorAsFollows = 128;
inline constexpr int kUnknownPacking = 147;      // "unrecognized packing type"
inline constexpr int kDiskFull = 156;            // "Error on drive %1.  Disk is full."
inline constexpr int kNotOpen = 164;             // "File %1 not open"
inline constexpr int kRenaming = 172;            // "renaming a file"
inline constexpr int kCreatingBinary = 181;      // "creating a binary file"
}  // namespace copy_message

inline constexpr std::size_t kToDirectoryTextLimit = 66;

struct MeasuredSpace {
  std::int64_t requiredSpace = 0;  // REQUIREDSPACEFORINSTALL
  std::int64_t deltaSize = 0;      // DELTAINSTALLSIZE
};

struct CopyHooks {
  // The installation drive and directory questions, with the space the
  // queue needs; false when they were left without a choice.
  std::function<bool(std::int64_t requiredSpace, bool measuring)> askInstallationTarget;
  // The queue size changed (QUESIZE follows it).
  std::function<void(std::int64_t queueSize)> queueSizeChanged;
  // A member is about to be copied: its target, its number among the
  // members of this run and their count, and the share of the run's bytes
  // done so far (0 to 100), for a progress line outside the DOS screen; an
  // empty target once the run is over.
  std::function<void(std::string_view target, int number, int count, int percent)> memberStarting;
};

class CopyEngine {
 public:
  CopyEngine(InstallContext& context, InstallState& state, CopyHooks hooks)
      : context_(context), state_(state), hooks_(std::move(hooks)) {}

  // GetQuedFiles: installs the queue with the copy options; nothing when the
  // queue is empty. False after a report the reporter returned from.
  bool Install(std::uint8_t options);
  // The measuring run behind REQUIREDSPACEFORINSTALL and DELTAINSTALLSIZE.
  std::optional<MeasuredSpace> Measure();

 private:
  struct Run;
  bool RunQueue(Run& run);
  std::optional<std::string> TargetDirectory(Run& run, std::uint16_t destination);
  // Whether a destination lies below (or on the drive of) the installation directory.
  bool NeedsInstallationDirectory(Run& run, std::uint16_t destination);
  // Whether the member may replace the existing target (or there is none).
  // existed tells whether there was a target.
  bool DecideReplacement(Run& run, std::size_t r, const std::string& target, bool& existed);
  bool AskReplace(Run& run, const std::string& target);
  bool CopyMember(Run& run, std::size_t r, const std::string& target, bool targetExists);
  bool CheckInterruption(Run& run);
  void MemberError(Run& run, const std::string& text);
  void LowerQueue(Run& run, std::size_t r);

  InstallContext& context_;
  InstallState& state_;
  CopyHooks hooks_;
};

}  // namespace qm
