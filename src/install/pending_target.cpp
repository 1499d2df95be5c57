#include "install/pending_target.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "install/directory_path.h"
#include "machine/unasked_critical_errors.h"

namespace qm {

namespace {

// The stem ("XXXXXXXX") of each name in directory with that extension that
// the unique-file call could have made.
std::set<std::string> StemsWith(DosFileSystem& files, std::string_view directory, std::string_view extension) {
  std::set<std::string> stems;
  FindData found;
  const std::string pattern = PathIn(std::string(directory), "????????." + std::string(extension));
  for (DosError error = files.FindFirst(pattern, 0x07, found); error == DosError::kNone; error = files.FindNext(found)) {
    // Only the names the unique-file call makes: eight hex digits.
    const std::string stem = found.entry.name.substr(0, found.entry.name.find('.'));
    if (stem.size() == 8 && std::all_of(stem.begin(), stem.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      stems.insert(stem);
    }
  }
  return stems;
}

void RemoveLeftOver(DosFileSystem& files, std::string_view directory, const std::string& name) {
  const std::string path = PathIn(std::string(directory), name);
  files.SetAttributes(path, 0);
  files.Delete(path);
}

}  // namespace

DosResult<UniqueFile> CreatePendingFile(DosFileSystem& files, std::string_view directory) {
  const std::set<std::string> temporaries = StemsWith(files, directory, kPendingExtension);
  const std::set<std::string> asides = StemsWith(files, directory, kAsideExtension);
  for (const std::string& stem : temporaries) {
    if (asides.count(stem) == 0) RemoveLeftOver(files, directory, stem + "." + std::string(kPendingExtension));
  }
  for (const std::string& stem : asides) {
    if (temporaries.count(stem) == 0) RemoveLeftOver(files, directory, stem + "." + std::string(kAsideExtension));
  }
  return files.CreateUnique(directory, 0, kPendingExtension);
}

namespace {

// The temporary's name was free, so this one is too unless a killed run left it.
std::string AsideName(const std::string& temporary) {
  return temporary.substr(0, temporary.size() - kPendingExtension.size()) + std::string(kAsideExtension);
}

// The old file under its aside name: put back unless the new one took its
// place, deleted once it did; settled again, without asking anything, when
// the run ends from inside one of these calls (a failing disk, the user
// quitting at the critical-error question). When it cannot be put back the
// new file is kept too, so that the pair tells the next run what happened.
class OldFileAside {
 public:
  OldFileAside(DosFileSystem& files, std::string aside, std::string target, PendingTarget& pending)
      : files_(files), aside_(std::move(aside)), target_(std::move(target)), pending_(pending) {}
  ~OldFileAside() {
    if (aside_.empty()) return;
    UnaskedCriticalErrors quiet(files_);
    Settle();
    if (!aside_.empty() && !replaced_) pending_.Keep();
  }
  OldFileAside(const OldFileAside&) = delete;
  OldFileAside& operator=(const OldFileAside&) = delete;

  void NewFileInPlace() { replaced_ = true; }
  void Settle() {
    if (!replaced_) {
      if (files_.Rename(aside_, target_) == DosError::kNone) aside_.clear();
      return;
    }
    files_.SetAttributes(aside_, 0);
    if (files_.Delete(aside_) == DosError::kNone) aside_.clear();
  }

 private:
  DosFileSystem& files_;
  std::string aside_;
  std::string target_;
  PendingTarget& pending_;
  bool replaced_ = false;
};

}  // namespace

bool ReplaceWithPending(DosFileSystem& files, PendingTarget& pending, const std::string& target) {
  const std::string aside = AsideName(pending.Path());
  // A signal from here on leaves the pair (see CreatePendingFile).
  pending.KeepOnSignal();
  if (files.Rename(target, aside) != DosError::kNone) return false;
  OldFileAside old(files, aside, target, pending);
  if (!pending.MoveTo(target)) {
    old.Settle();
    return false;
  }
  old.NewFileInPlace();
  old.Settle();
  return true;
}

}  // namespace qm
