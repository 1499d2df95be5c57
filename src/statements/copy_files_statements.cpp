/*
 * Carries out two plain copies for the script, one driven by a block of pattern lines and one by a
 * single option list. CopyFilesStatement consumes its block, splits the argument into directories,
 * checks drives and source, creates the target and then copies match by match. CopyTreeStatement
 * checks its items and hands the work to CopyDirectoryTree. Both note controlFlow.endedRuns before
 * copying; a count that has changed later means the script run was ended meanwhile, and the
 * copying stops.
 */
#include "statements/copy_files_statements.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "base/scoped_flag.h"
#include "statements/block_lines.h"
#include "install/directory_path.h"
#include "install/plain_copy.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "values/full_path.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

constexpr int kBadDirectories = 11;  // CopyFiles: "from" or "to" missing or misplaced
constexpr int kBadItem = 116;        // a pattern line's "as", CopyTree's items

// The pattern lines between CopyFiles and EndCopyFiles; the loop goes on
// after EndCopyFiles.
std::vector<BlockLine> BlockLines(InterpreterState& state) {
  std::vector<BlockLine> lines = TakeBlock(state, op::kEndCopyFiles);
  // Lines with another opcode that stood inside the block are dropped, so the caller can read
  // every remaining line as a pattern.
  std::erase_if(lines, [](const BlockLine& line) { return line.opcode != kOpBlockContent; });
  return lines;
}

// The first word of text from at; at moves past it and the blanks after it.
std::string NextWord(std::string_view text, std::size_t& at) {
  // When only blanks are left the word comes back empty, which the callers take as a missing name
  // or directory.
  at = SkipBlanksAndTabs(text, at);
  const std::size_t start = at;
  while (at < text.size() && !IsBlankOrTab(text[at])) ++at;
  std::string word(text.substr(start, at - start));
  at = SkipBlanksAndTabs(text, at);
  return word;
}

// Whether text at `at` holds the keyword followed by a blank; at moves past it.
bool TakeKeyword(std::string_view text, std::size_t& at, std::string_view keyword) {
  const std::string_view rest = text.substr(at);
  // The size test comes first because the character behind the keyword is read last. A keyword
  // that ends the text, or runs on into a longer word, is refused and at stays where it was.
  if (rest.size() <= keyword.size() || !StartsWithNoCase(rest, keyword) || !IsBlankOrTab(rest[keyword.size()])) {
    return false;
  }
  at += keyword.size();
  return true;
}

// A string held here is never empty, since ReadDirectories refuses a keyword without a word after
// it.
struct Directories {
  std::optional<std::string> source;  // none: [InstallFromDirectory]
  std::optional<std::string> target;  // none: [InstallationDirectory]
};

// "from S [to T]", "to T" or nothing; nullopt for anything else.
std::optional<Directories> ReadDirectories(std::string_view text) {
  Directories directories;
  std::size_t at = SkipBlanksAndTabs(text, 0);
  if (at == text.size()) return directories;
  // For "from C:\A to D:\B" at moves from 0 to 4 behind the keyword, then to 10 behind the source
  // word and its blank, where "to" must stand.
  if (TakeKeyword(text, at, "from")) {
    directories.source = NextWord(text, at);
    if (directories.source->empty()) return std::nullopt;
    if (at == text.size()) return directories;
  }
  // "from to D:\X" fails here: "to" was already taken as the source, and "D:\X" is not the
  // keyword.
  if (!TakeKeyword(text, at, "to")) return std::nullopt;
  directories.target = NextWord(text, at);
  // A blank inside the directory would otherwise copy to its first word.
  if (directories.target->empty() || at != text.size()) return std::nullopt;
  return directories;
}

// A path without a drive letter counts for the current drive, so the presence test has a letter
// for such paths too.
char DriveOf(const std::string& path, DosFileSystem& files) {
  return path.size() >= 2 && path[1] == ':' ? AsciiUpper(path[0]) : files.CurrentDrive();
}

}  // namespace

void CopyFilesStatement(Installer& installer) {
  using namespace plain_copy_message;
  InterpreterState& state = installer.interpreterState;
  const int line = installer.ReportLine();
  std::string text(state.HasArgument(1) ? TrimBlanksAndTabs(state.Argument(1)) : std::string_view());
  // Taken before the argument is checked, so that an error return below leaves no pattern lines
  // behind to be run as statements.
  const std::vector<BlockLine> patterns = BlockLines(state);
  ScopedFlag inProgress(installer.systemValues.runState.copyRuns.copyFilesInProgress);
  const std::uint32_t ended = installer.controlFlow.endedRuns;
  const auto abandoned = [&installer, ended] { return installer.controlFlow.endedRuns != ended; };

  // "quietly" as the last word.
  constexpr std::string_view kQuietly = "quietly";
  bool quiet = false;
  // The blank in front is required, so the end of a directory such as "to C:\QUIETLY" is not
  // mistaken for the option.
  if (EndsWithNoCase(text, kQuietly) &&
      (text.size() == kQuietly.size() || IsBlankOrTab(text[text.size() - kQuietly.size() - 1]))) {
    quiet = true;
    text = std::string(TrimBlanksAndTabs(std::string_view(text).substr(0, text.size() - kQuietly.size())));
  }
  const std::optional<Directories> directories = ReadDirectories(text);
  if (!directories) {
    installer.reporter.ReportError(kBadDirectories, line);
    return;
  }

  InstallContext context = MakeInstallContext(installer);
  std::string target;
  if (directories->target) {
    target = *directories->target;
  } else {
    // Without "to" the installation directory is the target, and it is asked for while still
    // empty. The hook may be unset, so it is tested before the call.
    if (context.installationDirectory.empty()) {
      const CopyHooks hooks = MakeCopyHooks(installer);
      if (!hooks.askInstallationTarget) {
        installer.reporter.ReportNotBuilt("Choosing the installation drive and directory", line);
        return;
      }
      if (!hooks.askInstallationTarget(0, false) || abandoned()) return;
    }
    target = context.installationDirectory;
  }
  std::string source = AsciiUpperCopy(directories->source ? *directories->source : context.installFromDirectory);
  target = AsciiUpperCopy(target);

  DosFileSystem& files = context.files;
  // Both drives are tested before either directory is looked at, so a missing target drive is
  // reported before anything is created.
  for (const std::string* directory : {&source, &target}) {
    const char drive = DriveOf(*directory, files);
    if (!context.drives.IsPresent(drive)) {
      context.reporter.QueryContinue(context.catalog.GetMessage(kDriveNotPresent, {std::string(1, drive)}), line);
      return;
    }
  }
  while (!source.empty() && source.back() == '\\') source.pop_back();
  // "C:\" has been cut to "C:" by the loop above. It skips the directory test and becomes "C:\"
  // again when the backslash is added.
  const bool bareDrive = source.size() == 2 && source[1] == ':';
  if (!bareDrive && !IsDirectory(files, source)) {
    context.reporter.QueryContinue(context.catalog.GetMessage(kBadSource, {source}), line);
    return;
  }
  source += '\\';
  target = CleanDosPath(target);
  if (target.size() == 2 && target[1] == ':') target += '\\';
  // The order matters: directories are only made once the path has passed the validity test.
  if (!IsValidFullPath(target) || !MakeDirectoryPath(files, target)) {
    context.reporter.QueryContinue(context.catalog.GetMessage(kBadDestination, {target}), line);
    return;
  }
  if (target.back() != '\\') target += '\\';

  WindowStack& window = installer.ui.windows;
  if (!quiet) {
    window.WriteWindowText(context.catalog.GetMessage(kCopyingFrom, {source, target}) + "\n");
    installer.machine.Present();
  }
  for (const BlockLine& pattern : patterns) {
    std::string expanded = pattern.text;
    installer.values.line = pattern.line;
    // A failed expansion skips this pattern line alone, unless the run was ended meanwhile.
    if (ExpandText(installer.values, expanded) != ExpandStatus::kOk) {
      if (abandoned()) return;
      continue;
    }
    std::size_t at = 0;
    const std::string name = NextWord(expanded, at);
    if (name.empty()) continue;
    std::string newName;
    // Anything after the name must be "as" with a new name; the rest of the line is that name,
    // inner blanks included.
    if (at < expanded.size()) {
      if (!TakeKeyword(expanded, at, "as")) {
        installer.reporter.ReportError(kBadItem, pattern.line);
        return;
      }
      newName = AsciiUpperCopy(TrimBlanksAndTabs(std::string_view(expanded).substr(at)));
    }
    // From here the copying reports against the pattern's line instead of the CopyFiles line.
    context.line = pattern.line;
    const std::vector<std::string> matches = PlainFilesMatching(files, source + name);
    if (matches.empty()) {
      context.reporter.QueryContinue(context.catalog.GetMessage(kFileNotAvailable, {source + name}), pattern.line);
      if (abandoned()) return;
      continue;
    }
    for (const std::string& match : matches) {
      CopyPlainFile(context, match, target, newName, quiet);
      // Compared after each file, because any single copy may end the run; files already copied
      // are not undone here.
      if (abandoned()) return;
    }
  }
  if (!quiet) {
    window.WriteWindowText("\n");
    installer.machine.Present();
  }
}

void CopyTreeStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const int line = installer.ReportLine();
  const std::optional<OptionList> items =
      installer.interpreter.ParseOptions(state.HasArgument(1) ? state.Argument(1) : "", false, false);
  if (!items) return;
  // The items are keyword, directory, keyword, directory, then options. The count is tested first,
  // since indexes 0 to 3 are read without further checks.
  if (items->size() < 4 || !EqualsNoCase((*items)[0], "From") || !EqualsNoCase((*items)[2], "To")) {
    installer.reporter.ReportError(kBadItem, line);
    return;
  }
  TreeCopyOptions options;
  // The options may come in any order, and an unknown one is refused before anything is copied.
  for (std::size_t i = 4; i < items->size(); ++i) {
    const std::string& item = (*items)[i];
    if (EqualsNoCase(item, "ExcludeHiddenFiles")) options.excludeHidden = true;
    else if (EqualsNoCase(item, "ExcludeSystemFiles")) options.excludeSystem = true;
    else if (EqualsNoCase(item, "ShowDirectoriesOnly")) options.directoriesOnly = true;
    else if (EqualsNoCase(item, "Quietly")) options.quietly = true;
    else {
      installer.reporter.ReportError(kBadItem, line);
      return;
    }
  }
  const std::uint32_t ended = installer.controlFlow.endedRuns;
  // The starting count is captured by value and the installer by reference, so each call compares
  // the old count with the current one.
  options.abandoned = [&installer, ended] { return installer.controlFlow.endedRuns != ended; };
  InstallContext context = MakeInstallContext(installer);
  CopyDirectoryTree(context, CleanDosPath((*items)[1]), CleanDosPath((*items)[3]), options);
}

void RegisterCopyFilesStatements(StatementTable& table) {
  table.Register(op::kCopyFiles, CopyFilesStatement);
  table.Register(op::kCopyTree, CopyTreeStatement);
}

}  // namespace qm
