// A DOS handle closed on every path that leaves its scope.
#pragma once

#include "machine/dos_files.h"

namespace qm {

class ScopedHandle {
 public:
  ScopedHandle() = default;
  ScopedHandle(DosFileSystem& files, DosHandle handle) : files_(&files), handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ScopedHandle(ScopedHandle&& other) noexcept : files_(other.files_), handle_(other.handle_) { other.files_ = nullptr; }
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      files_ = other.files_;
      handle_ = other.handle_;
      other.files_ = nullptr;
    }
    return *this;
  }

  bool IsOpen() const { return files_ != nullptr; }
  DosHandle Get() const { return handle_; }
  // Closes now; false when DOS reported an error (the last buffers may be lost).
  bool Close() {
    if (files_ == nullptr) return true;
    DosFileSystem* files = files_;
    files_ = nullptr;
    return files->Close(handle_) == DosError::kNone;
  }

 private:
  DosFileSystem* files_ = nullptr;
  DosHandle handle_ = 0;
};

}  // namespace qm
