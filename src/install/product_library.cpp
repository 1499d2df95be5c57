/*
 * Finds the product library, reads its header and member directory into memory, and can exchange
 * it for another one during the run. Locate settles the path without opening the file. Load opens
 * that path, checks and reads it, and sets loaded_ only after the last read has succeeded. Reset
 * chains Locate, Release and Load for a new path, so the three share path_, source_ and loaded_,
 * and their order matters.
 */
#include "install/product_library.h"

#include <cstdio>

#include "base/ascii_text.h"
#include "library/library_directory.h"
#include "library/library_header.h"
#include "library/library_trailer.h"
#include "machine/scoped_handle.h"
#include "script/script_sources.h"

namespace qm {
namespace {

constexpr std::string_view kHeaderDumpFile = "DORVE.HDR";
constexpr std::string_view kHeaderDumpRule = "\n==============================";

// The directory must already end in a backslash, because the pattern and the found name are joined
// straight to it. The mask 0x07 lets read-only, hidden and system files match as well.
std::optional<std::string> FirstMatch(DosFileSystem& files, const std::string& directory, std::string_view pattern) {
  FindData found;
  if (files.FindFirst(directory + std::string(pattern), 0x07, found) != DosError::kNone) return std::nullopt;
  return directory + found.entry.name;
}

// The one-moment notice around a load, closed on every path.
class OneMoment {
 public:
  OneMoment(Prompts& prompts, bool show) : prompts_(prompts), shown_(show) {
    if (shown_) prompts_.ShowOneMoment(true);
  }
  ~OneMoment() {
    if (shown_) prompts_.ShowOneMoment(false);
  }
  // A copy would take the notice down a second time, so the object stays with the scope that made
  // it.
  OneMoment(const OneMoment&) = delete;
  OneMoment& operator=(const OneMoment&) = delete;

 private:
  Prompts& prompts_;
  bool shown_;
};

}  // namespace

// The text of message 187 has no place for an argument, so the path is put behind it after a
// colon.
std::string MessageWithPath(const MessageCatalog& catalog, int message, std::string_view path) {
  return catalog.GetMessage(message) + ": " + std::string(path);
}

// A named library wins over appended data, and both win over the search of the source directory.
// When the search finds nothing, path_ keeps its former value, so callers must go by the result.
bool ProductLibrary::Locate(InstallContext& context, const LibrarySource& source) {
  source_ = source;
  found_ = false;
  if (!source.namedLibrary.empty()) {
    path_ = source.namedLibrary;
    named_ = true;
    found_ = true;
  } else if (source.appended) {
    path_ = source.programFile;
    found_ = true;
  } else {
    std::string directory = context.installFromDirectory;
    // An empty directory becomes "\", the root of the current drive; "A:\DISK" becomes "A:\DISK\".
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    std::optional<std::string> found = FirstMatch(files_, directory, "*.001");
    if (!found) found = FirstMatch(files_, directory, "*.PVL");
    if (found) {
      path_ = *found;
      found_ = true;
    }
  }
  return found_;
}

bool ProductLibrary::Load(InstallContext& context, bool atInterpreterStart,
                          const std::function<std::optional<std::string>()>& swapDirectory) {
  if (loaded_) return true;
  // The destructor takes the notice down on each return below, the error returns included.
  OneMoment notice(context.prompts, !atInterpreterStart);
  DosResult<DosHandle> opened = files_.Open(path_, DosAccess::kRead);
  if (!opened) {
    context.reporter.ReportFatalText(MessageWithPath(context.catalog, library_message::kNoLibrary, path_), context.line);
    return false;
  }
  ScopedHandle handle(files_, *opened);
  DosFileByteSource file(files_, handle.Get());
  auto unreadable = [&] {
    context.reporter.ReportFatalText(context.catalog.GetMessage(library_message::kReadingAFile, {path_}), context.line);
    return false;
  };

  image_ = LibraryImage{};
  // Both conditions are needed: with a named library the program file may still carry data, but
  // path_ then names another file, which is read as a separate library.
  const bool appended = path_ == source_.programFile && source_.appended;
  if (appended) {
    std::optional<TrailerLocation> location = LocateLibraryTrailer(file);
    if (!location) return unreadable();
    image_.form = LibraryForm::kAppended;
    image_.trailer = location;
    image_.offsets = location->trailer.offsets;
    // Widened before the addition, so an offset near the top of 32 bits cannot wrap. An offset of
    // 1000 gives 1006.
    image_.dataBase = std::uint64_t{image_.offsets.data} + 6;
  } else {
    std::optional<LibraryOffsets> offsets = ReadLibraryFileOffsets(file);
    if (!offsets) return unreadable();
    image_.form = LibraryForm::kSeparateFile;
    image_.offsets = *offsets;
  }
  const std::uint32_t header = image_.offsets.header;
  const std::uint32_t directoryOffset = image_.offsets.directory;
  // Offsets past the end of the file are a directory of the wrong length.
  const bool headerInside = header <= file.Size();
  const DirectoryCheck check =
      headerInside ? CheckDirectory(file, header, directoryOffset) : DirectoryCheck{DirectoryStatus::kBadLength, 0};
  switch (check.status) {
    case DirectoryStatus::kOk: break;
    case DirectoryStatus::kUnreadable: return unreadable();
    default:
      context.reporter.ReportError(DirectoryErrorCode(check.status), context.line);
      return false;
  }
  switch (directory_.Load(file, std::uint64_t{directoryOffset} + 6, check.memberCount, swapDirectory)) {
    case DirectoryLoad::kOk: break;
    case DirectoryLoad::kUnreadable: return unreadable();
    case DirectoryLoad::kSwapNotCreated:
      context.reporter.ReportError(library_error::kSwapFileNotCreated, context.line);
      return false;
  }
  // EditMember can change the records later, so the destinations as read are copied out here for
  // StoredDestination.
  destinations_.assign(directory_.Count(), 0);
  for (std::size_t r = 0; r < directory_.Count(); ++r) destinations_[r] = directory_.Get(r).destination;
  HeaderReadResult read = ReadLibraryHeader(file, header);
  if (read.status != HeaderReadStatus::kOk) return unreadable();
  image_.header = std::move(read.header);
  image_.firstVolumeLimit = directoryOffset;
  handle.Close();
  // Set only now, so that after a failure above the next call reads the library again instead of
  // returning early.
  loaded_ = true;
  if (context.headerDump) WriteHeaderDump(context);
  return true;
}

// loaded_ is cleared first, or Load would return at once with the old library. The copied source
// keeps programFile and appended, which Load compares with the path. Locate comes before Release,
// so a failed search leaves the old directory in memory although Loaded() is already false.
bool ProductLibrary::Reset(InstallContext& context, const std::string& path,
                           const std::function<std::optional<std::string>()>& swapDirectory) {
  loaded_ = false;
  queue = FileQueueState{};
  LibrarySource source = source_;
  source.namedLibrary = path;
  if (!Locate(context, source)) return false;
  Release();
  if (!Load(context, false, swapDirectory)) return false;
  currentVolume = 1;
  volumeOpened = false;
  return true;
}

void ProductLibrary::Release() {
  directory_.Release();
  destinations_.clear();
  image_ = LibraryImage{};
  loaded_ = false;
}

void ProductLibrary::WriteHeaderDump(InstallContext& context) {
  DosResult<DosHandle> opened = files_.Open(kHeaderDumpFile, DosAccess::kReadWrite);
  // Opening comes first and creating second, so that the dumps already in the file are kept and
  // this one goes behind them. If neither works, the dump is left out without a report.
  if (!opened) opened = files_.Create(kHeaderDumpFile);
  if (!opened) return;
  ScopedHandle handle(files_, *opened);
  files_.Seek(handle.Get(), 0, DosSeek::kFromEnd);
  // The third value is a full year and is printed less 1900: 1995 gives 95, 2003 gives 103.
  const std::array<int, 6> now = context.now ? context.now() : std::array<int, 6>{};
  std::string text(kHeaderDumpRule);
  char line[600];
  // "%02.0i" is the dump's own format: the precision wins over the 0 flag,
  // so a zero prints as two blanks. The compiler's note on it is expected.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  std::snprintf(line, sizeof line, "\nDate: %02.0i/%02.0i/%02.0i  Time: %02.0i:%02.0i:%02.0i", now[0], now[1],
                now[2] - 1900, now[3], now[4], now[5]);
#pragma GCC diagnostic pop
  text += line;
  // The buffer cuts a long statement: with a line number of up to four digits, 592 characters of
  // it fit.
  std::snprintf(line, sizeof line, "\n%4d  %s", context.line, context.statementText.c_str());
  text += line;
  text += kHeaderDumpRule;
  for (std::size_t r = 0; r < directory_.Count(); ++r) {
    const MemberRecord& member = directory_.Get(r);
    text += "\n" + member.name + " \nGroups: ";
    for (std::uint16_t group : member.groups) {
      // Zero entries are left out of the list: 3, 0, 12 prints as "  3  12 ".
      if (group == 0) continue;
      std::snprintf(line, sizeof line, "%3d ", group);
      text += line;
    }
    text += "\n";
  }
  files_.Write(handle.Get(), std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace qm
