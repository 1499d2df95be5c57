/*
 * Carries out DOS file, directory, search and drive calls on host directories. A path call goes
 * through Resolve, which parses the path, checks the drive and opens descriptors for the parent
 * and the entry; the call then applies the DOS rules, changes the host through those descriptors,
 * updates names_ and tells the observer. Handle calls work on a fixed table filled by Open and the
 * create calls. Errors pass through Fail, which remembers the last one. A critical-error hook can
 * run in the middle of a call and may alter the drive table, so drive pointers do not outlive it.
 */
#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <algorithm>

#include "base/ascii_text.h"
#include "machine/dos_host_path.h"
#include "machine/dos_path.h"
#include "machine/dos_wildcard.h"

namespace qm {

// One open DOS handle.
struct DosFileSystem::OpenFile {
  // Not valid for the NUL device, so each handle call tests isNul before it touches the
  // descriptor.
  UniqueFd fd;
  // The letter from the parsed path, which may be an alias. Write and SetFileTime look the drive
  // up again through it, so a change to the drive table after the open affects them.
  char drive = 'C';
  DosAccess access = DosAccess::kRead;
  bool isNul = false;                  // the NUL device: reads nothing, swallows writes
  bool written = false;                // sets the archive bit on close
  std::optional<std::time_t> pinnedTime;  // a time set through the handle, kept at close
};

// A DOS path mapped onto its drive's host tree. `parent` holds the last
// component; `entry` is the existing entry (invalid when missing).
struct DosFileSystem::Resolved {
  DosPath dos;
  HostTree tree;
  // Descriptors rather than path text: the later unlinkat, renameat2 and mkdirat calls act in the
  // directory that was resolved, even if the host renames something above it in the meantime.
  UniqueFd parent;
  std::string hostName;  // existing host name, or the upper-case name to create
  UniqueFd entry;
  // A snapshot from the time of resolution, with meaning only while entry is valid; IsDirectory
  // tests that first.
  struct stat info {};
  bool blocked = false;  // a host entry has the name but DOS may not reach it

  bool Exists() const { return entry.Valid(); }
  bool IsDirectory() const { return Exists() && S_ISDIR(info.st_mode); }
  // Names the open descriptor, not a place in the tree, so the text is of use only while this
  // Resolved is alive.
  std::string EntryPath() const { return FdPath(entry.Get()); }
};

namespace {

// DOS gives handles 0 to 4 to the standard devices. Those places in the table stay empty, which is
// why the checks for a free handle add this number to the count of open files.
constexpr DosHandle kFirstFileHandle = 5;

// The real host path of an open descriptor (for the change observer).
std::filesystem::path RealPathOf(int fd) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink(FdPath(fd).c_str(), buffer, sizeof buffer);
  // readlink adds no terminator and cuts silently, so a result that fills the buffer may be
  // incomplete and is answered with an empty path.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
  return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n)));
}

int LetterIndex(char letter) {
  letter = AsciiUpper(letter);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

// The fallback covers errors without a DOS counterpart. EROFS has its own case so that a caller's
// fallback, such as kCannotMake in CreateUnique, does not replace access denied.
DosError FromErrno(int error, DosError fallback = DosError::kAccessDenied) {
  switch (error) {
    case ENOENT: return DosError::kFileNotFound;
    case ENOTDIR: return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE: return DosError::kTooManyOpenFiles;
    case EXDEV: return DosError::kNotSameDevice;
    case EROFS: return DosError::kAccessDenied;
    default: return fallback;
  }
}

bool IsReadOnlyKind(DriveKind kind) { return kind == DriveKind::kCdRom; }

FindEntry EntryFor(std::string name, const struct stat& info, std::uint8_t attributes) {
  FindEntry e;
  e.name = std::move(name);
  e.attribute = attributes;
  if (!S_ISDIR(info.st_mode)) {
    // DOS sizes have 32 bits, so a 5 GiB file is shown as 4294967295 bytes instead of wrapping
    // round to 1 GiB.
    e.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(info.st_size);
  }
  e.stamp = DosDateTimeFromHost(info.st_mtime);
  return e;
}

// The label in its eleven-character directory form (name and extension parts).
FcbName LabelFcb(std::string_view label) {
  FcbName fcb;
  fcb.fill(' ');
  std::string upper = DosUpper(label);
  // A plain cut by position: characters 1 to 8 form the name, 9 to 11 the extension, and the rest
  // is dropped. A dot in the label gets no special treatment.
  for (std::size_t i = 0; i < upper.size() && i < fcb.size(); ++i) fcb[i] = upper[i];
  return fcb;
}

// The label as find-first shows it: the eleven characters as name "." extension.
// Blanks inside the label stay, so that "PC-KWIK DR" reads "PC-KWIK .DR".
std::string LabelFindName(const FcbName& fcb) {
  std::string base(fcb.data(), 8);
  std::string ext(fcb.data() + 8, 3);
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  // The name part keeps its padding only when an extension follows; "GAMES" alone loses its
  // trailing blanks and gets no dot.
  if (!ext.empty()) return base + "." + ext;
  while (!base.empty() && base.back() == ' ') base.pop_back();
  return base;
}

// The text after the last separator or drive colon.
std::string_view LastComponent(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// What the files and directories under a medium's root take up in whole
// clusters (links are not followed; the walk is bounded).
std::uint64_t BytesInUse(const std::filesystem::path& root, std::uint64_t clusterBytes) {
  namespace sfs = std::filesystem;
  auto clusters = [clusterBytes](std::uint64_t bytes) {
    // Rounds up to whole clusters. With 2048-byte clusters 1 byte takes 2048, 2049 bytes take
    // 4096, and an empty file takes none.
    return (bytes + clusterBytes - 1) / clusterBytes * clusterBytes;
  };
  std::uint64_t used = 0;
  std::size_t seen = 0;
  std::error_code ec;
  // The error_code forms keep an unreadable directory from throwing. The walk then ends early, as
  // it does at 100000 entries, and the sum covers only what was seen up to there.
  for (auto it = sfs::recursive_directory_iterator(root, ec);
       !ec && it != sfs::recursive_directory_iterator() && seen < 100000; it.increment(ec), ++seen) {
    std::error_code statError;
    auto status = it->symlink_status(statError);
    if (statError) continue;
    if (sfs::is_directory(status)) {
      used += clusterBytes;
    } else if (sfs::is_regular_file(status)) {
      std::uintmax_t size = it->file_size(statError);
      if (!statError) used += clusters(size);
    }
  }
  return used;
}

// The boot sector of the disk in the drive: a FAT image's own, else the one
// a drive of its kind answers with.
BootSectorFields BootSectorOf(const HostDrive& drive, const DiskFreeSpace& space) {
  const ImageMedium* image = drive.Image();
  if (image == nullptr || !image->geometry) return BootSectorFor(drive.kind, space);
  const ImageGeometry& g = *image->geometry;
  BootSectorFields f;
  f.bytesPerSector = g.bytesPerSector;
  f.sectorsPerCluster = g.sectorsPerCluster;
  f.reservedSectors = g.reservedSectors;
  f.numberOfFats = g.numberOfFats;
  f.rootEntries = g.rootEntries;
  f.mediaDescriptor = g.mediaDescriptor;
  f.sectorsPerTrack = g.sectorsPerTrack;
  f.heads = g.heads;
  f.totalSectors = g.totalSectors;
  return f;
}

}  // namespace

DosFileSystem::DosFileSystem(DosFileSystemOptions options) : options_(std::move(options)) {
  // Limits the table to 6 to 255 entries, so at least one file can be open. The size is fixed from
  // here on; a full table is reported as too many open files and never grown.
  if (options_.maxHandles < kFirstFileHandle + 1) options_.maxHandles = kFirstFileHandle + 1;
  if (options_.maxHandles > 255) options_.maxHandles = 255;
  handles_.resize(options_.maxHandles);
  for (Slot& s : slots_) s.currentDirectory = "\\";
  for (std::size_t i = 0; i < lastLetterOfUnit_.size(); ++i) {
    // Each unit starts out as last reached through its own letter, until CheckReady records
    // another.
    lastLetterOfUnit_[i] = static_cast<char>('A' + i);
  }
  if (!options_.spaceSource) options_.spaceSource = StatvfsSpace;
}

DosFileSystem::~DosFileSystem() = default;
DosFileSystem::DosFileSystem(DosFileSystem&&) noexcept = default;
DosFileSystem& DosFileSystem::operator=(DosFileSystem&&) noexcept = default;

// ---------------------------------------------------------------------------
// Drive table

DosFileSystem::Slot* DosFileSystem::SlotFor(char letter) {
  int i = LetterIndex(letter);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

const DosFileSystem::Slot* DosFileSystem::SlotFor(char letter) const {
  int i = LetterIndex(letter);
  return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

// Finds the drive behind a letter, following one alias step. An alias slot holds no drive of its
// own, so an alias of an alias finds nothing. The pointer leads into slots_ and goes stale when
// that drive is replaced or removed.
const HostDrive* DosFileSystem::UnitDrive(char letter) const {
  const Slot* s = SlotFor(letter);
  if (s == nullptr) return nullptr;
  if (s->aliasOf) s = SlotFor(*s->aliasOf);
  return s != nullptr && s->drive ? &*s->drive : nullptr;
}

const HostDrive* DosFileSystem::Drive(char letter) const { return UnitDrive(letter); }

// Puts a drive under its letter and clears what belonged to the previous one: alias, current
// directory and simulated failure. The letter is stored in upper case because the alias
// comparisons and the unit index rely on that.
DosError DosFileSystem::SetDrive(HostDrive drive) {
  Slot* s = SlotFor(drive.letter);
  if (s == nullptr) return Fail(DosError::kInvalidDrive);
  drive.letter = AsciiUpper(drive.letter);
  s->drive = std::move(drive);
  s->aliasOf.reset();
  s->currentDirectory = "\\";
  s->failure.reset();
  return DosError::kNone;
}

void DosFileSystem::RemoveDrive(char letter) {
  Slot* s = SlotFor(letter);
  if (s == nullptr) return;
  s->drive.reset();
  s->aliasOf.reset();
  s->currentDirectory = "\\";
  // Letters that pointed here lose their alias; otherwise they would silently attach to whatever
  // drive takes this letter next.
  for (Slot& other : slots_) {
    if (other.aliasOf && *other.aliasOf == AsciiUpper(letter)) other.aliasOf.reset();
  }
}

DosError DosFileSystem::SetDriveAlias(char alias, char owner) {
  Slot* a = SlotFor(alias);
  Slot* o = SlotFor(owner);
  // The owner must hold a drive itself. Refusing an owner that is an alias keeps the single step
  // in UnitDrive sufficient.
  if (a == nullptr || o == nullptr || a == o || !o->drive || o->aliasOf) {
    return Fail(DosError::kInvalidDrive);
  }
  // An alias slot has either a drive or an owner, so a drive that had this letter is dropped.
  a->drive.reset();
  a->aliasOf = AsciiUpper(owner);
  a->currentDirectory = "\\";
  return DosError::kNone;
}

// Works on the unit, so inserting through an alias changes the owner's medium. The change counter
// goes up even if the same medium is inserted again.
DosError DosFileSystem::InsertMedium(char letter, std::size_t mediumIndex) {
  Slot* s = SlotFor(letter);
  if (s != nullptr && s->aliasOf) s = SlotFor(*s->aliasOf);
  if (s == nullptr || !s->drive) return Fail(DosError::kInvalidDrive);
  if (mediumIndex >= s->drive->media.size()) return Fail(DosError::kInvalidData);
  s->drive->currentMedium = mediumIndex;
  ++s->drive->mediumChanges;
  char unit = s->drive->letter;
  for (Slot& other : slots_) {
    // All letters of the unit return to the root, since the directory they stood in need not exist
    // on the new medium.
    if (&other == s || (other.aliasOf && *other.aliasOf == unit)) other.currentDirectory = "\\";
  }
  return DosError::kNone;
}

// Leaves the unit without a current medium. Like an insertion it raises the change counter and
// sends all letters of the unit back to the root.
DosError DosFileSystem::EjectMedium(char letter) {
  Slot* s = SlotFor(letter);
  if (s != nullptr && s->aliasOf) s = SlotFor(*s->aliasOf);
  if (s == nullptr || !s->drive) return Fail(DosError::kInvalidDrive);
  s->drive->currentMedium.reset();
  ++s->drive->mediumChanges;
  char unit = s->drive->letter;
  for (Slot& other : slots_) {
    if (&other == s || (other.aliasOf && *other.aliasOf == unit)) other.currentDirectory = "\\";
  }
  return DosError::kNone;
}

void DosFileSystem::SetDriveFailure(char letter, std::optional<DosError> error) {
  // nullopt ends the failure. One set on an owner's letter also strikes its aliases, while one set
  // on an alias strikes that letter alone, because CheckReady looks at both slots.
  if (Slot* s = SlotFor(letter)) s->failure = error;
}

// Arms one fault and starts counting afresh, so n counts calls made after this one. There is a
// single injected fault at a time: a second call here, or to FillDiskAtNthWrite, replaces the
// first.
void DosFileSystem::FailNthCall(FileCall call, int n, DosError error) {
  injected_ = InjectedFault{call, n, error, false};
  injectedCalls_.fill(0);
}

void DosFileSystem::FillDiskAtNthWrite(int n) {
  injected_ = InjectedFault{FileCall::kWrite, n, DosError::kNone, true};
  injectedCalls_.fill(0);
}

DosError DosFileSystem::TakeInjectedFault(char drive, FileCall call, bool* fillsDisk) {
  // Each kind of call has its own counter, raised before the comparison. With kRead and n = 3, two
  // reads pass, the third fails and the fourth passes again, however many writes come in between.
  if (++injectedCalls_[static_cast<std::size_t>(call)] != injected_.failAt || call != injected_.call) {
    return DosError::kNone;
  }
  // A filling disk is not an error at this point: Write is told through the flag and stores only
  // part of its data.
  if (injected_.fillsDisk) {
    if (fillsDisk != nullptr) *fillsDisk = true;
    return DosError::kNone;
  }
  // A bad place on the disk: every retry of this call fails as well, until
  // the hook gives up (bounded, for a hook that never does).
  const DiskOperation operation =
      call == FileCall::kRead || call == FileCall::kOpen ? DiskOperation::kRead : DiskOperation::kWrite;
  CriticalError critical{AsciiUpper(drive), injected_.error, operation};
  lastCritical_ = critical;
  for (int retries = 0; criticalHook_ && retries < 1000; ++retries) {
    if (criticalHook_(critical) != CriticalAction::kRetry) break;
  }
  return injected_.error;
}

// Hands back the previous hook, so a caller can install its own for a while and then restore the
// old one.
CriticalErrorHook DosFileSystem::SetCriticalErrorHook(CriticalErrorHook hook) {
  std::swap(hook, criticalHook_);
  return hook;
}

DosError DosFileSystem::Fail(DosError error) {
  // Success does not clear the remembered error, so the last failure stays available to a later
  // query. Returning the argument lets callers write the failure and the return in one step.
  if (error != DosError::kNone) lastError_ = error;
  return error;
}

// Asks the critical-error hook for as long as the drive is not ready and the
// hook answers retry. A write-protect failure only concerns writes.
DosError DosFileSystem::CheckReady(char letter, DiskOperation operation) {
  for (;;) {
    // Looked up again on every pass, because the hook may have inserted a medium or changed the
    // table before it answered retry.
    const Slot* s = SlotFor(letter);
    const HostDrive* drive = UnitDrive(letter);
    if (s == nullptr || drive == nullptr) return DosError::kInvalidDrive;
    const Slot* unit = s->aliasOf ? SlotFor(*s->aliasOf) : s;
    std::optional<DosError> error;
    // The failure of the letter itself comes before that of the unit it belongs to. For a letter
    // that is no alias both are the same slot.
    for (const Slot* f : {s, unit}) {
      if (!error && f->failure &&
          (*f->failure != DosError::kWriteProtected || operation == DiskOperation::kWrite)) {
        error = f->failure;
      }
    }
    if (!error && drive->Root() == nullptr) error = DosError::kDriveNotReady;
    // A disk image is a write-protected disk: it is only ever read.
    if (!error && operation == DiskOperation::kWrite && drive->Image() != nullptr) {
      error = DosError::kWriteProtected;
    }
    if (!error) {
      // Only a successful check records the letter. LogicalDriveMap later reports it for units
      // that have more than one.
      lastLetterOfUnit_[static_cast<std::size_t>(drive->letter - 'A')] = AsciiUpper(letter);
      return DosError::kNone;
    }
    CriticalError critical{AsciiUpper(letter), *error, operation};
    lastCritical_ = critical;
    // With no hook installed the first failure is final. A hook that keeps answering retry keeps
    // this loop going until the drive becomes ready.
    if (criticalHook_ && criticalHook_(critical) == CriticalAction::kRetry) continue;
    return *error;
  }
}

// ---------------------------------------------------------------------------
// Resolution

DosResult<DosPath> DosFileSystem::ParsePath(std::string_view path, bool lastMayBeWildcard) const {
  // A letter outside A to Z is parsed against the root. Parsing does not test whether a drive
  // exists; Resolve, TrueName and FindFirst do so afterwards.
  auto currentDirectoryOf = [this](char letter) {
    const Slot* s = SlotFor(letter);
    return s ? s->currentDirectory : std::string("\\");
  };
  return ParseDosPath(path, currentDrive_, currentDirectoryOf, lastMayBeWildcard);
}

// Follows a path to its parent directory and, if present, its entry. A last component that does
// not exist is no error: the result then has no entry, and hostName holds the name to create.
// Errors are returned without Fail, because callers such as MakeDirectory first turn
// file-not-found into path-not-found.
DosResult<DosFileSystem::Resolved> DosFileSystem::Resolve(std::string_view path, bool forWrite) {
  auto parsed = ParsePath(path, false);
  if (!parsed) return parsed.Error();
  if (UnitDrive(parsed->drive) == nullptr) return DosError::kInvalidDrive;
  DosError ready =
      CheckReady(parsed->drive, forWrite ? DiskOperation::kWrite : DiskOperation::kRead);
  if (ready != DosError::kNone) return ready;
  // Fetched after CheckReady, whose hook may have replaced the drive seen above. CheckReady
  // succeeds only when Root() is not null, so it can be dereferenced below.
  const HostDrive* drive = UnitDrive(parsed->drive);
  auto tree = HostTree::Open(*drive->Root());
  if (tree) tree->UseNames(&names_);
  if (!tree) {
    // The medium's host directory is gone: the drive answers as if empty.
    lastCritical_ = CriticalError{parsed->drive, DosError::kDriveNotReady,
                                  forWrite ? DiskOperation::kWrite : DiskOperation::kRead};
    return DosError::kDriveNotReady;
  }
  // The values are positional and must stay in the order of Resolved's members.
  Resolved r{std::move(*parsed), std::move(*tree), UniqueFd(), std::string(), UniqueFd(), {}, false};
  if (r.dos.IsRoot()) {
    // The root has no parent here, so both descriptors are duplicates of the tree's root. Separate
    // duplicates let each member own and close its own.
    r.parent = UniqueFd(::fcntl(r.tree.RootFd(), F_DUPFD_CLOEXEC, 0));
    r.entry = UniqueFd(::fcntl(r.tree.RootFd(), F_DUPFD_CLOEXEC, 0));
    if (!r.entry.Valid() || ::fstat(r.entry.Get(), &r.info) != 0) return DosError::kDriveNotReady;
    return r;
  }
  // Opens everything but the last component. A directory that cannot be opened on the way means
  // path not found, as opposed to a last name that does not exist.
  auto parent = r.tree.OpenDirectory(r.dos.components, r.dos.components.size() - 1);
  if (!parent) return DosError::kPathNotFound;
  r.parent = std::move(*parent);
  const std::string& dosName = r.dos.components.back();
  auto host = r.tree.FindHostName(r.parent.Get(), dosName);
  if (!host) {
    r.hostName = dosName;
    return r;
  }
  r.hostName = *host;
  auto entry = r.tree.OpenEntry(r.parent.Get(), r.hostName, &r.info);
  if (entry) {
    r.entry = std::move(*entry);
  } else {
    // The name is taken although the entry could not be opened. Callers must not treat it as free:
    // creating, renaming and making directories all test this flag.
    r.blocked = true;
  }
  return r;
}

// A file of an image that is read on demand is brought into the cache before
// it is opened. A member the image cannot give is a read fault on its drive,
// which goes through the critical-error hook like any failing disk.
DosError DosFileSystem::FetchImageMember(const Resolved& r) {
  for (;;) {
    // Looked up on each pass, so a retry after the user has changed the medium asks the new image.
    const HostDrive* drive = UnitDrive(r.dos.drive);
    const ImageMedium* image = drive != nullptr ? drive->Image() : nullptr;
    // Nothing to fetch for a drive without an image, an image without a fetcher, or a directory.
    if (image == nullptr || !image->fetcher || r.IsDirectory()) return DosError::kNone;
    if (image->fetcher->Fetch(r.info.st_dev, r.info.st_ino)) return DosError::kNone;
    CriticalError critical{AsciiUpper(r.dos.drive), DosError::kGeneralFailure, DiskOperation::kRead};
    lastCritical_ = critical;
    if (criticalHook_ && criticalHook_(critical) == CriticalAction::kRetry) continue;
    return DosError::kGeneralFailure;
  }
}

// ---------------------------------------------------------------------------
// Current drive and directory

std::uint8_t DosFileSystem::SelectDrive(char letter) {
  // A letter without a drive leaves the current drive alone, and the answer is the same 26 either
  // way. A caller learns whether the change took place by asking for the current drive.
  if (UnitDrive(letter) != nullptr) currentDrive_ = AsciiUpper(letter);
  return 26;
}

DosError DosFileSystem::ChangeDirectory(std::string_view path) {
  if (path.empty()) return Fail(DosError::kPathNotFound);
  auto r = Resolve(path, false);
  if (!r) return Fail(r.Error() == DosError::kFileNotFound ? DosError::kPathNotFound : r.Error());
  if (!r->IsDirectory()) return Fail(DosError::kPathNotFound);
  // The current directory must fit the 64-byte answer of INT 21h 47h.
  if (r->dos.DirectoryText().size() > kDosMaxCurrentDirectory + 1) {
    return Fail(DosError::kPathNotFound);
  }
  // Set on the letter the path named, without making it the current drive. An alias and its owner
  // therefore keep separate directories on the same unit.
  SlotFor(r->dos.drive)->currentDirectory = r->dos.DirectoryText();
  return DosError::kNone;
}

DosResult<std::string> DosFileSystem::GetCurrentDirectory(char letter) {
  if (letter == 0) letter = currentDrive_;
  const Slot* s = SlotFor(letter);
  if (s == nullptr || UnitDrive(letter) == nullptr) return Fail(DosError::kInvalidDrive);
  // DOS gives the directory without its leading backslash: "\GAMES" is answered as "GAMES", the
  // root as an empty string.
  return s->currentDirectory.substr(1);
}

// ---------------------------------------------------------------------------
// Handles

DosResult<DosHandle> DosFileSystem::AddHandle(std::unique_ptr<OpenFile> file) {
  // DOS hands out the lowest free handle, so a handle just closed can be reused by the next open.
  // When the table is full, the file passed in is destroyed with the argument.
  for (std::size_t i = kFirstFileHandle; i < handles_.size(); ++i) {
    if (!handles_[i]) {
      handles_[i] = std::move(file);
      return static_cast<DosHandle>(i);
    }
  }
  return Fail(DosError::kTooManyOpenFiles);
}

DosFileSystem::OpenFile* DosFileSystem::HandleFile(DosHandle handle) {
  // Null for a number beyond the table, a closed handle and the device handles 0 to 4, so callers
  // answer all of these with invalid handle.
  return handle < handles_.size() ? handles_[handle].get() : nullptr;
}

bool DosFileSystem::IsOpen(DosHandle handle) const {
  return handle < handles_.size() && handles_[handle] != nullptr;
}

std::size_t DosFileSystem::OpenHandleCount() const {
  std::size_t n = 0;
  for (const auto& h : handles_) n += h != nullptr;
  return n;
}

DosResult<DosHandle> DosFileSystem::Open(std::string_view path, DosAccess access) {
  // The value may come straight from a register and lie outside the enumeration, so the range is
  // tested.
  if (static_cast<std::uint8_t>(access) > 2) return Fail(DosError::kInvalidAccess);
  // Tested before anything is touched. In a table of 20 the 16th file is refused: 15 open plus the
  // 5 reserved places make 20.
  if (OpenHandleCount() + kFirstFileHandle >= handles_.size()) {
    return Fail(DosError::kTooManyOpenFiles);
  }
  // Device names are looked for before Resolve, so a path ending in NUL opens the device without
  // its drive or directory being checked.
  switch (DosDeviceOf(LastComponent(path))) {
    case DosDevice::kNul: {
      auto file = std::make_unique<OpenFile>();
      file->isNul = true;
      file->access = access;
      return AddHandle(std::move(file));
    }
    case DosDevice::kOther: return Fail(DosError::kAccessDenied);
    case DosDevice::kNone: break;
  }
  bool writing = access != DosAccess::kRead;
  // Opening for writing already asks for a writable drive, so a write-protected disk goes to the
  // critical-error hook here and not at the first write.
  auto r = Resolve(path, writing);
  if (!r) return Fail(r.Error());
  if (!r->Exists()) return Fail(DosError::kFileNotFound);
  if (r->IsDirectory()) return Fail(DosError::kAccessDenied);
  if (r->dos.trailingSeparator) return Fail(DosError::kPathNotFound);  // "FILE.TXT\"
  if (writing) {
    if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
    std::uint8_t attributes =
        ReadDosAttributes(r->EntryPath().c_str(), r->info, options_.useExtendedAttributes);
    // Tested explicitly because the host's permission check is no substitute: a privileged process
    // may open a file for writing without its write bit.
    if (attributes & kDosAttrReadOnly) return Fail(DosError::kAccessDenied);
  }
  if (DosError fetched = FetchImageMember(*r); fetched != DosError::kNone) return Fail(fetched);
  if (DosError injected = TakeInjectedFault(r->dos.drive, FileCall::kOpen); injected != DosError::kNone) {
    return Fail(injected);
  }
  int flags = access == DosAccess::kRead ? O_RDONLY : access == DosAccess::kWrite ? O_WRONLY : O_RDWR;
  if (writing && observer_) observer_->BeforeChange(r->dos.Text(), true);
  // Opens the descriptor already held through its path, so the file is the one whose attributes
  // were tested. O_CLOEXEC keeps the handle out of child processes.
  UniqueFd fd(::open(r->EntryPath().c_str(), flags | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return Fail(FromErrno(errno));
  // Must be read before fd is moved into the handle below.
  const std::filesystem::path host = writing && observer_ ? RealPathOf(fd.Get()) : std::filesystem::path();
  auto file = std::make_unique<OpenFile>();
  file->fd = std::move(fd);
  file->drive = r->dos.drive;
  file->access = access;
  DosResult<DosHandle> handle = AddHandle(std::move(file));
  if (handle && writing && observer_) observer_->OpenedForWriting(*handle, r->dos.Text(), host, false);
  return handle;
}

DosResult<DosHandle> DosFileSystem::Create(std::string_view path, std::uint8_t attributes) {
  return CreateFile(path, attributes, false);
}

DosResult<DosHandle> DosFileSystem::CreateNew(std::string_view path, std::uint8_t attributes) {
  return CreateFile(path, attributes, true);
}

// A new file may not carry the volume or directory attribute, and needs a
// free handle.
DosError DosFileSystem::CheckCreate(std::uint8_t attributes) {
  if (attributes & (kDosAttrVolume | kDosAttrDirectory)) return Fail(DosError::kAccessDenied);
  if (OpenHandleCount() + kFirstFileHandle >= handles_.size()) {
    return Fail(DosError::kTooManyOpenFiles);
  }
  return DosError::kNone;
}

// Gives a file just created on the host its DOS attributes, with the archive
// bit, and a read-write handle.
DosResult<DosHandle> DosFileSystem::AddCreatedFile(UniqueFd fd, char drive, std::uint8_t attributes) {
  struct stat info {};
  if (::fstat(fd.Get(), &info) == 0) {
    // The read-only attribute clears the host's write bits only now. The descriptor was opened for
    // reading and writing before that, so the new handle can still fill a file created as
    // read-only.
    WriteDosAttributes(FdPath(fd.Get()).c_str(), info, attributes | kDosAttrArchive,
                       options_.useExtendedAttributes);
  }
  auto file = std::make_unique<OpenFile>();
  file->fd = std::move(fd);
  file->drive = drive;
  file->access = DosAccess::kReadWrite;
  return AddHandle(std::move(file));
}

// Shared by Create, which empties an existing file, and CreateNew, which refuses one. In both
// cases the drive must be writable, the parent directory must exist, and the result is a
// read-write handle.
DosResult<DosHandle> DosFileSystem::CreateFile(std::string_view path, std::uint8_t attributes,
                                               bool mustBeNew) {
  if (DosError error = CheckCreate(attributes); error != DosError::kNone) return error;
  switch (DosDeviceOf(LastComponent(path))) {
    case DosDevice::kNul: {
      auto file = std::make_unique<OpenFile>();
      file->isNul = true;
      file->access = DosAccess::kReadWrite;
      return AddHandle(std::move(file));
    }
    case DosDevice::kOther: return Fail(DosError::kAccessDenied);
    case DosDevice::kNone: break;
  }
  auto r = Resolve(path, true);
  if (!r) return Fail(r.Error() == DosError::kFileNotFound ? DosError::kPathNotFound : r.Error());
  if (r->dos.IsRoot() || r->dos.trailingSeparator) return Fail(DosError::kPathNotFound);
  if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  // The name belongs to a host entry that DOS cannot reach. CreateNew reports that it exists,
  // while Create cannot empty it and answers access denied.
  if (r->blocked) return Fail(mustBeNew ? DosError::kFileExists : DosError::kAccessDenied);
  if (DosError injected = TakeInjectedFault(r->dos.drive, FileCall::kCreate); injected != DosError::kNone) {
    return Fail(injected);
  }

  UniqueFd fd;
  // Comes before the open with O_TRUNC, after which the old bytes would be gone. CreateNew on an
  // existing name fails below without changing anything and is therefore not announced.
  if (observer_ && !(mustBeNew && r->Exists())) observer_->BeforeChange(r->dos.Text(), r->Exists());
  if (r->Exists()) {
    if (mustBeNew) return Fail(DosError::kFileExists);
    if (r->IsDirectory()) return Fail(DosError::kAccessDenied);
    std::uint8_t old =
        ReadDosAttributes(r->EntryPath().c_str(), r->info, options_.useExtendedAttributes);
    if (old & kDosAttrReadOnly) return Fail(DosError::kAccessDenied);
    // Empties the file in place, so it keeps its host name, including upper and lower case, and
    // its inode.
    fd = UniqueFd(::open(r->EntryPath().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOCTTY));
  } else {
    // The name was free when Resolve looked. O_EXCL makes the host refuse if something has
    // appeared there since, instead of opening it, and O_NOFOLLOW keeps a link from being
    // followed.
    fd = UniqueFd(::openat(r->parent.Get(), r->hostName.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.Valid() && errno == EEXIST) {
      return Fail(mustBeNew ? DosError::kFileExists : DosError::kAccessDenied);
    }
    if (fd.Valid()) names_.Note(r->parent.Get(), r->dos.components.back(), r->hostName);
  }
  if (!fd.Valid()) return Fail(FromErrno(errno, DosError::kAccessDenied));
  const std::filesystem::path host = observer_ ? RealPathOf(fd.Get()) : std::filesystem::path();
  DosResult<DosHandle> handle = AddCreatedFile(std::move(fd), r->dos.drive, attributes);
  if (handle && observer_) observer_->OpenedForWriting(*handle, r->dos.Text(), host, true);
  return handle;
}

DosResult<UniqueFile> DosFileSystem::CreateUnique(std::string_view directory,
                                                  std::uint8_t attributes, std::string_view extension) {
  if (DosError error = CheckCreate(attributes); error != DosError::kNone) return error;
  if (extension.size() > 3) return Fail(DosError::kCannotMake);
  std::string dirText(directory);
  // An empty directory stands for the current one.
  if (dirText.empty()) dirText = ".";
  // Here the entry is the directory itself, so the new file is created relative to r->entry, not
  // to r->parent as in CreateFile.
  auto r = Resolve(dirText, true);
  if (!r) return Fail(r.Error() == DosError::kFileNotFound ? DosError::kPathNotFound : r.Error());
  if (!r->IsDirectory()) return Fail(DosError::kPathNotFound);
  if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  if (DosError injected = TakeInjectedFault(r->dos.drive, FileCall::kCreate); injected != DosError::kNone) {
    return Fail(injected);
  }

  // Eight hex digits from the clock and a counter, as DOS makes them; a name
  // that exists already is skipped.
  auto now = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 4096; ++attempt) {
    // Folds the clock to 32 bits and adds a multiple of the counter. The multiplier is odd, so
    // successive attempts give different names although the clock is read only once.
    std::uint32_t seed = static_cast<std::uint32_t>(now ^ (now >> 32)) +
                         (++uniqueCounter_) * 0x9E3779B9u;
    // Eight digits, a dot, three extension characters and the terminator.
    char name[13];
    std::snprintf(name, sizeof name, "%08X", seed);
    // Starts on the terminator of the first snprintf, with 5 bytes left. The explicit precision is
    // needed because a string_view has no terminator.
    if (!extension.empty()) std::snprintf(name + 8, sizeof name - 8, ".%.*s", static_cast<int>(extension.size()), extension.data());
    UniqueFd fd(::openat(r->entry.Get(), name,
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.Valid()) {
      // Only a name already in use is worth another try; other errors would come back for each
      // name.
      if (errno == EEXIST) continue;
      return Fail(FromErrno(errno, DosError::kCannotMake));
    }
    names_.Note(r->entry.Get(), name, std::string(name));
    const std::filesystem::path host = observer_ ? RealPathOf(fd.Get()) : std::filesystem::path();
    auto handle = AddCreatedFile(std::move(fd), r->dos.drive, attributes);
    // Without a handle the caller could never learn the name, so the file just made is removed and
    // its name recorded as gone.
    if (!handle) {
      ::unlinkat(r->entry.Get(), name, 0);
      names_.Note(r->entry.Get(), name, std::nullopt);
      return handle.Error();
    }
    std::string full = r->dos.Text();
    // The root's text already ends in a backslash ("C:\"), that of other directories does not
    // ("C:\TEMP").
    if (full.back() != '\\') full += '\\';
    if (observer_) {
      observer_->BeforeChange(full + name, false);
      observer_->OpenedForWriting(*handle, full + name, host, true);
    }
    return UniqueFile{*handle, full + name};
  }
  return Fail(DosError::kCannotMake);
}

DosError DosFileSystem::Close(DosHandle handle) {
  OpenFile* file = HandleFile(handle);
  if (file == nullptr) return Fail(DosError::kInvalidHandle);
  if (!file->isNul && file->written && options_.useExtendedAttributes) {
    // A written file is marked for backup again.
    struct stat info {};
    std::string path = FdPath(file->fd.Get());
    if (::fstat(file->fd.Get(), &info) == 0) {
      // The current bits are read first and written back with archive added, so read-only, hidden
      // and system survive the close.
      std::uint8_t attributes = ReadDosAttributes(path.c_str(), info, true);
      if (!(attributes & kDosAttrArchive)) {
        WriteDosAttributes(path.c_str(), info, attributes | kDosAttrArchive, true);
      }
    }
  }
  if (!file->isNul && file->pinnedTime) {
    // Writes made after SetFileTime have moved the host's modification time, so the chosen one is
    // set again. The first element is the access time, which UTIME_OMIT leaves alone.
    struct timespec times[2] = {{0, UTIME_OMIT}, {*file->pinnedTime, 0}};
    ::futimens(file->fd.Get(), times);
  }
  // The condition mirrors that of OpenedForWriting, so the observer sees a closing only for
  // handles it was told about. It must come before the reset, which ends the descriptor.
  if (observer_ && !file->isNul && file->access != DosAccess::kRead) observer_->Closing(handle, file->fd.Get());
  handles_[handle].reset();
  return DosError::kNone;
}

DosResult<std::size_t> DosFileSystem::Read(DosHandle handle, std::span<std::uint8_t> buffer) {
  OpenFile* file = HandleFile(handle);
  if (file == nullptr) return Fail(DosError::kInvalidHandle);
  // Comes before the NUL test, so a device handle opened for writing only refuses to read as a
  // file would.
  if (file->access == DosAccess::kWrite) return Fail(DosError::kAccessDenied);
  if (file->isNul) return std::size_t{0};
  if (DosError injected = TakeInjectedFault(file->drive, FileCall::kRead); injected != DosError::kNone) {
    return Fail(injected);
  }
  std::size_t done = 0;
  // The host may return fewer bytes than asked for, whereas a short count tells a DOS program that
  // the file has ended. The loop therefore goes on until the buffer is full or the host reports
  // the end.
  while (done < buffer.size()) {
    ssize_t n = ::read(file->fd.Get(), buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Bytes already read are not thrown away: the call succeeds with a short count, and an error
    // that persists shows up in the next read.
    if (n < 0) return done > 0 ? DosResult<std::size_t>(done) : Fail(DosError::kAccessDenied);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

DosResult<std::size_t> DosFileSystem::Write(DosHandle handle, std::span<const std::uint8_t> data) {
  OpenFile* file = HandleFile(handle);
  if (file == nullptr) return Fail(DosError::kInvalidHandle);
  if (file->access == DosAccess::kRead) return Fail(DosError::kAccessDenied);
  if (file->isNul) return data.size();
  // Checked on each write, not just at the open, so a disk that has become write-protected or not
  // ready since then is noticed.
  DosError ready = CheckReady(file->drive, DiskOperation::kWrite);
  bool fillsDisk = false;
  if (ready == DosError::kNone) ready = TakeInjectedFault(file->drive, FileCall::kWrite, &fillsDisk);
  if (ready != DosError::kNone) return Fail(ready);
  // Asked for up front, because both the empty write and the size limit below depend on it.
  off_t position = ::lseek(file->fd.Get(), 0, SEEK_CUR);
  if (position < 0) return Fail(DosError::kAccessDenied);
  // From here on the file counts as changed, even if the host refuses the write, and Close will
  // set its archive bit.
  file->written = true;
  if (observer_) observer_->Written(handle);
  // In a 100-byte file at position 40 this cuts the file to 40 bytes; at position 150 it extends
  // it to 150 with zeros.
  if (data.empty()) {
    // Writing nothing sets the file's length to the position.
    if (::ftruncate(file->fd.Get(), position) != 0) return Fail(DosError::kAccessDenied);
    return std::size_t{0};
  }
  // A DOS file ends at 4 GiB - 1.
  std::uint64_t room = 0xFFFFFFFFull - static_cast<std::uint64_t>(position);
  // At position FFFFFFF0h there is room for 15 bytes, so a write of 100 stores 15 and returns that
  // count.
  std::size_t wanted = data.size() > room ? static_cast<std::size_t>(room) : data.size();
  if (fillsDisk) wanted /= 2;  // the disk fills part way: what does not fit is not written
  std::size_t done = 0;
  while (done < wanted) {
    ssize_t n = ::write(file->fd.Get(), data.data() + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ENOSPC) break;  // a full disk writes fewer bytes, as DOS reports it
    // As in Read, an error after some progress is reported as a short count.
    if (n < 0) return done > 0 ? DosResult<std::size_t>(done) : Fail(DosError::kAccessDenied);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Works out the target first and moves the host position only in the last step, so a refused seek
// leaves it where it was.
DosResult<std::uint32_t> DosFileSystem::Seek(DosHandle handle, std::int32_t offset, DosSeek origin) {
  OpenFile* file = HandleFile(handle);
  if (file == nullptr) return Fail(DosError::kInvalidHandle);
  if (file->isNul) return std::uint32_t{0};
  std::int64_t base = 0;
  std::int64_t distance = offset;
  switch (origin) {
    case DosSeek::kFromStart:
      // An offset of -1 from the start means 4294967295, the highest position allowed, not one
      // byte before the file.
      distance = static_cast<std::uint32_t>(offset);  // CX:DX is unsigned from the start
      break;
    case DosSeek::kFromCurrent: base = ::lseek(file->fd.Get(), 0, SEEK_CUR); break;
    case DosSeek::kFromEnd: {
      // The size from fstat: a refused seek must not have moved the position.
      struct stat info {};
      base = ::fstat(file->fd.Get(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
      break;
    }
    default: return Fail(DosError::kInvalidFunction);
  }
  // Catches a failed lseek or fstat, both of which leave -1 in base.
  if (base < 0) return Fail(DosError::kAccessDenied);
  std::int64_t target = base + distance;
  // Positions past the end of the file are allowed, as in DOS; only those before the start or
  // beyond 32 bits are errors.
  if (target < 0 || target > 0xFFFFFFFFll) return Fail(DosError::kSeekError);
  if (::lseek(file->fd.Get(), static_cast<off_t>(target), SEEK_SET) < 0) {
    return Fail(DosError::kSeekError);
  }
  return static_cast<std::uint32_t>(target);
}

DosResult<DosDateTime> DosFileSystem::GetFileTime(DosHandle handle) {
  OpenFile* file = HandleFile(handle);
  if (file == nullptr) return Fail(DosError::kInvalidHandle);
  if (file->isNul) return DosDateTimeFromHost(std::time(nullptr));
  // The host's own time may have moved through writes since the time was set, so the value that
  // Close will restore is the one reported.
  if (file->pinnedTime) return DosDateTimeFromHost(*file->pinnedTime);
  struct stat info {};
  if (::fstat(file->fd.Get(), &info) != 0) return Fail(DosError::kAccessDenied);
  return DosDateTimeFromHost(info.st_mtime);
}

DosError DosFileSystem::SetFileTime(DosHandle handle, DosDateTime stamp) {
  OpenFile* file = HandleFile(handle);
  if (file == nullptr) return Fail(DosError::kInvalidHandle);
  auto hostTime = HostTimeFromDosDateTime(stamp);
  // An impossible stamp is refused even on the NUL device, which otherwise accepts and ignores it.
  if (!hostTime) return Fail(DosError::kInvalidData);
  if (file->isNul) return DosError::kNone;
  const HostDrive* drive = UnitDrive(file->drive);
  if (drive != nullptr && IsReadOnlyKind(drive->kind)) return Fail(DosError::kAccessDenied);
  struct timespec times[2] = {{0, UTIME_OMIT}, {*hostTime, 0}};
  if (::futimens(file->fd.Get(), times) != 0 &&
      ::utimensat(AT_FDCWD, FdPath(file->fd.Get()).c_str(), times, 0) != 0) {
    return Fail(DosError::kAccessDenied);
  }
  file->pinnedTime = *hostTime;  // later writes must not move it
  return DosError::kNone;
}

// ---------------------------------------------------------------------------
// Names

DosError DosFileSystem::Delete(std::string_view path) {
  auto r = Resolve(path, true);
  if (!r) return Fail(r.Error());
  // Must come before the device test, since the root has no last component to look at.
  if (r->dos.IsRoot()) return Fail(DosError::kFileNotFound);
  if (DosDeviceOf(r->dos.components.back()) != DosDevice::kNone) {
    return Fail(DosError::kAccessDenied);
  }
  if (!r->Exists()) return Fail(r->blocked ? DosError::kAccessDenied : DosError::kFileNotFound);
  if (r->IsDirectory()) return Fail(DosError::kAccessDenied);
  if (r->dos.trailingSeparator) return Fail(DosError::kPathNotFound);
  if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  std::uint8_t attributes =
      ReadDosAttributes(r->EntryPath().c_str(), r->info, options_.useExtendedAttributes);
  // The host would not stop this: unlinking needs write permission on the directory, not on the
  // file, so the DOS rule has to be applied here.
  if (attributes & kDosAttrReadOnly) return Fail(DosError::kAccessDenied);
  if (DosError injected = TakeInjectedFault(r->dos.drive, FileCall::kDelete); injected != DosError::kNone) {
    return Fail(injected);
  }
  if (observer_) observer_->BeforeChange(r->dos.Text(), true);
  if (::unlinkat(r->parent.Get(), r->hostName.c_str(), 0) != 0) return Fail(FromErrno(errno));
  // names_ must follow each change made on the host; otherwise a later lookup could still be given
  // the removed name.
  names_.Note(r->parent.Get(), r->dos.components.back(), std::nullopt);
  if (observer_) observer_->Deleted(r->dos.Text());
  return DosError::kNone;
}

DosError DosFileSystem::Rename(std::string_view from, std::string_view to) {
  auto fromPath = ParsePath(from, false);
  auto toPath = ParsePath(to, false);
  // Compared before either path is resolved, so a rename across drives fails without waking the
  // critical-error hook. Letters are compared, not units, so two letters of one drive count as
  // different devices.
  if (fromPath && toPath && fromPath->drive != toPath->drive) {
    return Fail(DosError::kNotSameDevice);
  }
  auto source = Resolve(from, true);
  if (!source) return Fail(source.Error());
  auto target = Resolve(to, true);
  if (!target) {
    return Fail(target.Error() == DosError::kFileNotFound ? DosError::kPathNotFound
                                                          : target.Error());
  }
  if (source->dos.drive != target->dos.drive) return Fail(DosError::kNotSameDevice);
  if (source->dos.IsRoot() || !source->Exists()) return Fail(DosError::kFileNotFound);
  if ((source->dos.trailingSeparator && !source->IsDirectory()) || target->dos.trailingSeparator) {
    return Fail(DosError::kPathNotFound);
  }
  // A DOS rename never replaces anything, and renaming an entry to the name it already has is
  // refused too.
  if (target->dos.IsRoot() || target->Exists() || target->blocked) {
    return Fail(DosError::kAccessDenied);
  }
  if (IsReadOnlyKind(UnitDrive(source->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  if (source->IsDirectory()) {
    // A directory may change its name but not its place.
    DosPath a = source->dos;
    DosPath b = target->dos;
    a.components.pop_back();
    b.components.pop_back();
    // Only the last component may differ: \A\B to \A\C passes, \A\B to \C\B does not.
    if (a.components != b.components) return Fail(DosError::kAccessDenied);
  }
  if (DosError injected = TakeInjectedFault(source->dos.drive, FileCall::kRename); injected != DosError::kNone) {
    return Fail(injected);
  }
  if (observer_) {
    observer_->BeforeChange(source->dos.Text(), true);
    observer_->BeforeChange(target->dos.Text(), false);
  }
  // RENAME_NOREPLACE has the host itself refuse a target that has appeared since Resolve looked; a
  // plain rename would overwrite it.
  if (::renameat2(source->parent.Get(), source->hostName.c_str(), target->parent.Get(),
                  target->hostName.c_str(), RENAME_NOREPLACE) != 0) {
    return Fail(errno == EEXIST ? DosError::kAccessDenied : FromErrno(errno));
  }
  // Two records for one change: the old name is gone, and the new one leads to the host name just
  // given.
  names_.Note(source->parent.Get(), source->dos.components.back(), std::nullopt);
  names_.Note(target->parent.Get(), target->dos.components.back(), target->hostName);
  if (observer_) {
    observer_->Renamed(source->dos.Text(), target->dos.Text(), RealPathOf(target->parent.Get()) / target->hostName,
                       source->IsDirectory());
  }
  return DosError::kNone;
}

DosResult<std::uint8_t> DosFileSystem::GetAttributes(std::string_view path) {
  auto r = Resolve(path, false);
  if (!r) return Fail(r.Error());
  // The root has no directory entry in DOS and therefore no attributes to report.
  if (r->dos.IsRoot() || !r->Exists()) return Fail(DosError::kFileNotFound);
  if (r->dos.trailingSeparator && !r->IsDirectory()) return Fail(DosError::kPathNotFound);
  return ReadDosAttributes(r->EntryPath().c_str(), r->info, options_.useExtendedAttributes);
}

DosError DosFileSystem::SetAttributes(std::string_view path, std::uint8_t attributes) {
  // These two bits describe what an entry is and cannot be changed, so they are refused before the
  // path is even looked at.
  if (attributes & (kDosAttrVolume | kDosAttrDirectory)) return Fail(DosError::kAccessDenied);
  auto r = Resolve(path, true);
  if (!r) return Fail(r.Error());
  if (r->dos.IsRoot() || !r->Exists()) return Fail(DosError::kFileNotFound);
  if (r->dos.trailingSeparator && !r->IsDirectory()) return Fail(DosError::kPathNotFound);
  if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  // Fail lets kNone through unchanged, so success and failure share this line.
  return Fail(WriteDosAttributes(r->EntryPath().c_str(), r->info, attributes,
                                 options_.useExtendedAttributes));
}

DosError DosFileSystem::MakeDirectory(std::string_view path) {
  auto r = Resolve(path, true);
  if (!r) return Fail(r.Error() == DosError::kFileNotFound ? DosError::kPathNotFound : r.Error());
  // An existing name is access denied, whether it is a file or a directory. The root test also
  // protects the use of the last component below.
  if (r->dos.IsRoot() || r->Exists() || r->blocked) return Fail(DosError::kAccessDenied);
  if (DosDeviceOf(r->dos.components.back()) != DosDevice::kNone) {
    return Fail(DosError::kAccessDenied);
  }
  if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  if (DosError injected = TakeInjectedFault(r->dos.drive, FileCall::kMakeDirectory); injected != DosError::kNone) {
    return Fail(injected);
  }
  if (observer_) observer_->BeforeChange(r->dos.Text(), false);
  if (::mkdirat(r->parent.Get(), r->hostName.c_str(), 0777) != 0) {
    return Fail(errno == ENOENT ? DosError::kPathNotFound : DosError::kAccessDenied);
  }
  names_.Note(r->parent.Get(), r->dos.components.back(), r->hostName);
  // The new directory has not been opened, so its host path is put together from the parent's path
  // and the name.
  if (observer_) observer_->DirectoryMade(r->dos.Text(), RealPathOf(r->parent.Get()) / r->hostName);
  return DosError::kNone;
}

DosError DosFileSystem::RemoveDirectory(std::string_view path) {
  auto r = Resolve(path, true);
  if (!r) return Fail(r.Error() == DosError::kFileNotFound ? DosError::kPathNotFound : r.Error());
  if (r->dos.IsRoot()) return Fail(DosError::kAccessDenied);
  if (!r->IsDirectory()) return Fail(DosError::kPathNotFound);
  if (IsReadOnlyKind(UnitDrive(r->dos.drive)->kind)) return Fail(DosError::kAccessDenied);
  // No letter of this unit may stand in the directory.
  const HostDrive* unit = UnitDrive(r->dos.drive);
  std::string text = r->dos.DirectoryText();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // Aliases lead to the same HostDrive, so comparing pointers finds the letters of one unit.
    // Only an exact match needs testing: if a letter stands deeper, the directory is not empty and
    // the host refuses to remove it.
    if (UnitDrive(static_cast<char>('A' + i)) == unit && slots_[i].currentDirectory == text) {
      return Fail(DosError::kCurrentDirectory);
    }
  }
  std::uint8_t attributes =
      ReadDosAttributes(r->EntryPath().c_str(), r->info, options_.useExtendedAttributes);
  if (attributes & kDosAttrReadOnly) return Fail(DosError::kAccessDenied);
  if (observer_) observer_->BeforeChange(r->dos.Text(), true);
  // AT_REMOVEDIR works on empty directories only, which gives DOS's rule against removing a
  // directory with contents.
  if (::unlinkat(r->parent.Get(), r->hostName.c_str(), AT_REMOVEDIR) != 0) {
    return Fail(DosError::kAccessDenied);
  }
  names_.Note(r->parent.Get(), r->dos.components.back(), std::nullopt);
  if (observer_) observer_->DirectoryRemoved(r->dos.Text());
  return DosError::kNone;
}

void DosFileSystem::NoteContentCopied(std::string_view original, std::string_view copy) {
  if (!observer_) return;
  // The paths are only parsed into their full DOS form; no drive is checked or opened. One that
  // does not parse means no announcement, and the caller is not told.
  auto from = ParsePath(original, false);
  auto to = ParsePath(copy, false);
  if (from && to) observer_->ContentCopied(from->Text(), to->Text());
}

void DosFileSystem::NoteTextEdited(std::string_view path, const std::optional<std::string>& oldBytes) {
  if (!observer_) return;
  if (auto parsed = ParsePath(path, false)) observer_->TextEdited(parsed->Text(), oldBytes);
}

// Works on the text alone, so the file need not exist and wildcards are allowed, but the drive
// must be present.
DosResult<std::string> DosFileSystem::TrueName(std::string_view path) {
  auto parsed = ParsePath(path, true);
  if (!parsed) return Fail(parsed.Error());
  if (UnitDrive(parsed->drive) == nullptr) return Fail(DosError::kInvalidDrive);
  return parsed->Text();
}

DosResult<std::filesystem::path> DosFileSystem::HostPath(std::string_view path) {
  auto r = Resolve(path, false);
  if (!r) return Fail(r.Error());
  if (!r->Exists()) return Fail(DosError::kFileNotFound);
  // The caller is going to open the returned path itself, so a member that is read on demand has
  // to be in place before the path is given out.
  if (DosError fetched = FetchImageMember(*r); fetched != DosError::kNone) return Fail(fetched);
  char buffer[PATH_MAX];
  ssize_t n = ::readlink(r->EntryPath().c_str(), buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return Fail(DosError::kAccessDenied);
  return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n)));
}

// ---------------------------------------------------------------------------
// Search

DosError DosFileSystem::FindFirst(std::string_view pattern, std::uint8_t attributeMask,
                                  FindData& data) {
  data = FindData{};
  auto parsed = ParsePath(pattern, true);
  if (!parsed) {
    // A search that cannot match anything ends with no more files, not with file not found.
    return Fail(parsed.Error() == DosError::kFileNotFound ? DosError::kNoMoreFiles
                                                          : parsed.Error());
  }
  if (UnitDrive(parsed->drive) == nullptr) return Fail(DosError::kInvalidDrive);
  if (parsed->IsRoot() || parsed->trailingSeparator) return Fail(DosError::kPathNotFound);
  DosError ready = CheckReady(parsed->drive, DiskOperation::kRead);
  if (ready != DosError::kNone) return Fail(ready);
  auto tree = HostTree::Open(*UnitDrive(parsed->drive)->Root());
  if (!tree) return Fail(DosError::kDriveNotReady);
  // The number of directories above the pattern; 0 means that the search runs in the root.
  std::size_t depth = parsed->components.size() - 1;
  auto dir = tree->OpenDirectory(parsed->components, depth);
  if (!dir) return Fail(DosError::kPathNotFound);
  auto patternFcb = ToFcbName(parsed->components.back(), true);
  if (!patternFcb) return Fail(DosError::kNoMoreFiles);
  struct stat dirInfo {};
  ::fstat(dir->Get(), &dirInfo);

  // A mask with the volume bit finds the label and nothing else, even when other bits are set as
  // well.
  if (attributeMask & kDosAttrVolume) {
    // Only the volume label, which lives in the root.
    const auto& label = UnitDrive(parsed->drive)->Label();
    if (depth == 0 && label && !label->empty()) {
      FcbName fcb = LabelFcb(*label);
      if (FcbMatches(*patternFcb, fcb)) {
        FindEntry e = EntryFor(LabelFindName(fcb), dirInfo, kDosAttrVolume);
        data.pending.push_back(std::move(e));
      }
    }
  } else {
    // Only subdirectories have these two entries, and they are shown only to a search that asks
    // for directories.
    if (depth > 0 && (attributeMask & kDosAttrDirectory)) {
      // Both entries carry the subdirectory's own stamp, as mkdir writes them.
      for (const char* dot : {".", ".."}) {
        if (FcbMatches(*patternFcb, *ToFcbName(dot, false))) {
          data.pending.push_back(EntryFor(dot, dirInfo, kDosAttrDirectory));
        }
      }
    }
    for (auto& [dosName, hostName] : tree->List(dir->Get())) {
      auto fcb = ToFcbName(dosName, false);
      if (!fcb || !FcbMatches(*patternFcb, *fcb)) continue;
      struct stat info {};
      auto entry = tree->OpenEntry(dir->Get(), hostName, &info);
      // Entries that DOS may not reach are left out of the listing without an error.
      if (!entry) continue;
      std::uint8_t attributes =
          ReadDosAttributes(FdPath(entry->Get()).c_str(), info, options_.useExtendedAttributes);
      constexpr std::uint8_t kSpecial = kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory;
      // Hidden, system and directory entries need their bit in the mask. A hidden file (22h) is
      // skipped with mask 0 and found with mask 02h; read-only and archive never exclude a file.
      if ((attributes & kSpecial & ~attributeMask) != 0) continue;
      data.pending.push_back(EntryFor(dosName, info, attributes));
    }
  }
  if (data.pending.empty()) return Fail(DosError::kNoMoreFiles);
  data.entry = data.pending.front();
  data.next = 1;
  return DosError::kNone;
}

DosError DosFileSystem::FindNext(FindData& data) {
  // Clearing the list leaves next equal to the size, 0, so further calls give the same answer. An
  // untouched FindData ends here as well.
  if (data.next >= data.pending.size()) {
    data.pending.clear();
    data.next = 0;
    return Fail(DosError::kNoMoreFiles);
  }
  data.entry = data.pending[data.next++];
  return DosError::kNone;
}

// ---------------------------------------------------------------------------
// Drives

DiskFreeSpace DosFileSystem::GetDiskFreeSpace(char letter) {
  if (letter == 0) letter = currentDrive_;
  // Starts out with FFFFh sectors per cluster and kInvalidDrive, so the failure paths need only
  // fill in a different error.
  DiskFreeSpace invalid;
  const HostDrive* drive = UnitDrive(letter);
  if (drive == nullptr) {
    Fail(DosError::kInvalidDrive);
    return invalid;
  }
  DosError ready = CheckReady(letter, DiskOperation::kRead);
  if (ready != DosError::kNone) {
    invalid.error = Fail(ready);
    return invalid;
  }
  if (const ImageMedium* image = drive->Image()) {
    // The figures of the image itself; nothing can be written to it.
    if (image->geometry) {
      DiskFreeSpace figures;
      figures.sectorsPerCluster = image->geometry->sectorsPerCluster;
      figures.bytesPerSector = image->geometry->bytesPerSector;
      // The answer has 16 bits for the cluster count, so a larger count is reported as 65535 and
      // not cut to its low bits.
      figures.totalClusters = static_cast<std::uint16_t>(std::min<std::uint32_t>(image->geometry->totalClusters, 0xFFFF));
      figures.freeClusters = 0;
      figures.error = DosError::kNone;
      return figures;
    }
    return FreeSpaceFromHost(HostSpace{image->capacity, 0}, drive->kind);
  }
  auto space = options_.spaceSource(*drive->Root());
  if (!space) {
    invalid.error = Fail(DosError::kGeneralFailure);
    return invalid;
  }
  // A drive with a set capacity pretends to be that size, whatever host disk lies beneath it.
  if (drive->capacity) {
    // The cluster size follows from the capacity and is needed before the contents can be counted.
    // At 1474560 bytes a cluster is one sector, so a 1000-byte file uses 1024.
    std::uint64_t clusterBytes = FreeSpaceFromHost(HostSpace{*drive->capacity, 0}, drive->kind)
                                     .sectorsPerCluster * std::uint64_t{512};
    std::uint64_t used = BytesInUse(*drive->Root(), clusterBytes);
    std::uint64_t left = used < *drive->capacity ? *drive->capacity - used : 0;
    // Free space is what the contents leave over, but never more than the host can really store.
    // Contents larger than the capacity leave 0.
    space = HostSpace{*drive->capacity, std::min(space->freeBytes, left)};
  }
  if (drive->kind == DriveKind::kCdRom) space->freeBytes = 0;
  return FreeSpaceFromHost(*space, drive->kind);
}

DosResult<DriveParameterBlock> DosFileSystem::GetDriveParameterBlock(char letter) {
  if (letter == 0) letter = currentDrive_;
  const HostDrive* drive = UnitDrive(letter);
  // Remote and CD-ROM drives have no parameter block in DOS, so they are answered like an invalid
  // drive.
  if (drive == nullptr || drive->kind == DriveKind::kRemote || drive->kind == DriveKind::kCdRom) {
    return Fail(DosError::kInvalidDrive);
  }
  DiskFreeSpace space = GetDiskFreeSpace(letter);
  if (!space.Valid()) return Fail(space.error);
  BootSectorFields boot = BootSectorOf(*UnitDrive(letter), space);
  DriveParameterBlock dpb;
  // The letter asked about, so an alias gets its own number although it shares the unit's figures.
  dpb.drive = static_cast<std::uint8_t>(AsciiUpper(letter) - 'A');
  // Units count within the driver: floppies among floppies, hard disks among
  // hard disks; every RAM drive is unit 0 of its own driver.
  std::uint8_t unit = 0;
  if (drive->kind != DriveKind::kRam) {
    // Counts the drives of the same kind on lower letters: with hard disks at C: and E:, E:
    // becomes unit 1. Alias slots hold no drive and are not counted.
    for (char l = 'A'; l < drive->letter; ++l) {
      const Slot* s = SlotFor(l);
      if (s->drive && s->drive->kind == drive->kind) ++unit;
    }
    if (const Slot* s = SlotFor(letter); s->aliasOf) ++unit;  // B: of a single floppy
  }
  dpb.unit = unit;
  dpb.bytesPerSector = boot.bytesPerSector;
  dpb.sectorsPerCluster = boot.sectorsPerCluster;
  dpb.numberOfFats = boot.numberOfFats;
  dpb.rootEntries = boot.rootEntries;
  dpb.totalClusters = space.totalClusters;
  dpb.mediaDescriptor = boot.mediaDescriptor;
  return dpb;
}

DosResult<BootSectorFields> DosFileSystem::ReadBootSector(char letter) {
  if (letter == 0) letter = currentDrive_;
  const HostDrive* drive = UnitDrive(letter);
  if (drive == nullptr || drive->kind == DriveKind::kRemote || drive->kind == DriveKind::kCdRom) {
    return Fail(DosError::kInvalidDrive);
  }
  DiskFreeSpace space = GetDiskFreeSpace(letter);
  if (!space.Valid()) return Fail(space.error);
  // No sector is read from the host. The fields come from an image's geometry or are derived from
  // the drive kind and its space figures.
  return BootSectorOf(*UnitDrive(letter), space);
}

DosResult<bool> DosFileSystem::IsRemovable(char letter) {
  if (letter == 0) letter = currentDrive_;
  const HostDrive* drive = UnitDrive(letter);
  if (drive == nullptr) return Fail(DosError::kInvalidDrive);
  if (drive->kind == DriveKind::kCdRom) return Fail(DosError::kInvalidFunction);
  return drive->Removable();
}

DosResult<std::uint16_t> DosFileSystem::DeviceAttributes(char letter) {
  if (letter == 0) letter = currentDrive_;
  const HostDrive* drive = UnitDrive(letter);
  if (drive == nullptr) return Fail(DosError::kInvalidDrive);
  // CD-ROM drives reach DOS through the network redirector, so they answer remote.
  if (drive->kind == DriveKind::kRemote || drive->kind == DriveKind::kCdRom) return kDeviceRemote;
  return kDeviceLocal;
}

DosResult<std::uint8_t> DosFileSystem::LogicalDriveMap(char letter) {
  if (letter == 0) letter = currentDrive_;
  const HostDrive* drive = UnitDrive(letter);
  if (drive == nullptr) return Fail(DosError::kInvalidDrive);
  if (drive->kind == DriveKind::kRemote || drive->kind == DriveKind::kCdRom) {
    return Fail(DosError::kInvalidFunction);
  }
  bool shared = false;
  for (const Slot& s : slots_) shared = shared || (s.aliasOf && *s.aliasOf == drive->letter);
  // 0 tells the program that the unit has just one letter. Otherwise the answer is the letter last
  // used, counted from 1, so B: gives 2.
  if (!shared) return std::uint8_t{0};
  return static_cast<std::uint8_t>(lastLetterOfUnit_[static_cast<std::size_t>(drive->letter - 'A')] -
                                   'A' + 1);
}

bool DosFileSystem::IsCdRom(char letter) const {
  const HostDrive* drive = UnitDrive(letter);
  return drive != nullptr && drive->kind == DriveKind::kCdRom;
}

DosResult<std::optional<std::string>> DosFileSystem::VolumeLabel(char letter) {
  if (letter == 0) letter = currentDrive_;
  const HostDrive* drive = UnitDrive(letter);
  if (drive == nullptr) return Fail(DosError::kInvalidDrive);
  DosError ready = CheckReady(letter, DiskOperation::kRead);
  if (ready != DosError::kNone) return Fail(ready);
  drive = UnitDrive(letter);  // the hook may have changed the table
  if (drive == nullptr) return Fail(DosError::kInvalidDrive);
  const std::optional<std::string>& label = drive->Label();
  // A disk without a label is a valid answer and stays distinct from an error: the call succeeds
  // and holds an empty optional.
  if (!label || label->empty()) return std::optional<std::string>{};
  // DOS labels have at most eleven characters; a longer host label is cut here as it is in
  // LabelFcb.
  return std::optional<std::string>{DosUpper(label->substr(0, 11))};
}

}  // namespace qm
