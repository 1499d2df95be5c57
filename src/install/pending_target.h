// The temporary file a copy writes before it takes its target's place:
// deleted unless it was moved onto the target, also when the run ends
// while it is written, and on SIGTERM or SIGHUP. Its name "XXXXXXXX.QM$"
// tells it apart: one a killed run left behind is removed by the next copy
// into the same directory.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "machine/dos_files.h"
#include "machine/scoped_handle.h"
#include "machine/signal_cleanup.h"

namespace qm {

inline constexpr std::string_view kPendingExtension = "QM$";

// Removes the temporaries an ended run left in directory, then makes a new one.
DosResult<UniqueFile> CreatePendingFile(DosFileSystem& files, std::string_view directory);

class PendingTarget {
 public:
  PendingTarget(DosFileSystem& files, UniqueFile file) : files_(files), handle_(files, file.handle), path_(std::move(file.path)) {
    if (DosResult<std::filesystem::path> host = files_.HostPath(path_)) onSignal_ = SignalCleanupPath(*host, CleanupKind::kFile);
  }
  ~PendingTarget() {
    handle_.Close();
    if (!path_.empty()) files_.Delete(path_);
  }
  PendingTarget(const PendingTarget&) = delete;
  PendingTarget& operator=(const PendingTarget&) = delete;

  DosHandle Handle() const { return handle_.Get(); }
  bool CloseFile() { return handle_.Close(); }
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

}  // namespace qm
