// What installing keeps for the whole run: the product library with its
// queue, the copy settings of their statements, the scratch directory.
#pragma once

#include <cstdint>

#include "install/product_library.h"
#include "install/scratch_directory.h"

namespace qm {

struct CopySettings {
  bool replacementInquiry = true;  // SetReplacementInquiry
  bool logging = false;            // Logging
  // Option bits of a GetQuedFiles that found the queue empty; they stay in
  // force for the next run.
  std::uint8_t pendingOptions = 0;
};

struct InstallState {
  explicit InstallState(DosFileSystem& files) : library(files) {}
  ProductLibrary library;
  CopySettings copy;
  ScratchDirectory scratch;
  bool libraryLocated = false;  // the interpreter's start looked for the library
  std::uint16_t driveOptions = 0;  // the drive-selection option words of the question to come
  bool networkConfirmed = false;   // a network drive was accepted in the drive menu
};

}  // namespace qm
