/*
 * Writes output to a `.partial` file that a rename puts in the target's place, either in one call
 * or piece by piece. Both ways note the temporary name for signal cleanup, loop until short writes
 * are complete, and rename only after close has succeeded, because some file systems report a
 * failed write only then. Until the rename, an existing target keeps its old content.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands.h"

namespace qm::tool {

void WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, unsigned mode) {
  std::filesystem::path temp = target;
  // The same folder means the same file system, which rename needs to replace the target in one
  // step.
  temp += ".partial";
  // Noted before it exists, so that no signal finds it there unnoted.
  const SignalCleanupPath cleanup(std::filesystem::absolute(temp), CleanupKind::kFile);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
  if (fd < 0) throw ToolError(target.string() + ": cannot create: " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, since close and unlink may overwrite errno.
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throw ToolError(target.string() + ": cannot write: " + std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    throw ToolError(target.string() + ": cannot write: " + std::strerror(err));
  }
}

void WriteFileAtomically(const std::filesystem::path& target, const std::string& bytes) {
  WriteFileAtomically(target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

StreamedOutputFile::StreamedOutputFile(std::filesystem::path target, unsigned mode)
    : target_(std::move(target)), temp_(target_) {
  temp_ += ".partial";
  // Noted before it exists, so that no signal finds it there unnoted.
  cleanup_ = SignalCleanupPath(std::filesystem::absolute(temp_), CleanupKind::kFile);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
  if (fd_ < 0) throw ToolError(target_.string() + ": cannot create: " + std::strerror(errno));
}

StreamedOutputFile::~StreamedOutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void StreamedOutputFile::Write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as a full disk.
    if (n <= 0) throw ToolError(target_.string() + ": cannot write: " + std::strerror(n < 0 ? errno : ENOSPC));
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
}

void StreamedOutputFile::Commit() {
  const int fd = fd_;
  // Cleared before closing: if Commit throws, the destructor must not close this number again, as
  // it could by then belong to another file. It still unlinks the temporary file, because
  // committed_ is false.
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    throw ToolError(target_.string() + ": cannot write: " + std::strerror(errno));
  }
  committed_ = true;
  cleanup_.Forget();
}

}  // namespace qm::tool
