// A member's source file as the packer reads it: small files whole in
// memory; large ones mapped, their pages given back as the packer moves
// past them, so memory stays bounded whatever the file's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace qm::tool {

class MemberInput {
 public:
  static constexpr std::uint64_t kWholeReadLimit = 8u << 20;

  // Throws ToolError naming the path.
  explicit MemberInput(const std::filesystem::path& path);
  ~MemberInput();
  MemberInput(const MemberInput&) = delete;
  MemberInput& operator=(const MemberInput&) = delete;

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  bool Mapped() const { return mapped_ != nullptr; }
  // The bytes before this offset are not needed for now (they may be read
  // again, from the file).
  void Release(std::size_t before) const;

 private:
  std::vector<std::uint8_t> whole_;
  void* mapped_ = nullptr;
  std::span<const std::uint8_t> bytes_;
};

}  // namespace qm::tool
