/*
 * Follows what a run does to files under DOS names and turns it into JSON text. Start probes the
 * target folder, registers the recorder as change observer and installs the signal handler. The
 * observer calls then look up a name with NameIndex, move the ownership of pre-run bytes with
 * HoldBytes and render the touched entries again with Rebuild. Emit strings the finished pieces
 * together for both WriteFinal and the handler. The handler reaches the recorder through
 * gRecorder, so observer methods change its tables only inside a SignalsHeld scope.
 */
#include "machine/install_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>

#include "base/json_text.h"
#include "machine/cp437.h"
#include "machine/signal_cleanup.h"
#include "machine/unified_diff.h"

namespace qm {
namespace {

// gPrevious and gCaught run parallel to this list, so index i means the same signal in all three.
constexpr int kRecordSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr std::size_t kDiffLimit = 1 << 20;  // text files larger than this get no diff

std::atomic<InstallRecorder*> gRecorder{nullptr};
struct sigaction gPrevious[std::size(kRecordSignals)];
bool gCaught[std::size(kRecordSignals)] = {};

// Keeps the record's signals from arriving while its pieces change.
class SignalsHeld {
 public:
  // The old mask is put back as it was, so a nested guard leaves the signals blocked for the outer
  // one. A signal that arrives meanwhile stays pending until the mask is restored.
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kRecordSignals) sigaddset(&set, signalNumber);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

std::string Json(std::string_view text) { return JsonString(text); }
// DOS names and DOS text are code page 437; the record is UTF-8.
std::string DosJson(std::string_view cp437) { return Json(Cp437ToUtf8(cp437, Cp437Controls::kKept)); }
std::string HostJson(const std::filesystem::path& path) { return path.empty() ? "null" : Json(path.string()); }

// Reads from offset 0 with pread, using the count of bytes so far as the next offset, so the
// descriptor's own position neither matters nor moves. Nullopt on a read error or when the content
// exceeds the limit: with kDiffLimit, 1048576 bytes are returned and 1048577 are not.
std::optional<std::string> ReadDescriptor(int fd, std::size_t limit) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > limit) return std::nullopt;
  }
}

std::optional<std::string> ReadHostFile(const std::filesystem::path& path, std::size_t limit) {
  // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps a FIFO without
  // a writer from hanging the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes = ReadDescriptor(fd, limit);
  ::close(fd);
  return bytes;
}

const char* OutcomeName(ProgramOutcome outcome) {
  switch (outcome) {
    case ProgramOutcome::kExited: return "exited";
    case ProgramOutcome::kInterrupted: return "interrupted";
    case ProgramOutcome::kNotFound: return "not found";
    case ProgramOutcome::kCannotRun: return "cannot run";
    case ProgramOutcome::kStartFailed: return "start failed";
  }
  return "unknown";
}

// Writes all of `text` to fd with write() alone (async-signal-safe).
void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

}  // namespace

// The record's text through a sink: a string for the normal write, write()
// calls from the signal handler (nothing allocated there). `endedBy` and
// `exitCode` are already JSON.
template <typename Sink>
void InstallRecorder::Emit(Sink& sink, bool complete, const char* endedBy, const char* exitCode) const {
  sink("{\n  \"quillmarInstallRecord\": 1,\n  \"complete\": ");
  sink(complete ? "true" : "false");
  sink(",\n  \"endedBy\": ");
  sink(endedBy);
  sink(",\n  \"exitCode\": ");
  sink(exitCode);
  sink(",\n  \"drives\": ");
  sink(drivesPiece_.c_str());
  auto open = [&sink](const char* list) {
    sink(",\n  \"");
    sink(list);
    sink("\": [");
  };
  auto item = [&sink](bool& first, const std::string& piece) {
    sink(first ? "\n    " : ",\n    ");
    sink(piece.c_str());
    first = false;
  };
  auto close = [&sink](bool first) { sink(first ? "]" : "\n  ]"); };
  for (auto [list, section] : {std::pair{"files", Section::kFiles}, std::pair{"bootFiles", Section::kBootFiles},
                               std::pair{"removedFiles", Section::kRemoved}}) {
    open(list);
    bool first = true;
    for (const Name& name : names_) {
      if (name.section == section && !name.piece.empty()) item(first, name.piece);
    }
    close(first);
  }
  open("directories");
  bool first = true;
  for (const Directory& made : directories_) item(first, made.piece);
  close(first);
  open("programs");
  first = true;
  for (const std::string& piece : programs_) item(first, piece);
  close(first);
  sink("\n}\n");
}

void WriteRecordFromSignal(int signalNumber) {
  InstallRecorder* recorder = gRecorder.load();
  // The exchange lets one signal at most write the record; a later one finds null and goes
  // straight to the cleanup and the chaining.
  if (recorder != nullptr && gRecorder.exchange(nullptr) == recorder) {
    int fd = ::open(recorder->temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      // "\"signal 15\"" without the formatting functions of the C library.
      char endedBy[32] = "\"signal ";
      std::size_t at = std::strlen(endedBy);
      char digits[12];
      int count = 0;
      // Digits come out lowest first, 5 then 1 for signal 15, and the next loop puts them back in
      // reading order.
      for (int n = signalNumber; n > 0 && count < 10; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
      while (count > 0) endedBy[at++] = digits[--count];
      endedBy[at++] = '"';
      endedBy[at] = '\0';
      auto sink = [fd](const char* text) { WriteAll(fd, text, std::strlen(text)); };
      recorder->Emit(sink, false, endedBy, "null");
      ::fsync(fd);
      ::close(fd);
      ::rename(recorder->temporaryPath_.c_str(), recorder->recordPath_.c_str());
    }
  }
  RemoveCleanupPathsFromSignal();  // the copy in progress and the scratch directory
  // On to whatever handled the signal before (the terminal guard), or its default.
  bool chained = false;
  // The earlier action has to be in place before the raise below, or the signal would come back to
  // this handler.
  for (std::size_t i = 0; i < std::size(kRecordSignals); ++i) {
    if (kRecordSignals[i] == signalNumber) {
      ::sigaction(signalNumber, &gPrevious[i], nullptr);
      chained = true;
    }
  }
  if (!chained) std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);  // delivered when this handler returns
}

InstallRecorder::InstallRecorder(DosFileSystem& files, std::filesystem::path recordPath)
    : files_(files), recordPath_(std::move(recordPath)) {
  // Same folder as the record, so the later rename stays on one file system and replaces it in one
  // step: /a/run.json is first written as /a/run.json.tmp.
  temporaryPath_ = recordPath_;
  temporaryPath_ += ".tmp";
}

std::unique_ptr<InstallRecorder> InstallRecorder::Start(DosFileSystem& files, const std::filesystem::path& recordPath,
                                                        std::string& error) {
  std::filesystem::path absolute = std::filesystem::absolute(recordPath);
  std::unique_ptr<InstallRecorder> recorder(new InstallRecorder(files, absolute));
  // The folder must take the record now, not only at the end of the run.
  int fd = ::open(recorder->temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = "cannot write the install record " + absolute.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  ::close(fd);
  ::unlink(recorder->temporaryPath_.c_str());
  // The header has to be ready before the signals are armed: from then on the handler may call
  // Emit at any moment, and an empty drivesPiece_ would leave "drives" without a value.
  recorder->RebuildHeader();
  files.SetChangeObserver(recorder.get());
  recorder->ArmSignals();
  return recorder;
}

InstallRecorder::~InstallRecorder() {
  SignalsHeld held;
  // A recorder that found another one armed never registered itself, and the saved actions belong
  // to that other one, so they are left alone.
  if (gRecorder.load() == this) {
    gRecorder.store(nullptr);
    for (std::size_t i = 0; i < std::size(kRecordSignals); ++i) {
      if (gCaught[i]) ::sigaction(kRecordSignals[i], &gPrevious[i], nullptr);
      gCaught[i] = false;
    }
  }
  if (files_.ChangeObserver() == this) files_.SetChangeObserver(nullptr);
}

void InstallRecorder::ArmSignals() {
  SignalsHeld held;
  if (gRecorder.load() != nullptr) return;  // one record per process
  struct sigaction action {};
  action.sa_handler = WriteRecordFromSignal;
  sigemptyset(&action.sa_mask);
  // With all four in the mask, none of them can interrupt the handler halfway through the file.
  for (int signalNumber : kRecordSignals) sigaddset(&action.sa_mask, signalNumber);
  for (std::size_t i = 0; i < std::size(kRecordSignals); ++i) {
    ::sigaction(kRecordSignals[i], nullptr, &gPrevious[i]);
    // A signal the process ignores (nohup's hangup) stays ignored.
    gCaught[i] = gPrevious[i].sa_handler != SIG_IGN;
    if (gCaught[i]) ::sigaction(kRecordSignals[i], &action, nullptr);
  }
  // Still under SignalsHeld, so the handler cannot run between its installation and this store.
  gRecorder.store(this);
}

void InstallRecorder::RebuildHeader() {
  std::string drives = "{";
  bool first = true;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const HostDrive* drive = files_.Drive(letter);
    if (drive == nullptr || drive->Root() == nullptr) continue;
    drives += first ? "\n    \"" : ",\n    \"";
    drives += letter;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(*drive->Root(), error);
    drives += "\": " + Json((error ? *drive->Root() : root).string());
    first = false;
  }
  drives += first ? "}" : "\n  }";
  drivesPiece_ = std::move(drives);
}

// The first call for a path settles existedBefore for the whole run; `exists` is ignored
// afterwards, and nullopt counts as not there. Paths are matched exactly as spelled. Adding a name
// can move names_ in memory, so callers take references only after their last call here.
std::size_t InstallRecorder::NameIndex(const std::string& dosPath, std::optional<bool> exists) {
  auto found = byPath_.find(dosPath);
  if (found != byPath_.end()) return found->second;
  const std::size_t index = names_.size();
  Name name;
  name.dosPath = dosPath;
  name.existedBefore = exists.value_or(false);
  name.present = name.existedBefore;
  name.bytesOf = name.existedBefore ? index : kNobody;
  names_.push_back(std::move(name));
  byPath_.emplace(dosPath, index);
  return index;
}

// `name` now holds the pre-run bytes of `bytesOf` (kNobody: bytes the run wrote).
void InstallRecorder::HoldBytes(std::size_t name, std::size_t bytesOf) {
  // Keeps bytesOf and the owner's originalHeldBy in step. The entry of `name` itself is not
  // rendered here, which is why callers follow up with RebuildWithOwner.
  const std::size_t before = names_[name].bytesOf;
  if (before != kNobody && before != name) {
    // Off the list before the owner is rendered, because bytesOf still points at the owner and
    // BackupPiece would otherwise pick this name again.
    std::erase(names_[before].originalHeldBy, name);
    Rebuild(before);
  }
  names_[name].bytesOf = bytesOf;
  if (bytesOf != kNobody && bytesOf != name) {
    names_[bytesOf].originalHeldBy.push_back(name);
    Rebuild(bytesOf);
  }
}

std::string InstallRecorder::BackupPiece(const Name& name) const {
  // The index comes from the address, so `name` must be an element of names_ and not a copy.
  const std::size_t self = static_cast<std::size_t>(&name - names_.data());
  // The first name that holds them, the oldest backup (a name they pass
  // through on the way, like the file services' aside name, comes later).
  auto held = std::find_if(name.originalHeldBy.begin(), name.originalHeldBy.end(), [&](std::size_t index) {
    return names_[index].present && names_[index].bytesOf == self;
  });
  if (held == name.originalHeldBy.end()) return "null";
  const Name& holder = names_[*held];
  std::string piece = "{\"dosPath\": " + DosJson(holder.dosPath) + ", \"hostPath\": " + HostJson(holder.hostPath);
  // A backup made by renaming an unhashed file has no digest until WriteFinal computes one, so a
  // record written by the signal handler can show null here.
  piece += ", \"size\": " + (holder.digest ? std::to_string(holder.digest->size) : std::string("null"));
  piece += ", \"sha256\": " + (holder.digest ? Json(holder.digest->sha256) : std::string("null")) + "}";
  return piece;
}

std::string InstallRecorder::FilePiece(const Name& name) const {
  std::string piece = "{\"dosPath\": " + DosJson(name.dosPath) + ", \"hostPath\": " + HostJson(name.hostPath);
  piece += ", \"size\": " + (name.digest ? std::to_string(name.digest->size) : std::string("null"));
  piece += ", \"sha256\": " + (name.digest ? Json(name.digest->sha256) : std::string("null"));
  piece += std::string(", \"replaced\": ") + (name.existedBefore ? "true" : "false");
  piece += ", \"backup\": " + BackupPiece(name);
  if (name.textEdited) piece += ", \"diff\": " + DosJson(name.diff);
  piece += "}";
  return piece;
}

// Chooses the section from the current state alone. Take A.EXE, a file that was there before:
// while it holds its own bytes it has no entry, renamed away it goes to removedFiles, and with new
// bytes under the name it goes to files with "replaced" true. A new backup name gets no entry of
// its own, as it shows up in its owner's.
void InstallRecorder::Rebuild(std::size_t index) {
  Name& name = names_[index];
  name.section = Section::kNone;
  name.piece.clear();
  if (name.directory) return;
  const bool runBytes = name.present && name.bytesOf == kNobody;
  const bool ownBytesGone =
      name.existedBefore && (!name.present || (name.bytesOf != index && name.bytesOf != kNobody));
  if (runBytes) {
    name.section = name.textEdited ? Section::kBootFiles : Section::kFiles;
    name.piece = FilePiece(name);
  } else if (ownBytesGone) {
    name.section = Section::kRemoved;
    name.piece = "{\"dosPath\": " + DosJson(name.dosPath) + ", \"hostPath\": " + HostJson(name.hostPath) +
                 ", \"backup\": " + BackupPiece(name) + "}";
  }
}

// An owner's entry quotes the path, size and hash of the name holding its bytes, so a change to a
// backup has to be rendered in both.
void InstallRecorder::RebuildWithOwner(std::size_t index) {
  Rebuild(index);
  const std::size_t owner = names_[index].bytesOf;
  if (owner != kNobody && owner != index) Rebuild(owner);
}

// Has to arrive before the change itself: OpenedForWriting, Deleted and Renamed pass nullopt to
// NameIndex, and a file first heard of there counts as created by the run.
void InstallRecorder::BeforeChange(const std::string& dosPath, bool exists) {
  SignalsHeld held;
  NameIndex(dosPath, exists);
}

void InstallRecorder::OpenedForWriting(std::uint16_t handle, const std::string& dosPath,
                                       const std::filesystem::path& hostPath, bool truncated) {
  SignalsHeld held;
  const std::size_t index = NameIndex(dosPath, std::nullopt);
  Name& name = names_[index];
  name.hostPath = hostPath;
  name.present = true;
  // Truncation destroys the old bytes at once, so it counts as a write even if none follows; a
  // plain open leaves the owner alone until Written.
  if (truncated) {
    name.digest.reset();
    HoldBytes(index, kNobody);
  }
  writers_[handle] = OpenWriter{index, truncated};
  RebuildWithOwner(index);
}

void InstallRecorder::Written(std::uint16_t handle) {
  auto writer = writers_.find(handle);
  if (writer == writers_.end() || writer->second.written) return;
  SignalsHeld held;
  writer->second.written = true;
  names_[writer->second.name].digest.reset();
  HoldBytes(writer->second.name, kNobody);
  RebuildWithOwner(writer->second.name);
}

void InstallRecorder::Closing(std::uint16_t handle, int fd) {
  auto writer = writers_.find(handle);
  if (writer == writers_.end()) return;
  // Hashing reads the file: done before the signals are held.
  const std::size_t index = writer->second.name;
  std::optional<FileDigest> digest;
  std::optional<std::string> text;
  // A handle that wrote nothing leaves the earlier digest standing. The descriptor must still be
  // open here.
  if (writer->second.written) {
    digest = DigestOfDescriptor(fd);
    if (names_[index].textEdited) text = ReadDescriptor(fd, kDiffLimit);
  }
  SignalsHeld held;
  writers_.erase(writer);
  Name& name = names_[index];
  if (digest) name.digest = std::move(digest);
  if (text) name.diff = UnifiedDiff(name.textBefore.value_or(""), *text, name.dosPath, name.dosPath);
  RebuildWithOwner(index);
}

void InstallRecorder::Deleted(const std::string& dosPath) {
  SignalsHeld held;
  const std::size_t index = NameIndex(dosPath, std::nullopt);
  names_[index].present = false;
  names_[index].digest.reset();
  // If this name was a backup, it comes off the owner's list, and the owner's entry falls back to
  // the next holder or to null.
  HoldBytes(index, kNobody);
  RebuildWithOwner(index);
}

// Carries the ownership of the bytes from one name to the other. Say A.EXE is index 0 and was
// there before: renaming it to A.01 (index 1) gives index 1 bytesOf 0 and lists 1 in index 0's
// originalHeldBy, so A.EXE sits in removedFiles with A.01 as its backup. When a file the run wrote
// is then renamed to A.EXE, it brings kNobody along, and A.EXE moves to files, still naming A.01.
void InstallRecorder::Renamed(const std::string& from, const std::string& to, const std::filesystem::path& hostTo,
                              bool directory) {
  // An edited text file is written under another name and renamed into
  // place: its diff is taken now (the read comes before the signals are held).
  std::optional<std::string> text;
  if (auto edited = byPath_.find(to); !directory && edited != byPath_.end() && names_[edited->second].textEdited) {
    text = ReadHostFile(hostTo, kDiffLimit);
  }
  SignalsHeld held;
  if (directory) {
    // A directory keeps its files; the ones the record names under the old
    // name are looked for there and reported missing by an uninstall.
    for (Directory& made : directories_) {
      if (made.dosPath != from) continue;
      made.dosPath = to;
      made.hostPath = hostTo;
      made.piece = "{\"dosPath\": " + DosJson(to) + ", \"hostPath\": " + HostJson(hostTo) + "}";
    }
    return;
  }
  const std::size_t source = NameIndex(from, std::nullopt);
  const std::size_t target = NameIndex(to, std::nullopt);
  const std::size_t bytes = names_[source].bytesOf;
  std::optional<FileDigest> digest = std::move(names_[source].digest);
  names_[source].present = false;
  names_[source].digest.reset();
  HoldBytes(source, kNobody);
  Name& moved = names_[target];
  moved.present = true;
  moved.hostPath = hostTo;
  moved.digest = std::move(digest);
  // Renaming a backup back to its own name gives the target its own index again, and its entry
  // disappears.
  HoldBytes(target, bytes);
  // A handle still open follows the file, so its close puts the digest on the new name.
  for (auto& [handle, writer] : writers_) {
    if (writer.name == source) writer.name = target;
  }
  if (text) moved.diff = UnifiedDiff(moved.textBefore.value_or(""), *text, moved.dosPath, moved.dosPath);
  RebuildWithOwner(source);
  RebuildWithOwner(target);
}

void InstallRecorder::DirectoryMade(const std::string& dosPath, const std::filesystem::path& hostPath) {
  SignalsHeld held;
  directories_.push_back(
      Directory{dosPath, hostPath, "{\"dosPath\": " + DosJson(dosPath) + ", \"hostPath\": " + HostJson(hostPath) + "}"});
}

void InstallRecorder::DirectoryRemoved(const std::string& dosPath) {
  SignalsHeld held;
  std::erase_if(directories_, [&](const Directory& made) { return made.dosPath == dosPath; });
}

void InstallRecorder::ContentCopied(const std::string& original, const std::string& copy) {
  SignalsHeld held;
  const std::size_t from = NameIndex(original, std::nullopt);
  const std::size_t to = NameIndex(copy, std::nullopt);
  // The owner is passed on rather than `from`, so a copy of a backup still counts for the file the
  // bytes came from.
  const std::size_t bytes = names_[from].bytesOf;
  // Bytes the run wrote need no backup, and the copy must already be known as present. This call
  // belongs after the copy's first write, since Written would clear the owner again.
  if (bytes == kNobody || !names_[to].present) return;
  HoldBytes(to, bytes);
  RebuildWithOwner(to);
}

void InstallRecorder::TextEdited(const std::string& dosPath, const std::optional<std::string>& oldBytes) {
  SignalsHeld held;
  const std::size_t index = NameIndex(dosPath, oldBytes.has_value());
  Name& name = names_[index];
  // Keeping the first old text makes the diff span all edits of the run. The flag must be set
  // before the new text is closed or renamed into place, as Closing and Renamed take a diff only
  // for flagged names.
  if (name.textEdited) return;
  name.textEdited = true;
  name.textBefore = oldBytes.value_or(std::string());
  Rebuild(index);
}

void InstallRecorder::ProgramRan(const std::string& dosProgram, const std::string& commandTail,
                                 const ProgramResult& result) {
  SignalsHeld held;
  programRanSinceHashing_ = true;
  std::string piece = "{\"program\": " + DosJson(dosProgram) + ", \"commandTail\": " + DosJson(commandTail) +
                      ", \"outcome\": " + Json(OutcomeName(result.outcome)) + ", \"exitCode\": ";
  piece += result.outcome == ProgramOutcome::kExited ? std::to_string(result.exitCode) : std::string("null");
  piece += "}";
  programs_.push_back(std::move(piece));
}

std::string InstallRecorder::Text(bool complete, int exitCode) const {
  std::string text;
  auto sink = [&text](const char* piece) { text += piece; };
  const std::string code = std::to_string(exitCode);
  Emit(sink, complete, complete ? "\"exit\"" : "\"error\"", code.c_str());
  return text;
}

bool InstallRecorder::WriteFinal(int exitCode, std::string& error) {
  // Files whose bytes the record has not seen whole, and every file after a
  // program ran (it may have changed them without the file services).
  for (std::size_t index = 0; index < names_.size(); ++index) {
    Name& name = names_[index];
    if (!name.present || name.directory || name.hostPath.empty()) continue;
    if (name.digest && !programRanSinceHashing_) continue;
    std::optional<FileDigest> digest = DigestOfHostFile(name.hostPath);
    std::optional<std::string> text;
    if (name.textEdited && name.bytesOf == kNobody) text = ReadHostFile(name.hostPath, kDiffLimit);
    SignalsHeld held;
    // Assigned even when hashing failed, so the entry shows null rather than a hash the file may
    // no longer have.
    name.digest = std::move(digest);
    if (text) name.diff = UnifiedDiff(name.textBefore.value_or(""), *text, name.dosPath, name.dosPath);
    RebuildWithOwner(index);
  }
  programRanSinceHashing_ = false;
  // The handler writes the same temporary file, so it must stay out until the rename is done.
  SignalsHeld held;
  const std::string text = Text(true, exitCode);
  {
    std::ofstream out(temporaryPath_, std::ios::binary | std::ios::trunc);
    out << text;
    // Without the flush, a full disk might only show when the stream closes, after the check.
    out.flush();
    if (!out) {
      error = "cannot write the install record " + temporaryPath_.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  if (::rename(temporaryPath_.c_str(), recordPath_.c_str()) != 0) {
    error = "cannot write the install record " + recordPath_.string() + ": " + std::strerror(errno);
    ::unlink(temporaryPath_.c_str());
    return false;
  }
  return true;
}

}  // namespace qm
