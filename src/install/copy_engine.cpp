/*
 * Drives a run over the library's queued members, either a real copy or a measurement that uses
 * the same decisions. RunQueue settles the installation directory, then for each queued member
 * resolves the directory, decides about an existing target, and either adds up sizes or calls
 * CopyMember. A Run object carries the state of one pass: its options, log, window, byte count and
 * the last directory resolved. Problems with a single member go through MemberError and the loop
 * moves on, while a false from RunQueue ends the pass. Measuring leaves marks in the members'
 * queue states that a later install reads.
 */
#include "install/copy_engine.h"

#include <algorithm>
#include <memory>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "install/backup_name.h"
#include "install/copy_questions.h"
#include "install/copy_window.h"
#include "install/directory_path.h"
#include "install/file_queue.h"
#include "install/install_log.h"
#include "install/library_volumes.h"
#include "install/pending_target.h"
#include "library/member_unpack.h"
#include "machine/presenter.h"
#include "machine/scoped_handle.h"
#include "values/full_path.h"
#include "values/text_expansion.h"

namespace qm {

// State of one pass, built afresh by Measure and Install. It refers to the library in InstallState
// instead of copying it, so changes to queue states and to the queue count outlast the Run.
struct CopyEngine::Run {
  Run(InstallContext& context, InstallState& state, std::uint8_t copyOptions, bool measure)
      : options(copyOptions),
        measuring(measure),
        library(state.library),
        queue(context, state.library),
        volumes(context, state.library),
        window(context.prompts, context.catalog, copyOptions),
        log(context.files) {}

  std::uint8_t options;
  bool measuring;
  ProductLibrary& library;
  FileQueue queue;
  LibraryVolumes volumes;
  CopyWindow window;
  InstallLog log;
  std::int64_t queueSize = 0;       // lowered as members are done
  std::int64_t queueSizeAtStart = 0;
  int membersAtStart = 0;           // queued members when the run began
  int membersStarted = 0;
  // Empty until the first member is resolved. Destination 0 is a real value, the installation
  // directory itself, so it could not serve as the mark for none yet.
  std::optional<std::uint16_t> lastDestination;
  std::string directory;
  bool directoryUsable = false;
  // Set by CheckInterruption in the middle of a file; CopyMember then gives that file up and the
  // loop in RunQueue ends before the next member.
  bool userAborted = false;
  bool askedYes = false;            // the replacement question was answered yes for this file
  MeasuredSpace measured;
};

namespace {

std::string Expanded(InstallContext& context, std::string text) {
  // The expander keeps a line of its own, so it is brought up to the current script line before
  // each expansion.
  context.values.line = context.line;
  ExpandText(context.values, text);
  return text;
}

// Gives the text up to the first blank or tab after any leading ones; a text of nothing but blanks
// gives an empty string.
std::string FirstWord(std::string_view text) {
  const std::size_t start = SkipBlanksAndTabs(text, 0);
  std::size_t end = start;
  while (end < text.size() && !IsBlankOrTab(text[end])) ++end;
  return std::string(text.substr(start, end - start));
}

// A destination must be one full DOS path whose components go nowhere but
// down: "." and ".." would lead a library's entry out of its place.
bool SafeDirectory(std::string_view path) {
  if (!IsValidFullPath(path)) return false;
  // Starts behind the drive and root, so "C:\" has no component to check and passes. For
  // "C:\A\..\B" the parts read are "A" and then "..", which refuses the path.
  for (std::size_t at = 3; at < path.size();) {
    std::size_t end = path.find('\\', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

// Gives nothing both when the file cannot be opened and when its time cannot be read;
// DecideReplacement treats the two alike.
std::optional<DosDateTime> FileStamp(DosFileSystem& files, const std::string& path) {
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  ScopedHandle handle(files, *opened);
  DosResult<DosDateTime> stamp = files.GetFileTime(handle.Get());
  if (!stamp) return std::nullopt;
  return *stamp;
}

std::optional<std::uint32_t> FileSize(DosFileSystem& files, const std::string& path) {
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  ScopedHandle handle(files, *opened);
  // Seeking to the end returns the new position, which is the file's length.
  DosResult<std::uint32_t> end = files.Seek(handle.Get(), 0, DosSeek::kFromEnd);
  if (!end) return std::nullopt;
  return *end;
}

}  // namespace

// Runs the queue quietly without copying and returns the sums, or nothing when the run was broken
// off. An empty queue gives two zeros.
std::optional<MeasuredSpace> CopyEngine::Measure() {
  Run run(context_, state_, copy_option::kQuietly, true);
  const bool logging = state_.copy.logging;
  // Logging is off only for this run; the script's setting is put back before the result is looked
  // at, so a failed run restores it too.
  state_.copy.logging = false;
  const bool ran = RunQueue(run);
  state_.copy.logging = logging;
  if (!ran) return std::nullopt;
  // Rounds up to whole units of 2048 bytes: 2049 becomes 4096, while 2048 and 0 stay as they are.
  // The change in size is left unrounded.
  run.measured.requiredSpace = (run.measured.requiredSpace + 2047) / 2048 * 2048;
  return run.measured;
}

bool CopyEngine::Install(std::uint8_t options) {
  // Options given while the queue is empty are kept and joined to the next call. Install(0x80) on
  // an empty queue followed by Install(0x01) with members queued runs with 0x81, after which
  // nothing is pending.
  options |= state_.copy.pendingOptions;
  if (state_.library.queue.count == 0) {
    state_.copy.pendingOptions = options;
    return true;
  }
  state_.copy.pendingOptions = 0;
  Run run(context_, state_, options, false);
  return RunQueue(run);
}

// Takes one finished or skipped member off both the count and the byte total, then tells the hook.
// Neither figure goes below zero.
void CopyEngine::LowerQueue(Run& run, std::size_t r) {
  ProductLibrary& library = run.library;
  if (library.queue.count > 0) --library.queue.count;
  run.queueSize = std::max<std::int64_t>(0, run.queueSize - RoundedSize(library.Member(r).unpackedSize));
  if (hooks_.queueSizeChanged) hooks_.queueSizeChanged(run.queueSize);
}

// Writes the failure to the log before asking, so that it is recorded even if the user ends the
// installation at the question. When this returns, callers go on with the next member.
void CopyEngine::MemberError(Run& run, const std::string& text) {
  if (run.log.IsOpen()) run.log.Failure(text);
  context_.reporter.QueryContinue(text, context_.line);
}

bool CopyEngine::RunQueue(Run& run) {
  ProductLibrary& library = run.library;
  if (library.queue.count == 0) return true;
  run.queueSize = run.queue.QueueSize();
  run.queueSizeAtStart = run.queueSize;
  // These starting figures are kept because LowerQueue changes the live ones, and the percentage
  // and the queue bar need a fixed total.
  run.membersAtStart = library.queue.count;

  // The installation questions, when a member goes to the installation
  // directory and the script has not chosen one.
  const std::string& chosen = context_.installationDirectory;
  // Only a directory that begins with a drive counts as chosen; an empty or relative one leads to
  // the scan below.
  const bool hasDrive = chosen.size() >= 2 && chosen[1] == ':';
  if (!hasDrive) {
    bool needed = false;
    for (std::size_t r = 0; r < library.Count() && !needed; ++r) {
      const MemberRecord& member = library.Member(r);
      needed = member.queueState != 0 && NeedsInstallationDirectory(run, member.destination);
    }
    if (needed) {
      if (!hooks_.askInstallationTarget) {
        context_.reporter.ReportNotBuilt("Choosing the installation drive and directory", context_.line);
        return false;
      }
      // The questions come before the copy window opens and before the log's default name is built
      // from the directory they settle. A measuring run has no space figure to show yet and passes
      // 0.
      if (!hooks_.askInstallationTarget(run.measuring ? 0 : run.queueSize, run.measuring)) return false;
    }
  }

  if (!run.measuring) run.window.Open();
  if (state_.copy.logging && !run.measuring) {
    if (context_.logFileName.empty()) context_.logFileName = context_.installationDirectory + std::string(kDefaultLogName);
    // The log's folder is made first: on a fresh install it is the
    // installation directory, which the copy would make anyway.
    const std::size_t cut = context_.logFileName.find_last_of('\\');
    // A cut at 2 is the root, as in "C:\X.LOG", where there is nothing to make. "C:\APP\X.LOG"
    // cuts at 6 and makes "C:\APP".
    if (cut != std::string::npos && cut > 2) MakeDirectoryPath(context_.files, context_.logFileName.substr(0, cut));
    if (!run.log.Open(context_.logFileName)) {
      context_.reporter.ReportFatalText(context_.catalog.GetMessage(kLogNotOpenMessage, {context_.logFileName}),
                                        context_.line);
      return false;
    }
  }

  for (std::size_t r = 0; r < library.Count() && !run.userAborted; ++r) {
    const MemberRecord member = library.Member(r);
    if (member.queueState == 0) continue;
    // A wrong record kind ends the whole run, unlike an unknown packing, which costs only its own
    // member.
    if (member.kind != kMemberRecordKind) {
      context_.reporter.ReportError(copy_error::kBadRecordKind, context_.line);
      return false;
    }
    if (PackingOf(member.packingFlags) == MemberPacking::kUnknown) {
      MemberError(run, context_.catalog.GetMessage(copy_message::kUnknownPacking));
      continue;
    }
    // Neighbouring members with the same destination share one resolved directory, so its texts
    // are expanded and its levels made only when the destination changes.
    if (!run.lastDestination || *run.lastDestination != member.destination) {
      run.lastDestination = member.destination;
      std::optional<std::string> directory = TargetDirectory(run, member.destination);
      if (!directory) return false;
      run.directory = *directory;
      // The check comes first, so a refused path is never created. Measuring skips the creation
      // and leaves the disk's directories as they are.
      run.directoryUsable = SafeDirectory(run.directory) && (run.measuring || MakeDirectoryPath(context_.files, run.directory));
    }
    const std::string target = PathIn(run.directory, AsciiUpperCopy(member.name));
    // An unusable directory is reported for each member bound for it, since directoryUsable stays
    // false until the destination changes.
    if (!run.directoryUsable || !IsDosMemberName(member.name)) {
      MemberError(run, context_.catalog.GetMessage(copy_message::kCreatingBinary) + ": " + target);
      continue;
    }
    run.askedYes = false;
    bool existed = false;
    if (!DecideReplacement(run, r, target, existed)) {
      // Overwrites the whole queue state, so the flags the member was queued with are gone and a
      // later install finds the refusal instead.
      if (run.measuring) library.EditMember(r).queueState = queue_flag::kNoReplace;
      continue;
    }
    if (run.measuring) {
      const std::int64_t added = RoundedSize(member.unpackedSize);
      // Old and new file exist side by side while copying, so the space needed is their sum, but
      // the lasting change is their difference. With rounded sizes of 6144 new and 4096 old, the
      // need grows by 10240 and the change by 2048.
      if (std::optional<std::uint32_t> size = existed ? FileSize(context_.files, target) : std::nullopt) {
        const std::int64_t existing = RoundedSize(*size);
        run.measured.deltaSize += added - existing;
        run.measured.requiredSpace += added + existing;
        // Marks the replacement as settled, so that DecideReplacement lets the member through at
        // once in the install and the user is not asked again.
        library.EditMember(r).queueState = queue_flag::kMeasured;
      } else {
        // A new target needs its whole size: the figure a fresh install asks.
        run.measured.deltaSize += added;
        run.measured.requiredSpace += added;
      }
      continue;
    }
    if (hooks_.memberStarting) {
      ++run.membersStarted;
      // Progress is counted in bytes taken off the queue: 300 of 1200 gives 25. The multiplication
      // is done in 64 bits, and a queue of size zero reports 0 instead of dividing by it.
      const std::int64_t done = run.queueSizeAtStart - run.queueSize;
      const int percent = run.queueSizeAtStart > 0 ? static_cast<int>(done * 100 / run.queueSizeAtStart) : 0;
      hooks_.memberStarting(target, run.membersStarted, run.membersAtStart, percent);
    }
    if (!CopyMember(run, r, target, existed)) return false;
  }

  if (!run.measuring) {
    run.queue.End();
    run.volumes.Close();
    // Reports 0 even if failed or unreached members left queueSize higher. A run the user stopped
    // also ends here and returns true.
    if (hooks_.queueSizeChanged) hooks_.queueSizeChanged(0);
    if (hooks_.memberStarting) hooks_.memberStarting({}, run.membersStarted, run.membersAtStart, 100);
  }
  run.log.Close();
  run.window.Close();
  return true;
}

// Destination 0 is the installation directory, numbers above kToDestination pick a TO text counted
// from 1, and the others pick a header entry, also from 1. An entry such as "\DOS" needs the
// directory as well, because it borrows the drive. A number past the end of its list reads as
// empty and so counts as needing it.
bool CopyEngine::NeedsInstallationDirectory(Run& run, std::uint16_t destination) {
  if (destination == 0) return true;
  std::string word;
  if (destination > kToDestination) {
    const std::size_t n = destination - kToDestination;
    const auto& texts = run.library.queue.toTexts;
    word = Expanded(context_, FirstWord(n <= texts.size() ? texts[n - 1] : std::string()));
  } else {
    const auto& entries = run.library.Header().destinations;
    word = Expanded(context_, destination <= entries.size() ? entries[destination - 1] : std::string());
  }
  return word.size() < 2 || word[1] != ':';
}

// Resolves a destination number to an upper-case path, using the same numbering as
// NeedsInstallationDirectory; the two must stay in step. Trailing backslashes are removed, but a
// root such as "C:\" keeps its own.
std::optional<std::string> CopyEngine::TargetDirectory(Run& run, std::uint16_t destination) {
  const std::string& base = context_.installationDirectory;
  std::string directory;
  if (destination == 0) {
    directory = base;
  } else if (destination > kToDestination) {
    const std::size_t n = destination - kToDestination;
    const auto& texts = run.library.queue.toTexts;
    const std::string word = Expanded(context_, FirstWord(n <= texts.size() ? texts[n - 1] : std::string()));
    // Measured after expansion, so a short text that expands to 67 characters is refused while 66
    // pass.
    if (word.size() > kToDirectoryTextLimit) {
      context_.prompts.ShowMessageBox(context_.catalog.GetMessage(copy_message::kToTooLong));
      context_.reporter.AbortInstallation(false);
    }
    directory = word.size() >= 3 && word[1] == ':' && word[2] == '\\' ? word : PathIn(base, word);
  } else {
    const auto& entries = run.library.Header().destinations;
    const std::string entry = Expanded(context_, destination <= entries.size() ? entries[destination - 1] : std::string());
    if (entry.size() >= 2 && entry[1] == ':') {
      directory = entry;
    } else if (!entry.empty() && entry.front() == '\\') {
      // The path starts at a root but names no drive. It takes the chosen installation drive, else
      // the first letter of the installation directory, else C: "\DOS" with drive D becomes
      // "D:\DOS".
      directory = std::string{context_.installationDrive ? context_.installationDrive : base.empty() ? 'C' : base[0], ':'} + entry;
    } else {
      directory = PathIn(base, entry);
    }
    directory = Expanded(context_, directory);
  }
  while (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  // For destination 0 this is the first expansion the installation directory gets, so it cannot be
  // dropped as a repeat.
  directory = AsciiUpperCopy(Expanded(context_, directory));
  return directory;
}

// With the inquiry switched off this consents without asking and leaves askedYes alone. A yes is
// remembered for the current file so that DecideReplacement does not put the same question twice.
bool CopyEngine::AskReplace(Run& run, const std::string& target) {
  if (!context_.readOnlyInquiry) return true;
  std::vector<std::string> lines = context_.catalog.GetMessageLines(copy_message::kAlreadyPresent, 70, {target});
  for (std::string& line : context_.catalog.GetMessageLines(copy_message::kShallReplace, 70)) lines.push_back(std::move(line));
  const bool yes = context_.prompts.AskYesNo(kCentred, kCentred, "NONE", lines);
  if (!yes && run.library.queue.count > 0) --run.library.queue.count;
  run.askedYes = yes;
  return yes;
}

bool CopyEngine::DecideReplacement(Run& run, std::size_t r, const std::string& target, bool& existed) {
  const MemberRecord& member = run.library.Member(r);
  DosResult<std::uint8_t> attributes = context_.files.GetAttributes(target);
  existed = static_cast<bool>(attributes);
  // A measured member was settled earlier, and a missing target needs no consent.
  if (member.queueState == queue_flag::kMeasured || !attributes) return true;
  const std::uint8_t flags = member.queueState;
  // Bit 0x01 is the DOS read-only attribute. This question comes before the replacement flags are
  // looked at and does not depend on replacementInquiry.
  if ((*attributes & 0x01) != 0 && !AskReplace(run, target)) return false;
  if (state_.copy.replacementInquiry) {
    if ((flags & queue_flag::kNoReplace) != 0) return false;
    std::optional<DosDateTime> stamp = FileStamp(context_.files, target);
    if (!stamp) {
      context_.reporter.ReportFatalText(context_.catalog.GetMessage(copy_message::kNotOpen, {target}), context_.line);
      // The code below reads the stamp unchecked, so it relies on this call not returning.
      context_.reporter.AbortInstallation(false);
    }
    if ((flags & queue_flag::kIfNewer) != 0) {
      const MemberRecord& now = run.library.Member(r);
      // An equal stamp counts as not newer: with the same date, a member of 10:00 is skipped over
      // a file of 10:00 and replaces one of 9:58. The skipped member leaves the queue as if it
      // were done.
      if (now.date < stamp->date || (now.date == stamp->date && !(stamp->time < now.time))) {
        LowerQueue(run, r);
        return false;
      }
    }
    if ((flags & queue_flag::kInquire) != 0 && !run.askedYes && !AskReplace(run, target)) return false;
  }
  context_.files.SetAttributes(target, 0);
  return true;
}

bool CopyEngine::CheckInterruption(Run& run) {
  // With this option no key is read at all, so whatever was typed stays waiting.
  if ((run.options & copy_option::kNoInterruption) != 0) return false;
  if (AskStopOnKey(context_)) run.userAborted = true;
  return run.userAborted;
}

// Unpacks into a pending file in the target's directory and gives it the target's name only after
// unpacking, CRC and closing have all succeeded. Until then the old file keeps its contents.
// Failures are reported here and still return true, so that the run goes on.
bool CopyEngine::CopyMember(Run& run, std::size_t r, const std::string& target, bool targetExists) {
  DosFileSystem& files = context_.files;
  const MemberRecord member = run.library.Member(r);
  const char drive = AsciiUpper(target[0]);
  std::int64_t freeBytes = static_cast<std::int64_t>(
      std::min<std::uint64_t>(files.GetDiskFreeSpace(drive).FreeBytes(), kDosMaxBytes));

  DosResult<UniqueFile> created = CreatePendingFile(files, run.directory);
  if (!created) {
    MemberError(run, context_.catalog.GetMessage(copy_message::kCreatingBinary) + ": " + target);
    return true;
  }
  PendingTarget pending(files, std::move(*created));
  if (run.log.IsOpen()) run.log.Target(target);
  run.window.ShowFile(target);

  bool abandoned = false;
  bool writeFailed = false;
  auto writer = [&](const std::uint8_t* data, std::size_t count) {
    // Free space is counted down from one reading taken at the start. With 5000 bytes free, a
    // block of 4096 leaves 904 and the next block of 4096 raises the question, before anything of
    // it is written. Saying yes gives up this file only.
    if (freeBytes < static_cast<std::int64_t>(count) && !abandoned) {
      AskGoOnAfterFullDisk(context_, drive);
      abandoned = true;
      return;
    }
    // The unpacker may still deliver data before it asks stopReading, and that data is dropped
    // here.
    if (abandoned || writeFailed) return;
    DosResult<std::size_t> wrote = files.Write(pending.Handle(), std::span<const std::uint8_t>(data, count));
    if (wrote && *wrote < count) {
      // DOS writes what fits and no more: the disk filled although its
      // free space said otherwise (another program, a miscounting drive).
      AskGoOnAfterFullDisk(context_, drive);
      abandoned = true;
      return;
    }
    if (!wrote) writeFailed = true;
    freeBytes -= static_cast<std::int64_t>(count);
  };
  UnpackControl control;
  // The keyboard is looked at only while the file is still good, so a file already given up brings
  // no stop question.
  control.stopReading = [&] { return abandoned || writeFailed || CheckInterruption(run); };
  // Compared by packed size because progress is reported in packed bytes read.
  const bool showBar = member.packedSize > kBarThreshold;
  if (showBar) {
    control.progress = [&](std::uint64_t packedRead) {
      run.window.FileBar(static_cast<std::uint32_t>(packedRead), member.packedSize);
    };
  }
  LibraryDataReader reader(run.volumes, run.library.Image());
  const UnpackResult result = UnpackMemberData(reader, member, writer, control);
  if (showBar) run.window.ClearFileBar();

  // Comes before the status checks, since stopping in the middle may also leave a failed status,
  // and the user should not be asked about an error after choosing to stop.
  if (run.userAborted) {
    if (run.log.IsOpen()) run.log.Failure("User Aborted");
    return true;
  }
  if (result.status == UnpackStatus::kVolumeUnavailable) {
    MemberError(run, MessageWithPath(context_.catalog, library_message::kNoLibrary, run.library.Path()));
    return true;
  }
  const bool crcMismatch = result.status == UnpackStatus::kCrcMismatch;
  const bool failed = abandoned || writeFailed || (result.status != UnpackStatus::kOk && !crcMismatch);
  if (failed) {
    MemberError(run, context_.catalog.GetMessage(copy_message::kCouldNotExtract, {target}));
    return true;
  }
  if (crcMismatch) {
    // A file whose CRC does not match is not installed: it is as damaged as
    // one that could not be unpacked.
    if (run.log.IsOpen()) run.log.Failure("CRC Error");
    // A member without packed data has its mismatch logged but raises no question.
    if (member.packedSize != 0) {
      std::vector<std::string> lines = context_.catalog.GetMessageLines(copy_message::kErrorAsFollows, 70);
      for (std::string& line : context_.catalog.GetMessageLines(copy_message::kCrcError, 70, {target})) {
        lines.push_back(std::move(line));
      }
      if (!context_.prompts.AskYesNo(kCentred, kCentred, "NONE", lines)) context_.reporter.AbortInstallation(false);
    }
    return true;
  }

  // Needs the open handle, so it has to come before CloseFile.
  files.SetFileTime(pending.Handle(), DosDateTime{member.date, member.time});
  if (!pending.CloseFile()) {
    MemberError(run, context_.catalog.GetMessage(copy_message::kCouldNotExtract, {target}));
    return true;
  }
  // The finished file takes the target's place: the old one goes to its
  // backup name, or away once the new one is there.
  bool placed = false;
  if (targetExists && (run.options & copy_option::kBackUp) != 0) {
    // If the old file cannot be moved aside, it stays in place and the new one is not installed.
    if (!MoveToBackup(files, target, context_.bakBackups)) {
      MemberError(run, context_.catalog.GetMessage(copy_message::kRenaming) + ": " + target);
      return true;
    }
    placed = pending.MoveTo(target);
  } else if (targetExists) {
    // DecideReplacement returns early for a measured member, without clearing the attributes, so a
    // read-only target is opened up here.
    files.SetAttributes(target, 0);
    placed = ReplaceWithPending(files, pending, target);
  } else {
    placed = pending.MoveTo(target);
  }
  if (!placed) {
    MemberError(run, context_.catalog.GetMessage(copy_message::kCreatingBinary) + ": " + target);
    return true;
  }
  // Works by path, so it must follow the move; before that the name still belonged to the old file
  // or to none.
  files.SetAttributes(target, member.attributes);
  // Must come before the queue bar, which is drawn from the lowered size. Members that failed
  // above never get here and stay counted in the queue.
  LowerQueue(run, r);
  run.window.QueueBar(static_cast<std::uint32_t>(run.queueSizeAtStart - run.queueSize),
                      static_cast<std::uint32_t>(run.queueSizeAtStart));
  if (run.log.IsOpen()) run.log.DateLine(member.date, member.time, member.unpackedSize);
  return true;
}

}  // namespace qm
