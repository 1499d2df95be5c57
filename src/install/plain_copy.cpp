/*
 * Copies single files and whole directory trees between DOS paths. CopyPlainFile checks both
 * paths, writes the bytes to a temporary in the target directory and renames it to the target name
 * at the end, reporting failures itself. CopyDirectoryTree resolves and checks the two
 * directories, then hands over to TreeWalk, which makes each target directory, calls CopyPlainFile
 * for the files of that level and calls itself for the directories below. Loops and overlaps are
 * found by comparing host paths, since different DOS paths can lead to one folder.
 */
#include "install/plain_copy.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>

#include "base/ascii_text.h"
#include "install/copy_questions.h"
#include "install/directory_path.h"
#include "install/pending_target.h"
#include "machine/presenter.h"
#include "machine/scoped_handle.h"
#include "values/full_path.h"

namespace qm {
namespace {

void Report(InstallContext& context, const std::string& text) { context.reporter.QueryContinue(text, context.line); }

void Report(InstallContext& context, int message, const std::string& path) {
  Report(context, context.catalog.GetMessage(message, {path}));
}

// "writing a file" has no place for the path: it follows the text.
void ReportWriting(InstallContext& context, const std::string& target) {
  Report(context, context.catalog.GetMessage(plain_copy_message::kWriting) + ": " + target);
}

void ShowInWindow(InstallContext& context, const std::string& text) {
  context.prompts.Windows().WriteWindowText(text);
  context.prompts.GetScreen().GetMachine().Present();
}

// The colon counts as a separator too, so "A:READ.ME" gives "READ.ME".
std::string LastComponent(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// A new name is one component: a name with a drive or a directory in it
// would put the file elsewhere.
bool IsOneComponent(std::string_view name) {
  return !name.empty() && name.find_first_of("\\:/") == std::string_view::npos && name != "." && name != "..";
}

std::optional<std::filesystem::path> HostPathOf(DosFileSystem& files, std::string_view path) {
  DosResult<std::filesystem::path> host = files.HostPath(path);
  if (!host) return std::nullopt;
  return *host;
}

// The host folder of path, or of its nearest existing parent when it does
// not exist yet.
std::optional<std::filesystem::path> NearestHostPath(DosFileSystem& files, std::string path) {
  // Cuts one component per round: "C:\NEW\SUB", "C:\NEW", then "C:\", whose backslash is kept
  // because "C:" alone would mean the current directory of the drive. Gives up once the root has
  // failed too.
  for (;;) {
    if (std::optional<std::filesystem::path> host = HostPathOf(files, path)) return host;
    const std::size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos || cut < 2 || path.size() <= 3) return std::nullopt;
    path.erase(cut == 2 ? 3 : cut);
  }
}

// Compares whole components, not just leading text: "/a/b/c" is within "/a/b", but "/a/bc" is not.
// Equal paths count as within.
bool HostWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  const std::string& i = inner.native();
  const std::string& o = outer.native();
  if (i == o) return true;
  if (i.size() <= o.size() || i.compare(0, o.size(), o) != 0) return false;
  return o.back() == '/' || i[o.size()] == '/';
}

// Collects the full list before the caller acts on it, so files made while the list is worked
// through cannot turn up in it. A search that fails or finds nothing gives an empty list.
std::vector<FindEntry> Entries(DosFileSystem& files, std::string_view pattern, std::uint8_t mask) {
  std::vector<FindEntry> entries;
  FindData data;
  for (DosError status = files.FindFirst(pattern, mask, data); status == DosError::kNone;
       status = files.FindNext(data)) {
    entries.push_back(data.entry);
  }
  return entries;
}

// The one-moment notice for the whole tree copy; left standing when the run
// ends inside the copy, as the exit restores the screen.
class OneMomentNotice {
 public:
  OneMomentNotice(Prompts& prompts, bool shown) : prompts_(prompts), shown_(shown) {
    if (shown_) prompts_.ShowOneMoment(true);
  }
  ~OneMomentNotice() {
    // The count is above zero while an exception unwinds the stack; that tells the end of the run
    // from a normal return.
    if (shown_ && std::uncaught_exceptions() == 0) prompts_.ShowOneMoment(false);
  }
  OneMomentNotice(const OneMomentNotice&) = delete;
  OneMomentNotice& operator=(const OneMomentNotice&) = delete;

 private:
  Prompts& prompts_;
  bool shown_;
};

// One walk over a source tree. The levels share levels_ and targetHost_, so an object serves a
// single copy.
class TreeWalk {
 public:
  TreeWalk(InstallContext& context, std::string target, const TreeCopyOptions& options)
      : context_(context), files_(context.files), target_(std::move(target)), options_(options) {}

  // directory is the full source path of the level, below its path relative to the top: empty at
  // first, then "SUB", then "SUB\DEEP". False means the copy was abandoned, and each level above
  // passes that on at once.
  bool CopyLevel(const std::string& directory, const std::string& below);

 private:
  // Without a callback the walk cannot be abandoned.
  bool Abandoned() const { return options_.abandoned && options_.abandoned(); }
  // A directory reached again (a link to a level above, or into the copy
  // being made) would be copied without end.
  bool Revisits(const std::filesystem::path& host) const;

  InstallContext& context_;
  DosFileSystem& files_;
  std::string target_;
  // Only a reference: the caller's options must outlive the walk.
  const TreeCopyOptions& options_;
  std::vector<std::filesystem::path> levels_;  // host folders of the levels being copied
  std::optional<std::filesystem::path> targetHost_;
};

// levels_ holds just the folders on the way down to the current one, not those already finished,
// so it catches loops without barring a folder that is linked from two places.
bool TreeWalk::Revisits(const std::filesystem::path& host) const {
  if (targetHost_ && HostWithin(host, *targetHost_)) return true;
  return std::find(levels_.begin(), levels_.end(), host) != levels_.end();
}

bool TreeWalk::CopyLevel(const std::string& directory, const std::string& below) {
  const std::string targetDirectory = CleanDosPath(below.empty() ? target_ : PathIn(target_, below));
  if (!options_.quietly) ShowInWindow(context_, "\n" + targetDirectory + (options_.directoriesOnly ? "" : "\n"));
  // The result is not looked at, so a directory that already exists does not stop the walk.
  files_.MakeDirectory(targetDirectory);
  // Has to follow MakeDirectory, as a new target may have no host folder before. Only the top
  // level sets it.
  if (below.empty()) targetHost_ = HostPathOf(files_, targetDirectory);
  std::optional<std::filesystem::path> host = HostPathOf(files_, directory);
  if (host) levels_.push_back(*host);

  // In a DOS search these bits add to the ordinary files instead of selecting: with neither
  // exclusion set the mask is 1 + 2 + 4 = 7.
  std::uint8_t mask = kDosAttrReadOnly;
  if (!options_.excludeHidden) mask |= kDosAttrHidden;
  if (!options_.excludeSystem) mask |= kDosAttrSystem;
  // directoriesOnly limits what is shown, not what is copied: the files are still copied, without
  // their names in the window.
  const bool quiet = options_.quietly || options_.directoriesOnly;
  for (const FindEntry& entry : Entries(files_, PathIn(directory, "*.*"), mask)) {
    // The result is ignored on purpose of the walk: a failed file has been reported by then, and a
    // skipped or failed one does not keep the others from being copied.
    CopyPlainFile(context_, PathIn(directory, entry.name), targetDirectory, {}, quiet);
    if (Abandoned()) return false;
  }

  // Hidden, system and read-only directories are passed over, whatever the
  // file options say.
  constexpr std::uint8_t kPassedOver = kDosAttrHidden | kDosAttrSystem | kDosAttrReadOnly;
  for (const FindEntry& entry : Entries(files_, PathIn(directory, "*.*"), kDosAttrDirectory | kPassedOver)) {
    // A search with the directory bit returns ordinary files as well, so the first test drops
    // those.
    if ((entry.attribute & kDosAttrDirectory) == 0 || (entry.attribute & kPassedOver) != 0) continue;
    // Drops "." and "..", which would lead back to this level and the one above.
    if (entry.name.empty() || entry.name.front() == '.') continue;
    const std::string level = PathIn(directory, entry.name);
    std::optional<std::filesystem::path> levelHost = HostPathOf(files_, level);
    // A directory without a host path cannot be checked for a loop, so it is passed over.
    if (!levelHost || Revisits(*levelHost)) continue;
    if (!CopyLevel(level, below.empty() ? entry.name : PathIn(below, entry.name))) return false;
  }
  if (host) levels_.pop_back();
  return true;
}

}  // namespace

// Brings a path into one form for comparing and joining: upper case, single backslashes, none at
// the end except in a root. "c:\\dos\\" becomes "C:\DOS", while "c:\" stays "C:\". Doubled
// backslashes at the start are joined as well.
std::string CleanDosPath(std::string_view path) {
  std::string normal;
  normal.reserve(path.size());
  for (char c : path) {
    if (c == '\\' && !normal.empty() && normal.back() == '\\') continue;
    normal.push_back(AsciiUpper(c));
  }
  while (normal.size() > 1 && normal.back() == '\\' && !(normal.size() == 3 && normal[1] == ':')) normal.pop_back();
  return normal;
}

// Everything that can be refused is checked before the temporary is made. kFailed means a message
// or the full-disk question has been shown; kSkipped means the user declined the replacement or
// pressed a key to stop.
PlainCopyResult CopyPlainFile(InstallContext& context, std::string_view source, std::string_view targetDirectory,
                              std::string_view newName, bool quiet) {
  using namespace plain_copy_message;
  DosFileSystem& files = context.files;
  const std::string from = CleanDosPath(source);
  std::string directory = CleanDosPath(targetDirectory);
  // "A:" alone would mean the current directory of the drive; the backslash makes it the root.
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  if (!IsValidFullPath(directory)) {
    Report(context, kBadDestination, directory);
    return PlainCopyResult::kFailed;
  }

  DosResult<DosHandle> opened = files.Open(from, DosAccess::kRead);
  if (!opened) {
    Report(context, kReading, from);
    return PlainCopyResult::kFailed;
  }
  ScopedHandle input(files, *opened);
  // Read now, applied to the copy once its bytes are written.
  DosResult<std::uint8_t> attributes = files.GetAttributes(from);
  DosResult<DosDateTime> stamp = files.GetFileTime(input.Get());
  if (!attributes || !stamp) {
    Report(context, kReading, from);
    return PlainCopyResult::kFailed;
  }

  const std::string name = newName.empty() ? LastComponent(from) : AsciiUpperCopy(TrimBlanksAndTabs(newName));
  const std::string target = CleanDosPath(PathIn(directory, name));
  if (!IsOneComponent(name) || !IsValidFullPath(target)) {
    Report(context, kCannotCreate, target);
    return PlainCopyResult::kFailed;
  }

  // Failure here is taken as "no such target". The value is needed again below, to decide on the
  // delete and to restore the attributes.
  DosResult<std::uint8_t> existing = files.GetAttributes(target);
  if (existing) {
    if ((*existing & kDosAttrDirectory) != 0) {
      Report(context, kCannotCreate, target);
      return PlainCopyResult::kFailed;
    }
    // A file copied onto itself would be lost with its old copy.
    const std::optional<std::filesystem::path> sourceHost = HostPathOf(files, from);
    // sourceHost is tested first because two missing host paths would compare equal.
    if (sourceHost && sourceHost == HostPathOf(files, target)) {
      Report(context, kBadDestination, directory);
      return PlainCopyResult::kFailed;
    }
    // Without readOnlyInquiry a read-only target is replaced unasked.
    if ((*existing & kDosAttrReadOnly) != 0 && context.readOnlyInquiry) {
      const std::vector<std::string> lines = context.catalog.GetMessageLines(kReadOnlyReplace, 70, {target});
      if (!context.prompts.AskYesNo(3, kCentred, "NONE", lines)) return PlainCopyResult::kSkipped;
    }
  }

  // Made in the target's own directory because a DOS rename cannot move a file to another drive.
  DosResult<UniqueFile> created = CreatePendingFile(files, directory);
  if (!created) {
    Report(context, kCannotCreate, target);
    return PlainCopyResult::kFailed;
  }
  // Optional so that reset() can close and delete the temporary early, before a message or
  // question waits for the user.
  std::optional<PendingTarget> pending;
  pending.emplace(files, std::move(*created));
  if (!quiet) ShowInWindow(context, "  " + name);

  const char drive = AsciiUpper(target[0]);
  // Asked once and then counted down: with 5000 bytes free, a block of 4000 leaves 1000 and a
  // second one no longer fits. An existing target still takes up its space here, so a replacement
  // needs room for both files.
  std::int64_t freeBytes =
      static_cast<std::int64_t>(std::min<std::uint64_t>(files.GetDiskFreeSpace(drive).FreeBytes(), kDosMaxBytes));
  std::vector<std::uint8_t> buffer(kPlainCopyBlock);
  for (;;) {
    DosResult<std::size_t> read = files.Read(input.Get(), buffer);
    if (!read) {
      Report(context, kReading, from);
      return PlainCopyResult::kFailed;
    }
    // Reading zero bytes is the end of the file; an empty source gives an empty copy.
    if (*read == 0) break;
    // The source is closed and the unfinished copy removed before the exit question. If the run
    // goes on after it, this file counts as skipped.
    if (AskStopOnKey(context)) {
      input.Close();
      pending.reset();
      context.prompts.ConfirmExit();
      return PlainCopyResult::kSkipped;
    }
    // The first block that does not fit ends this file: a cut-off copy is
    // never kept.
    if (freeBytes < static_cast<std::int64_t>(*read)) {
      pending.reset();
      AskGoOnAfterFullDisk(context, drive);
      return PlainCopyResult::kFailed;
    }
    DosResult<std::size_t> wrote = files.Write(pending->Handle(), std::span<const std::uint8_t>(buffer.data(), *read));
    if (!wrote) {
      pending.reset();
      ReportWriting(context, target);
      return PlainCopyResult::kFailed;
    }
    // DOS reports a full disk as a short write without an error, so the count has to be compared.
    if (*wrote != *read) {
      pending.reset();
      AskGoOnAfterFullDisk(context, drive);
      return PlainCopyResult::kFailed;
    }
    freeBytes -= static_cast<std::int64_t>(*read);
  }

  // The bytes are all there: a date that cannot be set is reported, and the
  // copy kept.
  if (files.SetFileTime(pending->Handle(), *stamp) != DosError::kNone) ReportWriting(context, target);
  input.Close();
  // A failed close is treated like a failed write, and the copy is not kept.
  if (!pending->CloseFile()) {
    pending.reset();
    ReportWriting(context, target);
    return PlainCopyResult::kFailed;
  }
  if (existing) {
    // DOS does not delete a read-only file, so the attributes are cleared first and put back if
    // the delete is refused.
    files.SetAttributes(target, 0);
    if (files.Delete(target) != DosError::kNone) {
      files.SetAttributes(target, *existing & kDosAttrSettable);
      pending.reset();
      Report(context, kCannotCreate, target);
      return PlainCopyResult::kFailed;
    }
  }
  if (!pending->MoveTo(target)) {
    pending.reset();
    Report(context, kCannotCreate, target);
    return PlainCopyResult::kFailed;
  }
  // The attributes go on last, under the final name. Their result is not checked: the file counts
  // as copied either way.
  files.SetAttributes(target, *attributes & kDosAttrSettable);
  return PlainCopyResult::kCopied;
}

// Puts the directory part of the pattern before each name found: "A:\DOCS\*.TXT" can give
// "A:\DOCS\READ.TXT". Read-only files are included, and the order is that of the search.
std::vector<std::string> PlainFilesMatching(DosFileSystem& files, std::string_view pattern) {
  const std::size_t cut = pattern.find_last_of("\\:");
  const std::string_view directory = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::vector<std::string> paths;
  for (const FindEntry& entry : Entries(files, pattern, 0)) {
    if ((entry.attribute & (kDosAttrDirectory | kDosAttrVolume | kDosAttrHidden | kDosAttrSystem)) != 0) continue;
    paths.push_back(std::string(directory) + entry.name);
  }
  return paths;
}

// True means that the walk reached its end, even if single files failed or were skipped. False
// means a refused source or destination, or an abandoned copy.
bool CopyDirectoryTree(InstallContext& context, std::string_view source, std::string_view target,
                       const TreeCopyOptions& options) {
  using namespace plain_copy_message;
  DosFileSystem& files = context.files;
  // Where the full name cannot be had, the path is used as it was given.
  DosResult<std::string> fullSource = files.TrueName(source);
  DosResult<std::string> fullTarget = files.TrueName(target);
  const std::string from = CleanDosPath(fullSource ? std::string_view(*fullSource) : source);
  const std::string to = CleanDosPath(fullTarget ? std::string_view(*fullTarget) : target);
  const std::optional<std::filesystem::path> sourceHost = HostPathOf(files, from);
  if (!IsDirectory(files, from) || !sourceHost) {
    Report(context, kBadSource, from);
    return false;
  }
  if (!IsValidFullPath(to)) {
    Report(context, kBadDestination, to);
    return false;
  }
  // A copy into its own tree would find itself again below.
  const std::optional<std::filesystem::path> targetHost = NearestHostPath(files, to);
  // For source "C:\A" and a new target "C:\A\NEW", the nearest existing folder is that of "C:\A"
  // itself, so the copy is refused before anything is created.
  if (targetHost && HostWithin(*targetHost, *sourceHost)) {
    Report(context, kBadDestination, to);
    return false;
  }
  OneMomentNotice notice(context.prompts, options.quietly);
  TreeWalk walk(context, to, options);
  return walk.CopyLevel(from, {});
}

}  // namespace qm
