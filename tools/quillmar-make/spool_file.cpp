/*
 * Collects bytes in memory and moves them to a nameless temporary file once they outgrow a limit.
 * The move goes one way: the append that would pass the limit creates the file, copies the buffer
 * into it and adds the new bytes, and later appends go straight to the file. Reading back gives
 * the bytes in the order they were appended.
 */
#include "spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"

namespace qm::tool {

namespace {

std::string SpoolFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

constexpr std::size_t kCopyBlock = 256 * 1024;

}  // namespace

SpoolFile::SpoolFile() {
  const std::string folder = SpoolFolder();
  fd_ = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // File systems without unnamed files: a named one, unlinked at once.
    std::string name = folder + "/quillmar-make-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0) throw ToolError(folder + ": cannot create a temporary file: " + std::strerror(errno));
}

SpoolFile::~SpoolFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SpoolFile::Append(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pwrite and pread take their own offsets and leave the descriptor's position alone, so
    // reading cannot shift where the next append lands.
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      throw ToolError(SpoolFolder() + ": cannot write a temporary file: " + std::strerror(n < 0 ? errno : ENOSPC));
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
}

void SpoolFile::CopyOut(std::uint64_t offset, std::uint64_t count, const ByteSink& sink) const {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyBlock)));
  while (count > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, block.size()));
    ssize_t n = ::pread(fd_, block.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before `count` bytes were read; pread sets no errno then, so an
    // I/O error is reported.
    if (n <= 0) throw ToolError(SpoolFolder() + ": cannot read a temporary file: " + std::strerror(n < 0 ? errno : EIO));
    sink(std::span<const std::uint8_t>(block.data(), static_cast<std::size_t>(n)));
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::uint64_t>(n);
  }
}

void SpilledBytes::Append(std::span<const std::uint8_t> bytes) {
  size_ += bytes.size();
  if (file_) {
    file_->Append(bytes);
    return;
  }
  // A total of exactly 1 MiB stays in memory; one byte more moves everything.
  if (memory_.size() + bytes.size() <= kMemoryLimit) {
    memory_.insert(memory_.end(), bytes.begin(), bytes.end());
    return;
  }
  file_ = std::make_unique<SpoolFile>();
  file_->Append(memory_);
  file_->Append(bytes);
  // The swap gives the memory back, whereas clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(memory_);
}

void SpilledBytes::CopyOut(const ByteSink& sink) const {
  if (file_) {
    file_->CopyOut(0, file_->Size(), sink);
  } else if (!memory_.empty()) {
    sink(memory_);
  }
}

}  // namespace qm::tool
