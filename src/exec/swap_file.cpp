/*
 * Sizes the installer's image, tells whether expanded memory could take it, and can leave a hidden
 * file of that size on disk. SwapFile::Write gets the directory from SwapDirectory, creates the
 * file, fills it with zeros in 16 KB pieces and returns an object that owns it. The owner's
 * destructor deletes the file, so an incomplete file is removed the same way as a used one, and a
 * move passes that duty on.
 */
#include "exec/swap_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "machine/dos_attributes.h"
#include "machine/dos_find.h"

namespace qm {
namespace {

constexpr std::uint32_t kPieceBytes = 16 * 1024;

std::string CurrentDirectory(DosFileSystem& files) {
  const char drive = files.CurrentDrive();
  std::string directory{drive, ':', '\\'};
  // An empty directory, as for the root, or a failed call leaves just the drive's root; otherwise
  // the trailing backslash is added here.
  if (DosResult<std::string> current = files.GetCurrentDirectory(drive); current && !current->empty()) {
    directory += *current + "\\";
  }
  return directory;
}

bool IsDirectory(DosFileSystem& files, const std::string& path) {
  DosResult<std::uint8_t> attributes = files.GetAttributes(path);
  return attributes && (*attributes & kDosAttrDirectory) != 0;
}

bool Exists(DosFileSystem& files, const std::string& path) {
  FindData found;
  return files.FindFirst(path, kDosAttrHidden | kDosAttrSystem | kDosAttrReadOnly, found) == DosError::kNone;
}

// DOS before 3.0 has no unique-file call: the name "$$AAAAAA.AAA" steps on
// from its last character, a "Z" moving the step one character to the left.
std::optional<std::string> UniqueOldStyleName(DosFileSystem& files, const std::string& directory) {
  std::string name = "$$AAAAAA.AAA";
  std::size_t at = name.size() - 1;
  while (Exists(files, directory + name)) {
    // The "Z" stays and the character to its left steps instead: after "$$AAAAAA.AAZ" comes
    // "$$AAAAAA.ABZ".
    if (name[at] == 'Z') {
      // Index 2 is the first letter after "$$". Once it is "Z" all 226 names have been tried: the
      // first one and 25 steps at each of 9 positions.
      if (at == 2) return std::nullopt;
      --at;
      if (name[at] == '.') --at;
    }
    ++name[at];
  }
  return directory + name;
}

}  // namespace

std::uint32_t SwapImageBytes(const MachineFacts& facts) {
  // Signed 64-bit values keep the difference from wrapping when more is reported free than exists;
  // the minimum of 16 KB then applies. With 640 KB and 32768 free paragraphs (512 KB) the image is
  // 131072 bytes.
  const std::int64_t conventional = static_cast<std::int64_t>(facts.memory.conventionalKb) * 1024;
  const std::int64_t free = static_cast<std::int64_t>(facts.memory.largestFreeParagraphs) * 16;
  return static_cast<std::uint32_t>(std::max<std::int64_t>(conventional - free, kPieceBytes));
}

bool ExpandedMemoryHoldsImage(const Machine& machine, std::uint32_t bytes) {
  // A status or version that cannot be read is replaced by a failing value, 1 or 0, so it counts
  // as no usable expanded memory.
  if (!machine.EmsPresent() || machine.EmsStatus().value_or(1) != 0 || machine.EmsVersion().value_or(0) < 0x30 ||
      !machine.EmsPageFrame()) {
    return false;
  }
  const std::optional<EmsPages> pages = machine.EmsPageCounts();
  // The added page covers a partial last piece and is asked for even when the size divides evenly:
  // 131072 bytes need 9 free pages.
  return pages && pages->free >= bytes / kPieceBytes + 1;
}

std::string SwapDirectory(Machine& machine) {
  DosFileSystem& files = machine.Files();
  std::string directory = machine.Environment().Get("TMP").value_or(machine.Environment().Get("TEMP").value_or(""));
  if (directory.empty()) return CurrentDirectory(files);
  while (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
  if (directory.size() >= 2 && directory[1] == ':' && files.Drive(directory[0]) == nullptr) {
    return CurrentDirectory(files);
  }
  // "D:\" was stripped to "D:" above; it gets its backslash back here, as the root, without an
  // attribute lookup.
  if (directory.size() == 2 && directory[1] == ':') return directory + "\\";
  if (!IsDirectory(files, directory)) return CurrentDirectory(files);
  return directory + "\\";
}

std::optional<SwapFile> SwapFile::Write(Machine& machine, std::uint32_t bytes) {
  DosFileSystem& files = machine.Files();
  const std::string directory = SwapDirectory(machine);
  DosHandle handle = 0;
  std::string path;
  if (machine.DosMajor() >= 3) {
    DosResult<UniqueFile> created = files.CreateUnique(directory, kDosAttrHidden);
    if (!created) return std::nullopt;
    handle = created->handle;
    path = created->path;
  } else {
    std::optional<std::string> name = UniqueOldStyleName(files, directory);
    if (!name) return std::nullopt;
    DosResult<DosHandle> created = files.Create(*name, kDosAttrHidden);
    if (!created) return std::nullopt;
    handle = *created;
    path = *name;
  }
  // From here on the file has an owner, so a return that does not hand it on deletes it.
  SwapFile file(machine, path);
  const std::vector<std::uint8_t> piece(kPieceBytes, 0);
  // A disk holds no more than its free space: what goes beyond is a short write.
  const DiskFreeSpace space = files.GetDiskFreeSpace(path[0]);
  // Free space that cannot be determined counts as none, and the first piece then fails.
  std::uint64_t room = space.Valid() ? space.FreeBytes() : 0;
  bool complete = true;
  for (std::uint32_t left = bytes; left > 0 && complete;) {
    const std::uint32_t size = std::min(left, kPieceBytes);
    if (room < size) {
      complete = false;
      break;
    }
    room -= size;
    DosResult<std::size_t> written = files.Write(handle, std::span<const std::uint8_t>(piece.data(), size));
    complete = written && *written == size;
    left -= size;
  }
  // Closed before either return, so the destructor deletes a file that is no longer open. A failed
  // close counts as an incomplete write.
  if (files.Close(handle) != DosError::kNone) complete = false;
  if (!complete) return std::nullopt;  // the file goes with `file`
  return file;
}

SwapFile::SwapFile(SwapFile&& other) noexcept : machine_(other.machine_), path_(std::move(other.path_)) {
  // An empty path marks an object without a file. A moved-from string may keep its text, and its
  // destructor would then delete the file the new owner still needs.
  other.path_.clear();
}

SwapFile::~SwapFile() {
  if (path_.empty()) return;
  DosFileSystem& files = machine_->Files();
  // The cleanup calls may set a DOS error of their own, so the one from before is saved and put
  // back.
  const DosError kept = files.LastError();
  files.SetAttributes(path_, 0);
  files.Delete(path_);
  files.RestoreLastError(kept);
}

}  // namespace qm
