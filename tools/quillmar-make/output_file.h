// Writing an output file so that a failure never leaves a partial file behind:
// the bytes go to a temporary file beside the target, which replaces the target
// only when everything was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "machine/signal_cleanup.h"

namespace qm::tool {

// Throws ToolError naming the path when the file cannot be written. The file
// gets the permission bits given (less the umask).
void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         unsigned mode = 0644);
void WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes);

// The same rule for a file written piece by piece: the bytes go to
// "target.partial", which becomes the target at Commit and is removed if
// the object goes away uncommitted (a failure on the way) or when SIGINT,
// SIGTERM, SIGHUP or SIGQUIT ends the tool first.
class StreamedOutputFile {
 public:
  explicit StreamedOutputFile(std::filesystem::path target, unsigned mode = 0644);  // throws ToolError
  ~StreamedOutputFile();
  StreamedOutputFile(const StreamedOutputFile&) = delete;
  StreamedOutputFile& operator=(const StreamedOutputFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  void Commit();
  std::uint64_t Size() const { return size_; }
  const std::filesystem::path& Target() const { return target_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  SignalCleanupPath cleanup_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

}  // namespace qm::tool
