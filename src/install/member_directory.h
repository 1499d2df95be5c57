// The member records of the loaded library, held in a window of 200 records.
// A directory that fits is held whole; a larger one is first copied into a
// swap file ("SWAPFILE.HDR" in the scratch directory), and the window moves
// over it, writing a changed window back before it moves.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/member_record.h"
#include "machine/dos_files.h"
#include "machine/signal_cleanup.h"

namespace qm {

inline constexpr std::size_t kDirectoryWindowRecords = 200;
inline constexpr std::string_view kSwapFileName = "SWAPFILE.HDR";

enum class DirectoryLoad {
  kOk,
  kUnreadable,       // the records cannot be read, or the swap copy failed 30 times (message 171)
  kSwapNotCreated,   // the swap file cannot be created (error 104)
};

class MemberDirectory {
 public:
  explicit MemberDirectory(DosFileSystem& files) : files_(files) {}
  ~MemberDirectory() { Release(); }
  MemberDirectory(const MemberDirectory&) = delete;
  MemberDirectory& operator=(const MemberDirectory&) = delete;

  // Reads count records that begin at offset in library. When they do not
  // fit the window, swapDirectory (a directory path, ending without "\")
  // receives the swap file; it is asked for only then.
  DirectoryLoad Load(const ByteSource& library, std::uint64_t offset, std::size_t count,
                     const std::function<std::optional<std::string>()>& swapDirectory);

  std::size_t Count() const { return count_; }
  bool UsesSwapFile() const { return swapPath_.has_value(); }
  const std::optional<std::string>& SwapPath() const { return swapPath_; }

  // Record r (0-based, below Count()). Moving the window may read the swap
  // file; a record that cannot be read comes back as an empty record of
  // another kind, which the copy engine refuses.
  const MemberRecord& Get(std::size_t r) { return Window(r); }
  // Record r for a change, which is written back when the window moves.
  MemberRecord& Edit(std::size_t r) {
    MemberRecord& record = Window(r);
    changed_ = true;
    return record;
  }

  // Forgets the records, closes and deletes the swap file.
  void Release();

 private:
  MemberRecord& Window(std::size_t r);
  bool WriteBack();
  bool ReadWindow(std::size_t start);

  DosFileSystem& files_;
  std::size_t count_ = 0;
  std::size_t start_ = 0;
  std::vector<MemberRecord> window_;
  bool changed_ = false;
  std::optional<std::string> swapPath_;
  std::optional<DosHandle> swap_;
  SignalCleanupPath swapOnSignal_;  // the swap file goes on SIGTERM and SIGHUP too
  MemberRecord unreadable_;
};

}  // namespace qm
