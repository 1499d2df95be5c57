/*
 * Deletes the files that a list of patterns finds below one directory, and tells whether a
 * directory still has files. Each pattern is split into folder and name, a whole-root pattern is
 * confirmed, the matching names are gathered, and then the files go one at a time. A refusal at
 * the root question throws RunEnd, while a file that cannot be deleted is passed over without a
 * report.
 */
#include "install/file_deletion.h"

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "install/directory_path.h"

namespace qm {
namespace {

constexpr int kQuestionWidth = 70;

// Whether folder is the root of a fixed drive, ".." and the like resolved.
bool IsFixedDriveRoot(InstallContext& context, const std::string& folder) {
  // When the path cannot be resolved, its upper-cased text is tested instead, so a plain "c:\"
  // still counts as a root.
  DosResult<std::string> canonical = context.files.TrueName(folder);
  const std::string path = canonical ? *canonical : AsciiUpperCopy(folder);
  if (path.size() != 3 || path[1] != ':' || path[2] != '\\') return false;
  return context.drives.Row(path[0]).type == DriveType::kFixedDrive;
}

bool Ask(InstallContext& context, int message, const std::string& argument) {
  const std::vector<std::string> lines = context.catalog.GetMessageLines(message, kQuestionWidth, {argument});
  return context.prompts.AskYesNo(kCentred, kCentred, "NONE", lines);
}

// The names of the files (hidden ones too) that pattern finds.
std::vector<std::string> Matches(DosFileSystem& files, const std::string& pattern) {
  std::vector<std::string> names;
  FindData found;
  // A DOS search for hidden files returns ordinary ones as well, but not system files, which
  // HoldsFiles does look for.
  for (DosError error = files.FindFirst(pattern, kDosAttrHidden, found); error == DosError::kNone;
       error = files.FindNext(found)) {
    if ((found.entry.attribute & (kDosAttrDirectory | kDosAttrVolume)) == 0) names.push_back(found.entry.name);
  }
  return names;
}

}  // namespace

void DeleteMatchingFiles(InstallContext& context, std::string_view directory, const std::vector<std::string>& patterns,
                         bool quiet) {
  DosFileSystem& files = context.files;
  std::string base;
  for (char c : directory) base += AsciiLower(c);
  // With directory "C:\APP", base becomes "c:\app\"; the pattern "SUB\*.TMP" then gives folder
  // "c:\app\SUB\" and name "*.TMP".
  if (base.empty() || base.back() != '\\') base += '\\';
  for (const std::string& line : patterns) {
    const std::string_view pattern = TrimBlanksAndTabs(line);
    if (pattern.empty()) continue;
    // A pattern may name a folder below the directory ("SUB\*.TMP").
    const std::size_t slash = pattern.rfind('\\');
    const std::string folder = base + std::string(slash == std::string_view::npos ? "" : pattern.substr(0, slash + 1));
    const std::string name(slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
    if (EqualsNoCase(name, "*.*") && IsFixedDriveRoot(context, folder)) {
      const std::string drive(1, AsciiUpper(folder[0]));
      if (!Ask(context, deletion_message::kWholeRoot, drive)) throw RunEnd{context.reporter.ExitCode()};
    }
    // The names are complete before the first deletion, so the search does not walk a directory
    // that is changing under it.
    const std::vector<std::string> names = Matches(files, folder + name);
    if (names.empty()) continue;
    WindowStack& window = context.prompts.Windows();
    if (!quiet) {
      // The last backslash is dropped for display, except in a root such as "c:\", where it
      // belongs to the path.
      const std::string shown = folder.size() > 3 ? folder.substr(0, folder.size() - 1) : folder;
      // Message 84 brings its own colon.
      window.WriteWindowText("\n" + context.catalog.GetMessage(deletion_message::kDeleting, {shown}) + "\n");
    }
    for (const std::string& found : names) {
      const std::string path = folder + found;
      DosResult<std::uint8_t> attributes = files.GetAttributes(path);
      if (!attributes) continue;
      if (context.readOnlyInquiry && (*attributes & kDosAttrReadOnly) != 0 &&
          !Ask(context, deletion_message::kReadOnly, path)) {
        continue;
      }
      // DOS refuses to delete a read-only file, so its attributes are cleared first.
      files.SetAttributes(path, 0);
      if (files.Delete(path) != DosError::kNone) {
        // A file that stays keeps its protection.
        files.SetAttributes(path, *attributes & kDosAttrSettable);
        continue;
      }
      if (!quiet) window.WriteWindowText("  " + path + "\n");
    }
  }
}

// Subdirectories and volume labels do not count, so a directory with nothing but subdirectories
// gives false.
bool HoldsFiles(DosFileSystem& files, std::string_view directory) {
  FindData found;
  for (DosError error = files.FindFirst(PathIn(directory, "*.*"), kDosAttrHidden | kDosAttrSystem, found);
       error == DosError::kNone; error = files.FindNext(found)) {
    if ((found.entry.attribute & (kDosAttrDirectory | kDosAttrVolume)) == 0) return true;
  }
  return false;
}

}  // namespace qm
