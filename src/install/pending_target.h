// The temporary file a copy writes before it takes its target's place:
// deleted unless it was moved onto the target, also when the run ends
// while it is written, and on SIGTERM or SIGHUP. Its name "XXXXXXXX.QM$"
// tells it apart, as "XXXXXXXX.QMO" tells the old file that stands aside
// while the new one takes its place. What a killed run left behind is
// removed by the next copy into the same directory: a temporary, or an old
// file whose new one is in place. A pair of both is a replacement that
// did not finish (its target is missing): both are kept, as the old file
// may be the only copy of the target.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "machine/dos_files.h"
#include "machine/unasked_critical_errors.h"
#include "machine/scoped_handle.h"
#include "machine/signal_cleanup.h"

namespace qm {

inline constexpr std::string_view kPendingExtension = "QM$";
inline constexpr std::string_view kAsideExtension = "QMO";

// Removes what an ended run left in directory (see above), then makes a new temporary.
DosResult<UniqueFile> CreatePendingFile(DosFileSystem& files, std::string_view directory);

class PendingTarget {
 public:
  PendingTarget(DosFileSystem& files, UniqueFile file) : files_(files), handle_(files, file.handle), path_(std::move(file.path)) {
    if (DosResult<std::filesystem::path> host = files_.HostPath(path_)) onSignal_ = SignalCleanupPath(*host, CleanupKind::kFile);
  }
  ~PendingTarget() {
    handle_.Close();
    if (path_.empty()) return;
    UnaskedCriticalErrors quiet(files_);
    files_.Delete(path_);
  }
  PendingTarget(const PendingTarget&) = delete;
  PendingTarget& operator=(const PendingTarget&) = delete;

  DosHandle Handle() const { return handle_.Get(); }
  const std::string& Path() const { return path_; }
  bool CloseFile() { return handle_.Close(); }
  // From now on neither the end of the run nor a signal deletes the file.
  void Keep() {
    onSignal_.Forget();
    path_.clear();
  }
  // A signal leaves the file where it is (the run's end still deletes it).
  void KeepOnSignal() { onSignal_.Forget(); }
  // Moves the finished file onto target; false leaves it to be deleted.
  bool MoveTo(const std::string& target) {
    if (files_.Rename(path_, target) != DosError::kNone) return false;
    onSignal_.Forget();
    path_.clear();
    return true;
  }

 private:
  DosFileSystem& files_;
  ScopedHandle handle_;
  std::string path_;
  SignalCleanupPath onSignal_;
};

// Puts the finished temporary in the place of an existing target. The old
// file steps aside (the temporary's name with the extension "QMO") until the
// new one is there, then goes; it is put back when the move fails, also when
// the run ends inside one of these calls, so that the target is always the
// old file or the new one. False leaves the old file in its place.
bool ReplaceWithPending(DosFileSystem& files, PendingTarget& pending, const std::string& target);

}  // namespace qm
