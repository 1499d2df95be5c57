/*
 * Gives the packer a file's bytes as one span, backed either by a vector filled at once or by a
 * read-only private mapping. A null mapping pointer marks the first way, and both the destructor
 * and the page release test it before they touch the mapping.
 */
#include "member_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commands.h"
#include "library_host_files.h"

namespace qm::tool {

MemberInput::MemberInput(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size <= kWholeReadLimit) {
    whole_ = ReadHostFile(path);  // reports what is wrong with the file
    bytes_ = whole_;
    return;
  }
  HostFileSource file(path);
  std::size_t length = static_cast<std::size_t>(file.Size());
  // The descriptor may close once mapped; the mapping keeps the file.
  mapped_ = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
  if (mapped_ == MAP_FAILED) {
    mapped_ = nullptr;
    throw ToolError(path.string() + ": cannot read: " + std::strerror(errno));
  }
  ::madvise(mapped_, length, MADV_SEQUENTIAL);
  bytes_ = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped_), length);
}

MemberInput::~MemberInput() {
  if (mapped_ != nullptr) ::munmap(mapped_, bytes_.size());
}

void MemberInput::Release(std::size_t before) const {
  if (mapped_ == nullptr) return;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down to whole pages, so the page that holds `before` stays: with 4096-byte pages,
  // 10000 gives 8192.
  const std::size_t length = std::min(before, bytes_.size()) / page * page;
  if (length > 0) ::madvise(mapped_, length, MADV_DONTNEED);
}

}  // namespace qm::tool
