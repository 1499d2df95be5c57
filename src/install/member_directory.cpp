/*
 * Load reads the records straight into memory when they fit one window; otherwise it copies them
 * to the swap file and reads the first window back. Get and Edit then go through Window, which
 * moves the window when the record asked for lies outside it. start_ and window_ tell which
 * records are in memory, and count_ bounds them all. Load begins with Release, so an object can be
 * loaded again.
 */
#include "install/member_directory.h"

#include <algorithm>
#include <array>

namespace qm {
namespace {

constexpr std::size_t kSwapCopyBlock = 4000;
constexpr int kSwapCopyFailureLimit = 30;

bool WriteAll(DosFileSystem& files, DosHandle handle, std::span<const std::uint8_t> bytes) {
  DosResult<std::size_t> wrote = files.Write(handle, bytes);
  return wrote && *wrote == bytes.size();
}

}  // namespace

DirectoryLoad MemberDirectory::Load(const ByteSource& library, std::uint64_t offset, std::size_t count,
                                    const std::function<std::optional<std::string>()>& swapDirectory) {
  Release();
  const std::size_t held = std::min(count, kDirectoryWindowRecords);
  if (count > kDirectoryWindowRecords) {
    std::optional<std::string> directory = swapDirectory ? swapDirectory() : std::nullopt;
    if (!directory) return DirectoryLoad::kSwapNotCreated;
    const std::string path = *directory + "\\" + std::string(kSwapFileName);
    // A left-over swap file may be read-only, which would stop the delete. Neither result is
    // looked at: Create decides.
    files_.SetAttributes(path, 0);
    files_.Delete(path);
    DosResult<DosHandle> created = files_.Create(path);
    if (!created) return DirectoryLoad::kSwapNotCreated;
    swap_ = *created;
    swapPath_ = path;
    if (DosResult<std::filesystem::path> host = files_.HostPath(path)) swapOnSignal_ = SignalCleanupPath(*host, CleanupKind::kFile);
    // The whole directory goes into the swap file, 4000 bytes at a time; a
    // read that fails or comes back short counts against the limit.
    const std::uint64_t total = static_cast<std::uint64_t>(count) * kMemberRecordSize;
    std::array<std::uint8_t, kSwapCopyBlock> block{};
    std::uint64_t copied = 0;
    int failures = 0;
    while (copied < total) {
      const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kSwapCopyBlock, total - copied));
      const std::size_t got = library.ReadAt(offset + copied, std::span<std::uint8_t>(block.data(), wanted));
      // A short read keeps what it got: if 1500 of 4000 bytes come, they are written and the next
      // read starts 1500 further on. Read and write failures share one count, which a good block
      // does not reset.
      if (got < wanted && ++failures >= kSwapCopyFailureLimit) return DirectoryLoad::kUnreadable;
      if (got > 0 && !WriteAll(files_, *swap_, std::span<const std::uint8_t>(block.data(), got))) {
        if (++failures >= kSwapCopyFailureLimit) return DirectoryLoad::kUnreadable;
        // Part of the block may already be in the file, so the position goes back and the same
        // block is done again.
        files_.Seek(*swap_, static_cast<std::int32_t>(copied), DosSeek::kFromStart);
        continue;
      }
      copied += got;
    }
    // ReadWindow takes its size from count_, which is still 0 after Release.
    count_ = count;
    if (!ReadWindow(0)) return DirectoryLoad::kUnreadable;
    return DirectoryLoad::kOk;
  }
  std::vector<std::uint8_t> bytes(held * kMemberRecordSize);
  if (!ReadExactly(library, offset, bytes)) return DirectoryLoad::kUnreadable;
  window_.clear();
  for (std::size_t i = 0; i < held; ++i) {
    window_.push_back(DecodeMemberRecord(
        std::span<const std::uint8_t, kMemberRecordSize>(bytes.data() + i * kMemberRecordSize, kMemberRecordSize)));
  }
  count_ = count;
  start_ = 0;
  return DirectoryLoad::kOk;
}

bool MemberDirectory::WriteBack() {
  // Without a swap file the window holds the whole directory and never moves, so changes simply
  // stay in memory.
  if (!changed_ || !swap_) return true;
  changed_ = false;
  if (!files_.Seek(*swap_, static_cast<std::int32_t>(start_ * kMemberRecordSize), DosSeek::kFromStart)) return false;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(window_.size() * kMemberRecordSize);
  for (const MemberRecord& record : window_) {
    const auto encoded = EncodeMemberRecord(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return WriteAll(files_, *swap_, bytes);
}

bool MemberDirectory::ReadWindow(std::size_t start) {
  window_.clear();
  start_ = start;
  // The last window may be short: of 450 records, the one starting at 400 holds 50.
  const std::size_t records = std::min(kDirectoryWindowRecords, count_ - start);
  std::vector<std::uint8_t> bytes(records * kMemberRecordSize);
  if (!files_.Seek(*swap_, static_cast<std::int32_t>(start * kMemberRecordSize), DosSeek::kFromStart)) return false;
  DosResult<std::size_t> got = files_.Read(*swap_, bytes);
  if (!got || *got != bytes.size()) return false;
  for (std::size_t i = 0; i < records; ++i) {
    window_.push_back(DecodeMemberRecord(
        std::span<const std::uint8_t, kMemberRecordSize>(bytes.data() + i * kMemberRecordSize, kMemberRecordSize)));
  }
  return true;
}

MemberRecord& MemberDirectory::Window(std::size_t r) {
  if (r >= count_) {
    unreadable_ = MemberRecord{};
    unreadable_.kind = 0;
    return unreadable_;
  }
  if (r < start_ || r >= start_ + window_.size()) {
    // Must come before ReadWindow, which overwrites the start_ and window_ that the changed
    // records need.
    WriteBack();
    // Windows start at multiples of 200: record 449 gives 449 - 49 = 400. After a failed read the
    // window stays empty, so the next access tries again.
    if (!ReadWindow(r - r % kDirectoryWindowRecords)) {
      window_.clear();
      unreadable_ = MemberRecord{};
      unreadable_.kind = 0;
      return unreadable_;
    }
  }
  // The reference holds only until the window moves or is released.
  return window_[r - start_];
}

void MemberDirectory::Release() {
  window_.clear();
  count_ = 0;
  start_ = 0;
  changed_ = false;
  if (swap_) {
    files_.Close(*swap_);
    swap_.reset();
  }
  if (swapPath_) {
    files_.Delete(*swapPath_);
    swapOnSignal_.Forget();
    swapPath_.reset();
  }
}

}  // namespace qm
