// The DOS file, directory, search and drive services on host directories.
//
// Drive letters A: to Z: map to HostDrive records. Every DOS path resolves
// component by component, case-insensitively, inside the host root of its
// drive: "..", absolute host paths, wildcards and symbolic links that lead out
// of the root are refused as missing paths. Host names that are not valid 8.3
// names are invisible to DOS. New names are created upper-case.
//
// Every service answers with DOS error codes; the last failure is kept for the
// extended-error query. Drive letters are 'A'..'Z' (lower case accepted);
// drive numbers, where DOS uses them, are 0 = current drive, 1 = A:.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/directory_names.h"
#include "machine/dos_change_observer.h"
#include "machine/dos_attributes.h"
#include "machine/dos_datetime.h"
#include "machine/dos_drive_info.h"
#include "machine/dos_errors.h"
#include "machine/dos_find.h"
#include "machine/dos_path.h"
#include "machine/host_drive.h"

namespace qm {

class UniqueFd;

using DosHandle = std::uint16_t;

// Access modes of INT 21h 3Dh (bits 0-2 of AL; sharing bits are ignored).
enum class DosAccess : std::uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// Origins of INT 21h 42h.
enum class DosSeek : std::uint8_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

// What a failing disk operation was doing when the critical-error hook is asked.
enum class DiskOperation : std::uint8_t { kRead, kWrite };

// The file services a fault test can make fail (FailNthCall).
enum class FileCall : std::uint8_t { kOpen, kCreate, kRename, kDelete, kMakeDirectory, kRead, kWrite };
inline constexpr std::size_t kFileCallKinds = 7;

// The answer of the critical-error hook (INT 24h): try again or fail the call.
enum class CriticalAction : std::uint8_t { kRetry, kFail };

struct CriticalError {
  char drive = 'A';
  DosError error = DosError::kDriveNotReady;
  DiskOperation operation = DiskOperation::kRead;
};

// Asked each time a drive is not ready (or fails); without a hook the call fails.
using CriticalErrorHook = std::function<CriticalAction(const CriticalError&)>;

struct DosFileSystemOptions {
  // Handles 0-4 are the standard devices; file handles are 5 .. maxHandles - 1.
  std::size_t maxHandles = 20;
  // Keep hidden, system and archive in user.DOSATTRIB; false behaves like a
  // host file system without extended attributes.
  bool useExtendedAttributes = true;
  // Source of free and total space; statvfs when empty.
  HostSpaceSource spaceSource;
};

// A created unique file (INT 21h 5Ah): its handle and full DOS path.
struct UniqueFile {
  DosHandle handle = 0;
  std::string path;
};

// INT 21h 4409h: DX of a drive (bit 12 = remote).
inline constexpr std::uint16_t kDeviceRemote = 0x1000;
inline constexpr std::uint16_t kDeviceLocal = 0x0040;

class DosFileSystem {
 public:
  explicit DosFileSystem(DosFileSystemOptions options = {});
  ~DosFileSystem();
  DosFileSystem(const DosFileSystem&) = delete;
  DosFileSystem& operator=(const DosFileSystem&) = delete;
  DosFileSystem(DosFileSystem&&) noexcept;
  DosFileSystem& operator=(DosFileSystem&&) noexcept;

  // ---- Drive table ----
  // Puts a drive at drive.letter (replacing any). Its current directory
  // becomes the root. The letter must be A..Z.
  DosError SetDrive(HostDrive drive);
  void RemoveDrive(char letter);
  const HostDrive* Drive(char letter) const;  // nullptr when absent
  // Makes `alias` a second letter of the unit of `owner` (B: of a machine with
  // one floppy drive). The alias answers with the owner's medium; the logical
  // drive map (440Eh) reports which of the two letters was used last.
  DosError SetDriveAlias(char alias, char owner);

  // Removable media: insert disk `mediumIndex` (0 = first) or take it out.
  // Changing the medium resets the drive's current directory to the root and
  // counts in the drive's mediumChanges.
  DosError InsertMedium(char letter, std::size_t mediumIndex);
  DosError EjectMedium(char letter);

  // Test machines: make every access to a drive raise a critical error with
  // `error` (kDriveNotReady, kWriteProtected, kGeneralFailure...); nullopt clears it.
  void SetDriveFailure(char letter, std::optional<DosError> error);
  // For fault tests: the nth call of that kind (1-based, counted from this
  // call, when it reaches the disk) fails with `error` through the
  // critical-error hook, as a bad sector or a removed disk would: its
  // retries fail too, later calls succeed. Setting a fault restarts the
  // count of every kind; n = 0 only restarts them.
  void FailNthCall(FileCall call, int n, DosError error);
  // The same for a full disk: the nth write stores fewer bytes than it was
  // given (half of them) and reports no error, as DOS does when the disk fills.
  void FillDiskAtNthWrite(int n);
  // How many calls of the kind were counted since the last fault was set.
  int Calls(FileCall call) const { return injectedCalls_[static_cast<std::size_t>(call)]; }

  // The critical-error hook; returns the previous one.
  CriticalErrorHook SetCriticalErrorHook(CriticalErrorHook hook);
  // The last critical error raised (whatever the hook answered); reset with
  // ClearLastCriticalError. Lets callers tell "no disk" from "no file".
  std::optional<CriticalError> LastCriticalError() const { return lastCritical_; }
  void ClearLastCriticalError() { lastCritical_.reset(); }

  // ---- Current drive and directory ----
  char CurrentDrive() const { return currentDrive_; }
  // INT 21h 0Eh: selects the drive when it exists (else nothing changes);
  // answers the number of drive letters (26).
  std::uint8_t SelectDrive(char letter);
  // INT 21h 3Bh: the current directory of the path's drive.
  DosError ChangeDirectory(std::string_view path);
  // INT 21h 47h: the current directory of a drive without drive and leading
  // backslash ("" at the root, "TOOLS\BIN" below).
  DosResult<std::string> GetCurrentDirectory(char letter);

  // ---- Files (handles) ----
  DosResult<DosHandle> Open(std::string_view path, DosAccess access);               // 3Dh
  DosResult<DosHandle> Create(std::string_view path, std::uint8_t attributes = 0);  // 3Ch
  DosResult<DosHandle> CreateNew(std::string_view path, std::uint8_t attributes = 0);  // 5Bh
  // 5Ah; with an extension (up to 3 characters) the name is "XXXXXXXX.EXT",
  // so that the caller can tell its own files from others later.
  DosResult<UniqueFile> CreateUnique(std::string_view directory, std::uint8_t attributes = 0,
                                     std::string_view extension = {});
  DosError Close(DosHandle handle);                                               // 3Eh
  // 3Fh: up to buffer.size() bytes; 0 at the end of the file.
  DosResult<std::size_t> Read(DosHandle handle, std::span<std::uint8_t> buffer);
  // 40h: writes at the file position; zero bytes cut or extend the file to the
  // position, as DOS does.
  DosResult<std::size_t> Write(DosHandle handle, std::span<const std::uint8_t> data);
  // 42h: the new position. A target before the start of the file answers
  // kSeekError and leaves the position unchanged (DOS would keep the wrapped
  // position, and a later write would grow the file to 4 GiB).
  DosResult<std::uint32_t> Seek(DosHandle handle, std::int32_t offset, DosSeek origin);
  DosResult<DosDateTime> GetFileTime(DosHandle handle);                           // 5700h
  DosError SetFileTime(DosHandle handle, DosDateTime stamp);                      // 5701h
  bool IsOpen(DosHandle handle) const;
  std::size_t OpenHandleCount() const;

  // ---- Names ----
  DosError Delete(std::string_view path);                                          // 41h
  DosError Rename(std::string_view from, std::string_view to);                    // 56h
  DosResult<std::uint8_t> GetAttributes(std::string_view path);                    // 4300h
  DosError SetAttributes(std::string_view path, std::uint8_t attributes);         // 4301h
  DosError MakeDirectory(std::string_view path);                                   // 39h
  DosError RemoveDirectory(std::string_view path);                                 // 3Ah
  // 60h: drive, colon, backslashes, upper case, "." and ".." resolved (never
  // above the root), wildcards shown as '?'. The path need not exist.
  DosResult<std::string> TrueName(std::string_view path);

  // The real host path of an existing file or directory (links resolved),
  // for handing to host programs; the same errors as opening it.
  DosResult<std::filesystem::path> HostPath(std::string_view path);

  // ---- Search ----
  // 4Eh: normal files always; hidden, system and directories when the mask
  // has their bits; with the volume-label bit, only the label of the disk in the drive.
  // No match answers kNoMoreFiles.
  DosError FindFirst(std::string_view pattern, std::uint8_t attributeMask, FindData& data);
  DosError FindNext(FindData& data);                                               // 4Fh

  // ---- Drives ----
  // 36h. A drive with a capacity answers that total, less what its files use.
  DiskFreeSpace GetDiskFreeSpace(char letter);
  DosResult<DriveParameterBlock> GetDriveParameterBlock(char letter);              // 32h
  DosResult<BootSectorFields> ReadBootSector(char letter);                         // INT 25h/13h sector 0
  DosResult<bool> IsRemovable(char letter);       // 4408h: true = removable (AX 0)
  DosResult<std::uint16_t> DeviceAttributes(char letter);  // 4409h: DX
  // 440Eh: 0 when the drive's unit has a single letter, else the number
  // (A: = 1) of the letter last used for it.
  DosResult<std::uint8_t> LogicalDriveMap(char letter);
  bool IsCdRom(char letter) const;                      // INT 2Fh 150Bh
  // The volume label (upper case) of the disk in the drive (its own, else the
  // drive's) or nullopt; a drive without a medium goes through the critical-error hook.
  DosResult<std::optional<std::string>> VolumeLabel(char letter);

  // ---- Change observer (the install record) ----
  // Every successful change of a file or directory name is told to the
  // observer (nullptr: none); the caller keeps it alive while it is set.
  void SetChangeObserver(DosChangeObserver* observer) { observer_ = observer; }
  DosChangeObserver* ChangeObserver() const { return observer_; }
  // For writers that copy bytes themselves: `copy` now holds what `original`
  // holds (a backup written as a new file). Nothing without an observer.
  void NoteContentCopied(std::string_view original, std::string_view copy);
  // For the text-file editor, before it writes `path` back: its bytes before
  // the edit (nullopt: it did not exist).
  void NoteTextEdited(std::string_view path, const std::optional<std::string>& oldBytes);

  // ---- Errors ----
  DosError LastError() const { return lastError_; }
  // Puts back an error saved earlier, for callers whose own file work must
  // not change what the last DOS error reads.
  void RestoreLastError(DosError error) { lastError_ = error; }
  ExtendedError GetExtendedError() const { return DescribeDosError(lastError_); }

 private:
  struct OpenFile;
  struct Resolved;
  struct Slot {
    std::optional<HostDrive> drive;
    std::optional<char> aliasOf;
    std::string currentDirectory;  // canonical, without drive: "\" or "\A\B"
    std::optional<DosError> failure;
  };

  Slot* SlotFor(char letter);
  const Slot* SlotFor(char letter) const;
  const HostDrive* UnitDrive(char letter) const;  // follows an alias
  DosError Fail(DosError error);
  DosError CheckReady(char letter, DiskOperation operation);
  DosResult<DosPath> ParsePath(std::string_view path, bool lastMayBeWildcard) const;
  DosResult<Resolved> Resolve(std::string_view path, bool forWrite);
  DosError FetchImageMember(const Resolved& resolved);
  DosResult<DosHandle> AddHandle(std::unique_ptr<OpenFile> file);
  OpenFile* HandleFile(DosHandle handle);
  DosResult<DosHandle> CreateFile(std::string_view path, std::uint8_t attributes, bool mustBeNew);
  DosError CheckCreate(std::uint8_t attributes);
  DosResult<DosHandle> AddCreatedFile(UniqueFd fd, char drive, std::uint8_t attributes);

  DosFileSystemOptions options_;
  std::array<Slot, 26> slots_;
  std::array<char, 26> lastLetterOfUnit_{};
  std::vector<std::unique_ptr<OpenFile>> handles_;
  char currentDrive_ = 'C';
  DosError lastError_ = DosError::kNone;
  std::optional<CriticalError> lastCritical_;
  DirectoryNames names_;  // kept listings of the directories looked into
  CriticalErrorHook criticalHook_;
  std::uint32_t uniqueCounter_ = 0;
  struct InjectedFault {
    FileCall call = FileCall::kRead;
    int failAt = 0;
    DosError error = DosError::kNone;
    bool fillsDisk = false;
  };
  InjectedFault injected_;
  std::array<int, kFileCallKinds> injectedCalls_{};
  // Counts a call of the kind on a drive: kNone, or the error its injected
  // fault ends it with. A full-disk fault sets *fillsDisk instead.
  DosError TakeInjectedFault(char drive, FileCall call, bool* fillsDisk = nullptr);
  DosChangeObserver* observer_ = nullptr;
};

}  // namespace qm
