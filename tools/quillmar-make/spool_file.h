// Bytes too many to keep in memory while a library is built: an unnamed
// temporary file (nothing is left behind however the tool ends), and a
// buffer that moves into one when it grows past a limit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qm::tool {

using ByteSink = std::function<void(std::span<const std::uint8_t> bytes)>;

class SpoolFile {
 public:
  SpoolFile();  // in $TMPDIR (else /tmp); throws ToolError
  ~SpoolFile();
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;

  void Append(std::span<const std::uint8_t> bytes);  // throws ToolError (a full disk)
  std::uint64_t Size() const { return size_; }
  // Hands bytes offset .. offset + count to sink in blocks of a fixed buffer.
  void CopyOut(std::uint64_t offset, std::uint64_t count, const ByteSink& sink) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class SpilledBytes {
 public:
  static constexpr std::size_t kMemoryLimit = 1u << 20;

  void Append(std::span<const std::uint8_t> bytes);
  std::uint64_t Size() const { return size_; }
  void CopyOut(const ByteSink& sink) const;

 private:
  std::vector<std::uint8_t> memory_;
  std::unique_ptr<SpoolFile> file_;
  std::uint64_t size_ = 0;
};

}  // namespace qm::tool
