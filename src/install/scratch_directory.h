// The installer's scratch directory "_:\ISFYZQVO.TWJ": chosen and made once
// per run on a drive with room and write rights, holding the library's swap
// file; removed, with what it holds, at the end of the run (and, when
// empty once the swap file is gone, on SIGTERM and SIGHUP).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "install/install_context.h"
#include "machine/signal_cleanup.h"

namespace qm {

inline constexpr std::string_view kScratchDirectoryName = "ISFYZQVO.TWJ";
inline constexpr int kNoScratchDriveMessage = 27;

// Whether a file can be made, written, read back and deleted in directory
// (made for the probe when missing, and removed again afterwards).
bool ProbeWriteRights(DosFileSystem& files, std::string_view directory);

class ScratchDirectory {
 public:
  // The directory, made on the first drive that qualifies: a local fixed
  // drive from C: with the room (the search ends there), else a network
  // fixed drive with the room that passes the probe, else a large removable
  // drive that passes it. None: message 27 and the run ends.
  std::optional<std::string> Provide(InstallContext& context, std::uint64_t bytes);
  const std::optional<std::string>& Path() const { return path_; }
  // Deletes the files in the directory and the directory itself, quietly.
  void Remove(DosFileSystem& files);

 private:
  std::optional<std::string> path_;
  SignalCleanupPath onSignal_;
};

}  // namespace qm
