/*
 * Finds a file by name and returns its path, trying cheap places before a tree search. FullPathTo
 * expands and upper-cases the argument, has ParseFullPathOptions split it into options and file
 * name, then tries the current directory, the installer's directory and the PATH entries in that
 * order. Only an origin or SEARCH ALLFIXED leads on to DriveSearch, which walks one or more drives
 * depth first. An empty string means not found, while nullopt means that expansion failed or a
 * drive could not be selected.
 */
#include "values/full_path_to.h"

#include <vector>

#include "machine/dos_attributes.h"
#include "machine/dos_files.h"
#include "values/text_expansion.h"
#include "values/value_text.h"
#include "values/variable_store.h"

namespace qm {
namespace {

// Leaves out the directory bit, so a directory of the same name isn't asked for as an existing
// file.
constexpr std::uint8_t kExistsAttributes = kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem;
constexpr std::uint8_t kTreeAttributes = kExistsAttributes | kDosAttrDirectory | kDosAttrArchive;

// Removes every occurrence of word; true when there was one.
bool TakeWord(std::string& text, std::string_view word) {
  bool found = false;
  // The search resumes at the place of the removal, because the following text has moved up to it.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
    text.erase(at, word.size());
    found = true;
  }
  return found;
}

// Cuts the option and its path out of text and returns the path. "ORIGIN=C:\DOS A.EXE" returns
// "C:\DOS" and leaves " A.EXE". A path without a drive letter is removed as well but returns
// empty, as if no origin were given.
std::string TakeOrigin(std::string& text) {
  for (std::string_view form : {std::string_view("ORIGIN="), std::string_view("ORIGIN =")}) {
    const std::size_t at = text.find(form);
    if (at == std::string::npos) continue;
    std::size_t pathStart = at + form.size();
    while (pathStart < text.size() && text[pathStart] == ' ') ++pathStart;
    std::size_t pathEnd = pathStart;
    while (pathEnd < text.size() && text[pathEnd] != ' ') ++pathEnd;
    std::string path = text.substr(pathStart, pathEnd - pathStart);
    text.erase(at, pathEnd - at);
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return path;
    return {};
  }
  return {};
}

std::string WithBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory.push_back('\\');
  return directory;
}

bool FileExists(DosFileSystem& files, std::string_view path) {
  FindData data;
  return files.FindFirst(path, kExistsAttributes, data) == DosError::kNone;
}

// When DOS can't resolve the name, the path is returned as it was passed.
std::string Canonical(DosFileSystem& files, std::string_view path) {
  DosResult<std::string> name = files.TrueName(path);
  return name ? *name : std::string(path);
}

// The null test must come first, as the later tests read the drive's record. Network drives are
// refused only on request.
bool DefaultSearchable(DosFileSystem& files, char letter, bool excludeNetwork) {
  const HostDrive* drive = files.Drive(letter);
  if (!drive || drive->Removable() || drive->kind == DriveKind::kCdRom || files.IsCdRom(letter)) return false;
  return !(excludeNetwork && drive->kind == DriveKind::kRemote);
}

// One object serves all drives of a search, so shown_ records whether any directory was displayed
// on any of them.
class DriveSearch {
 public:
  DriveSearch(ValueContext& context, DosFileSystem& files, const FullPathOptions& options)
      : context_(context), files_(files), options_(options) {}

  // Looks for the file in this directory before entering subdirectories. nullopt means no hit in
  // this branch, including one cut off by a limit, and the caller goes on with the next one.
  std::optional<std::string> Walk(const std::string& directory, int depth) {
    if (depth > kDriveSearchDepthLimit || directory.size() > kDriveSearchPathLimit) return std::nullopt;
    if (!options_.quietly && context_.pathSearch.showSearchDirectory) {
      context_.pathSearch.showSearchDirectory(directory);
      shown_ = true;
    }
    const std::string base = WithBackslash(directory);
    FindData data;
    for (DosError e = files_.FindFirst(base + options_.fileName, kTreeAttributes, data); e == DosError::kNone;
         e = files_.FindNext(data)) {
      // The mask also matches directories, so one bearing the file's name is passed over and the
      // enumeration continues.
      if ((data.entry.attribute & kDosAttrDirectory) == 0) return ReduceBackslashes(base + options_.fileName);
    }
    // Names are collected first, so this level's enumeration is finished before a nested Walk
    // starts its own.
    std::vector<std::string> subdirectories;
    for (DosError e = files_.FindFirst(base + "*.*", kTreeAttributes, data); e == DosError::kNone;
         e = files_.FindNext(data)) {
      // The attribute must equal the directory bit exactly, so hidden, system or read-only
      // directories aren't entered. Skipping names that begin with a dot keeps "." and ".." from
      // sending the walk round in circles.
      if (data.entry.attribute == kDosAttrDirectory && !data.entry.name.empty() && data.entry.name.front() != '.') {
        subdirectories.push_back(data.entry.name);
      }
    }
    for (const std::string& name : subdirectories) {
      if (std::optional<std::string> hit = Walk(base + name, depth + 1)) return hit;
    }
    return std::nullopt;
  }

  bool Shown() const { return shown_; }

 private:
  ValueContext& context_;
  DosFileSystem& files_;
  const FullPathOptions& options_;
  bool shown_ = false;
};

}  // namespace

// Expects upper-case text, since the option words are matched as written. The origin is taken out
// first, so that an option word inside its path isn't removed. What remains, without blanks, is
// the file name: "A.EXE QUIETLY" gives "A.EXE".
FullPathOptions ParseFullPathOptions(std::string_view argument) {
  std::string text(argument);
  FullPathOptions options;
  options.origin = TakeOrigin(text);
  options.searchAllFixed = TakeWord(text, "SEARCH ALLFIXED");
  options.pathOnly = TakeWord(text, "PATHONLY");
  options.quietly = TakeWord(text, "QUIETLY");
  options.disallowNetwork = TakeWord(text, "DISALLOWNETWORK");
  for (char c : text) {
    if (c != ' ') options.fileName.push_back(c);
  }
  return options;
}

std::optional<std::string> FullPathTo(ValueContext& context, std::string_view argument) {
  std::string text(argument);
  if (ExpandText(context, text) != ExpandStatus::kOk) return std::nullopt;
  const FullPathOptions options = ParseFullPathOptions(context.store.UpperCased(NormaliseWhiteSpace(text)));
  if (options.fileName.empty() || !context.files) return std::string();
  DosFileSystem& files = *context.files;
  const PathSearchHost& host = context.pathSearch;

  // PATHONLY skips the current and installer directories here and the tree search further down.
  if (!options.pathOnly) {
    if (FileExists(files, options.fileName)) return Canonical(files, options.fileName);
    if (host.installerDirectory) {
      const std::string candidate = WithBackslash(host.installerDirectory()) + options.fileName;
      // Returned as built, without the canonical form that the other direct hits get.
      if (FileExists(files, candidate)) return candidate;
    }
  }
  if (host.pathVariable) {
    const std::string path = context.store.UpperCased(host.pathVariable());
    std::size_t start = 0;
    // With "C:\DOS;D:\BIN", 13 characters long, the pieces start at 0 and 7; start then becomes 14
    // and ends the loop. Empty pieces between semicolons are skipped.
    while (start <= path.size()) {
      std::size_t end = path.find(';', start);
      if (end == std::string::npos) end = path.size();
      const std::string directory(TrimWhiteSpace(std::string_view(path).substr(start, end - start)));
      if (!directory.empty()) {
        const std::string candidate = WithBackslash(directory) + options.fileName;
        if (FileExists(files, candidate)) return Canonical(files, candidate);
      }
      start = end + 1;
    }
  }

  if (options.pathOnly || (options.origin.empty() && !options.searchAllFixed)) return std::string();

  // The search reads whole paths and never changes a drive's current
  // directory; only the current drive moves, and it is put back.
  const char savedDrive = files.CurrentDrive();
  DriveSearch search(context, files, options);
  std::optional<std::string> hit;
  bool failed = false;
  // An origin limits the loop to its own drive; otherwise A to Z are tried until a hit or a
  // failure.
  const char firstLetter = options.origin.empty() ? 'A' : context.store.UpperCase(options.origin[0]);
  const char lastLetter = options.origin.empty() ? 'Z' : firstLetter;
  for (char letter = firstLetter; letter <= lastLetter && !hit && !failed; ++letter) {
    // A test supplied by the host replaces DefaultSearchable entirely, so it has to apply the
    // network option itself.
    const bool searchable = host.searchableDrive ? host.searchableDrive(letter, options.disallowNetwork)
                                                 : DefaultSearchable(files, letter, options.disallowNetwork);
    if (!searchable) continue;
    files.SelectDrive(letter);
    // Success is judged by reading the current drive back. A mismatch is reported and leaves the
    // loop by break, so the clean-up below still runs.
    if (files.CurrentDrive() != letter) {
      context.reporter.ReportError(value_error::kDriveNotSelectable, context.line);
      failed = true;
      break;
    }
    std::string root = options.origin.empty() ? std::string(1, letter) + ":\\" : options.origin;
    // "C:\DOS\" loses its last backslash and "C:\" keeps it; a bare "C:" gains one below, as it
    // would otherwise mean the drive's current directory.
    if (root.size() > 3 && root.back() == '\\') root.pop_back();
    if (root.size() == 2) root.push_back('\\');
    hit = search.Walk(root, 0);
  }
  files.SelectDrive(savedDrive);
  // Called only if a directory was displayed, so a QUIETLY search doesn't end a display it never
  // began.
  if (search.Shown() && host.endSearchDisplay) host.endSearchDisplay();
  if (failed) return std::nullopt;
  return hit ? *hit : std::string();
}

}  // namespace qm
