/*
 * Undoes an install in two phases. ReadRecord first turns the whole JSON record into plain structs
 * and checks its paths; a Refusal or a JSON error there ends the run before anything is changed.
 * Undoer then takes the entries one by one, compares what is on the drives with the recorded
 * hashes, and removes, puts back or keeps. Both phases share one DosFileSystem, whose drives
 * ReadRecord sets up, so the drives must be read before any path.
 */
#include "machine/uninstall.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "machine/cp437.h"
#include "machine/dos_files.h"
#include "machine/install_record.h"
#include "machine/machine_text.h"
#include "machine/sha256.h"

namespace qm {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A file without a recorded sha256 never counts as unchanged, so it is kept; a backup without one
// is put back unchecked.
struct RecordedFile {
  std::string dosPath;                   // code page 437
  std::optional<fs::path> hostPath;
  std::optional<std::string> sha256;
};

// With replaced false the install created the file and undoing removes it; with true, undoing
// needs the backup. Entries in Record::removed do not use the flag.
struct Entry {
  RecordedFile file;
  bool replaced = false;
  std::optional<RecordedFile> backup;
  std::string diff;  // boot files
};

struct Record {
  std::map<char, fs::path> drives;
  std::vector<Entry> files;      // created or replaced, boot files among them
  std::vector<Entry> removed;
  std::vector<RecordedFile> directories;
  std::vector<std::string> programs;  // shown only
};

// Thrown while the record is read and caught in Uninstall, which reports why.
struct Refusal {
  std::string why;
};

std::string Shown(std::string_view cp437) { return Cp437ToUtf8(cp437, Cp437Controls::kKept); }

// A missing field and an explicit null look the same to callers. The shared static null lets the
// function return a reference in both cases.
const json& Field(const json& object, const char* name) {
  static const json kNull;
  auto found = object.find(name);
  return found == object.end() ? kNull : *found;
}

// A DOS path of the record: canonical, on one of its drives, and (when a host
// path is given) that host path lies inside the drive's folder.
RecordedFile ReadPath(const json& object, const Record& record, DosFileSystem& files) {
  const json& dos = Field(object, "dosPath");
  if (!dos.is_string()) throw Refusal{"an entry has no dosPath"};
  std::optional<std::string> path = Cp437FromUtf8Text(dos.get<std::string>());
  // The length check also makes the drive lookup by the first character below valid.
  if (!path || path->size() < 3) throw Refusal{"bad DOS path " + dos.get<std::string>()};
  auto drive = record.drives.find((*path)[0]);
  // The path must equal what TrueName returns for it, so each entry has one spelling. Wildcards
  // are refused because an entry stands for a single file.
  DosResult<std::string> canonical = files.TrueName(*path);
  if (drive == record.drives.end() || !canonical || *canonical != *path ||
      path->find_first_of("?*") != std::string::npos) {
    throw Refusal{Shown(*path) + " is not a path on the record's drives"};
  }
  RecordedFile file;
  file.dosPath = *path;
  const json& host = Field(object, "hostPath");
  if (host.is_string()) {
    const fs::path hostPath(host.get<std::string>());
    // With the drive folder /home/c, /home/c/APP/A.EXE gives APP/A.EXE and passes, while /home/d/X
    // gives ../d/X and the folder itself gives "."; both are refused. The comparison with the
    // normal form is needed too, since /home/c/APP/../../X would give a relative path that does
    // not begin with "..". This looks at the text only; Digest later compares the path with where
    // the DOS path really leads.
    const fs::path relative = hostPath.lexically_relative(drive->second);
    if (hostPath.lexically_normal() != hostPath || relative.empty() || *relative.begin() == ".." ||
        relative == ".") {
      throw Refusal{host.get<std::string>() + " is outside the folder of drive " + std::string(1, (*path)[0]) + ":"};
    }
    file.hostPath = hostPath;
  }
  const json& sha = Field(object, "sha256");
  if (sha.is_string()) file.sha256 = sha.get<std::string>();
  return file;
}

Entry ReadEntry(const json& object, const Record& record, DosFileSystem& files) {
  if (!object.is_object()) throw Refusal{"an entry is not an object"};
  Entry entry;
  entry.file = ReadPath(object, record, files);
  entry.replaced = Field(object, "replaced").is_boolean() && Field(object, "replaced").get<bool>();
  const json& backup = Field(object, "backup");
  if (backup.is_object()) entry.backup = ReadPath(backup, record, files);
  const json& diff = Field(object, "diff");
  // A diff that does not fit code page 437 is dropped without refusing the record, as it is only
  // shown.
  if (diff.is_string()) entry.diff = Cp437FromUtf8Text(diff.get<std::string>()).value_or(std::string());
  return entry;
}

// A missing list comes back as null, and a loop over null runs zero times.
const json& List(const json& root, const char* name) {
  const json& list = Field(root, name);
  if (!list.is_null() && !list.is_array()) throw Refusal{std::string("\"") + name + "\" is not a list"};
  return list;
}

Record ReadRecord(const json& root, DosFileSystem& files) {
  // A record without the format field compares as null and is refused as well.
  if (!root.is_object() || Field(root, "quillmarInstallRecord") != kInstallRecordFormat) {
    throw Refusal{"not an install record of this version"};
  }
  Record record;
  const json& drives = Field(root, "drives");
  if (!drives.is_object()) throw Refusal{"the record names no drives"};
  for (auto& [letter, folder] : drives.items()) {
    // Exactly one capital letter, because ReadPath looks drives up by the first character of the
    // DOS path.
    if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z' || !folder.is_string()) {
      throw Refusal{"bad drive " + letter};
    }
    const fs::path root(folder.get<std::string>());
    if (!root.is_absolute()) throw Refusal{"the folder of drive " + letter + ": is not an absolute path"};
    record.drives[letter[0]] = root.lexically_normal();
    HostDrive drive;
    drive.letter = letter[0];
    drive.kind = DriveKind::kFixed;
    drive.media = {root};
    files.SetDrive(drive);  // a folder that is gone leaves the drive not ready
  }
  for (const char* list : {"files", "bootFiles"}) {
    for (const json& object : List(root, list)) record.files.push_back(ReadEntry(object, record, files));
  }
  for (const json& object : List(root, "removedFiles")) record.removed.push_back(ReadEntry(object, record, files));
  for (const json& object : List(root, "directories")) {
    if (!object.is_object()) throw Refusal{"a directory entry is not an object"};
    record.directories.push_back(ReadPath(object, record, files));
  }
  for (const json& object : List(root, "programs")) {
    // Entries that name no program are skipped, not refused: nothing is undone from them.
    const json& program = Field(object, "program");
    const json& code = Field(object, "exitCode");
    if (program.is_string()) {
      record.programs.push_back(program.get<std::string>() +
                                (code.is_number_integer() ? " (exit code " + std::to_string(code.get<int>()) + ")" : ""));
    }
  }
  return record;
}

// Each entry method looks at the present state first and ends in a message through Say, Act or
// Kept. Anything kept sets kept_ for good, and that alone decides the exit code.
class Undoer {
 public:
  Undoer(DosFileSystem& files, bool dryRun, const std::function<void(const std::string&)>& say)
      : files_(files), dryRun_(dryRun), say_(say) {}

  // A second run over the same record finds created files gone and replaced files already back,
  // and counts neither as kept.
  void File(const Entry& entry) {
    const std::string name = Shown(entry.file.dosPath);
    std::optional<FileDigest> now = Digest(entry.file);
    if (!entry.replaced) {
      if (!Exists(entry.file.dosPath)) return Say("already gone: " + name);
      if (!Matches(now, entry.file.sha256)) return Kept(name + ": changed since the install", entry.diff);
      return Act("remove " + name, [&] { return Remove(entry.file.dosPath); });
    }
    if (!entry.backup) {
      if (!Matches(now, entry.file.sha256)) return Kept(name + ": changed since the install", entry.diff);
      return Kept(name + ": replaced without a backup", "");
    }
    const std::string backupName = Shown(entry.backup->dosPath);
    std::optional<FileDigest> saved = Digest(*entry.backup);
    if (!Exists(entry.backup->dosPath)) {
      // Putting back renames the backup, so after an earlier run the backup is missing and the
      // file has the backup's hash.
      if (now && entry.backup->sha256 && now->sha256 == *entry.backup->sha256) return Say("already put back: " + name);
      return Kept(name + ": its backup " + backupName + " is gone", "");
    }
    if (entry.backup->sha256 && !Matches(saved, entry.backup->sha256)) {
      return Kept(name + ": its backup " + backupName + " changed since the install", "");
    }
    // A missing file is no obstacle here: the backup is still put back in its place.
    if (Exists(entry.file.dosPath) && !Matches(now, entry.file.sha256)) {
      return Kept(name + ": changed since the install", entry.diff);
    }
    Act("put back " + name + " from " + backupName, [&] {
      // A DOS rename does not overwrite, so the present file has to go first. If it cannot be
      // removed, the rename is not tried and the backup stays where it is.
      if (Exists(entry.file.dosPath) && !Remove(entry.file.dosPath)) return false;
      return files_.Rename(entry.backup->dosPath, entry.file.dosPath) == DosError::kNone;
    });
  }

  void Removed(const Entry& entry) {
    const std::string name = Shown(entry.file.dosPath);
    const bool backupThere = entry.backup && Exists(entry.backup->dosPath);
    // Putting back uses up the backup. A file present without one is therefore taken as already
    // restored, while both present means the name was taken again, and neither is touched.
    if (Exists(entry.file.dosPath)) {
      return backupThere ? Kept(name + ": a file has that name again", "") : Say("already put back: " + name);
    }
    if (!backupThere) return Kept(name + ": removed by the install, no backup to put back", "");
    if (entry.backup->sha256 && !Matches(Digest(*entry.backup), entry.backup->sha256)) {
      return Kept(name + ": its backup " + Shown(entry.backup->dosPath) + " changed since the install", "");
    }
    Act("put back " + name + " from " + Shown(entry.backup->dosPath),
        [&] { return files_.Rename(entry.backup->dosPath, entry.file.dosPath) == DosError::kNone; });
  }

  void Directory(const RecordedFile& directory) {
    const std::string name = Shown(directory.dosPath);
    DosResult<fs::path> host = files_.HostPath(directory.dosPath);
    std::error_code error;
    // A path that does not resolve, or that is no longer a directory, counts as gone and not as
    // kept.
    if (!host || !fs::is_directory(*host, error)) return Say("already gone: " + name);
    // A dry run counts the directories it would have removed as gone.
    for (const auto& inside : fs::directory_iterator(*host, error)) {
      if (!wouldRemove_.contains(inside.path())) return Kept(name + ": not empty", "");
    }
    if (dryRun_) wouldRemove_.insert(*host);
    Act("remove directory " + name, [&] { return files_.RemoveDirectory(directory.dosPath) == DosError::kNone; });
  }

  // Does not set kept_, so programs that ran leave the exit code alone.
  void Program(const std::string& program) { Say("not undone: " + program + " ran"); }

  int ExitCode() const { return kept_ ? kUninstallSomeKept : kUninstallDone; }

 private:
  bool Exists(const std::string& path) { return static_cast<bool>(files_.GetAttributes(path)); }

  // The bytes now at a recorded path, read through the drive's confinement;
  // nothing when the path leads elsewhere than the record says.
  std::optional<FileDigest> Digest(const RecordedFile& file) {
    DosResult<fs::path> host = files_.HostPath(file.dosPath);
    if (!host) return std::nullopt;
    if (file.hostPath && *host != *file.hostPath) return std::nullopt;
    return DigestOfHostFile(*host);
  }

  // Both sides must be present. A file that gives no digest, or an entry without a hash, is no
  // match, so doubt ends in keeping the file.
  static bool Matches(const std::optional<FileDigest>& now, const std::optional<std::string>& recorded) {
    return now && recorded && now->sha256 == *recorded;
  }

  bool Remove(const std::string& path) {
    // DOS does not delete a read-only file, so the attributes are cleared first. Only the result
    // of Delete counts.
    files_.SetAttributes(path, 0);
    return files_.Delete(path) == DosError::kNone;
  }

  // The changes to the drives go through here, which is how a dry run leaves them alone. A change
  // that fails is reported as kept and so affects the exit code.
  template <typename Change>
  void Act(const std::string& what, Change change) {
    if (dryRun_) return Say("would " + what);
    if (change()) return Say(PastTense(what));
    Kept(what + ": failed (DOS error " + std::to_string(static_cast<int>(files_.LastError())) + ")", "");
  }

  static std::string PastTense(const std::string& what) {
    // "remove C:\A" becomes "removed C:\A", as the text from position 6 begins with the space;
    // "put back" reads the same in both tenses.
    return what.starts_with("remove") ? "removed" + what.substr(6) : what;
  }

  void Kept(const std::string& why, const std::string& diff) {
    kept_ = true;
    Say("kept " + why);
    if (!diff.empty()) {
      Say("  the install's change, not reversed:");
      std::istringstream lines(Shown(diff));
      for (std::string line; std::getline(lines, line);) Say("  " + line);
    }
  }

  void Say(const std::string& line) { say_(line); }

  DosFileSystem& files_;
  bool dryRun_;
  // Held by reference, so the caller's function must outlive the Undoer.
  const std::function<void(const std::string&)>& say_;
  bool kept_ = false;
  std::set<fs::path> wouldRemove_;
};

}  // namespace

int Uninstall(const fs::path& recordPath, bool dryRun, const std::function<void(const std::string&)>& say) {
  std::ifstream in(recordPath, std::ios::binary);
  if (!in) {
    say("cannot read the install record " + recordPath.string());
    return kUninstallRefused;
  }
  DosFileSystem files;
  Record record;
  try {
    record = ReadRecord(json::parse(in), files);
  } catch (const json::exception& error) {
    say("not an install record: " + recordPath.string() + ": " + error.what());
    return kUninstallRefused;
  } catch (const Refusal& refusal) {
    say("refused " + recordPath.string() + ": " + refusal.why + "; nothing was changed");
    return kUninstallRefused;
  }
  Undoer undo(files, dryRun, say);
  // Files come before directories, because a directory goes only when empty. Files put back from
  // the removed list also come first, and a directory that holds one then stays.
  for (const Entry& entry : record.files) undo.File(entry);
  for (const Entry& entry : record.removed) undo.Removed(entry);
  // The deepest first, so that a parent is empty once its children are gone.
  std::sort(record.directories.begin(), record.directories.end(),
            [](const RecordedFile& a, const RecordedFile& b) { return a.dosPath.size() > b.dosPath.size(); });
  // A child's path is longer than its parent's, so length is enough to order them: C:\APP\DOC (10
  // characters) comes before C:\APP (6).
  for (const RecordedFile& directory : record.directories) undo.Directory(directory);
  for (const std::string& program : record.programs) undo.Program(program);
  return undo.ExitCode();
}

}  // namespace qm
