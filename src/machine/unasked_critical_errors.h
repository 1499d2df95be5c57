// While one lives, the file services ask no critical-error question: a
// failing disk fails the call at once. For clean-up in destructors, which
// may run while the run is ending and must neither ask the user again nor
// end the run a second time from inside the unwinding.
#pragma once

#include <utility>

#include "machine/dos_files.h"

namespace qm {

class UnaskedCriticalErrors {
 public:
  explicit UnaskedCriticalErrors(DosFileSystem& files) : files_(files), saved_(files.SetCriticalErrorHook(nullptr)) {}
  ~UnaskedCriticalErrors() { files_.SetCriticalErrorHook(std::move(saved_)); }
  UnaskedCriticalErrors(const UnaskedCriticalErrors&) = delete;
  UnaskedCriticalErrors& operator=(const UnaskedCriticalErrors&) = delete;

 private:
  DosFileSystem& files_;
  CriticalErrorHook saved_;
};

}  // namespace qm
