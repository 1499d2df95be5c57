// The temporary file a copy writes before it takes its target's place:
// deleted unless it was moved onto the target, also when the run ends
// while it is written.
#pragma once

#include <string>
#include <utility>

#include "machine/dos_files.h"
#include "machine/scoped_handle.h"

namespace qm {

class PendingTarget {
 public:
  PendingTarget(DosFileSystem& files, UniqueFile file) : files_(files), handle_(files, file.handle), path_(std::move(file.path)) {}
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
    path_.clear();
    return true;
  }

 private:
  DosFileSystem& files_;
  ScopedHandle handle_;
  std::string path_;
};

}  // namespace qm
