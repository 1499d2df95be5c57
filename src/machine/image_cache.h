// The private folder under $TMPDIR (or /tmp) in which disk images show their
// files. It is made on first use with mode 0700 and removed when the process
// ends: at exit, and on SIGTERM, SIGHUP, SIGINT and SIGQUIT (the terminal guard calls
// RemoveImageCacheFromSignal too when its own handler runs). Removal works on
// the folder's own descriptors and never follows a symbolic link. Its name
// carries the process number (stale_work_folders.h): the cache a run killed
// with SIGKILL left is removed by the next run that mounts an image.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qm {

// A new empty folder inside the private cache folder, or nullopt with `error` set.
std::optional<std::filesystem::path> NewImageCacheFolder(std::string& error);

// The private cache folder, if it has been made.
std::optional<std::filesystem::path> ImageCacheRoot();

// Removes the whole cache now (at exit and after the signals above it is
// called for you). Async-signal-safe.
void RemoveImageCacheFromSignal();

}  // namespace qm
