/*
 * Runs the script statements that delete, create, rename, enter or re-attribute files and
 * directories, working through the machine's DOS file system. A handler reads its arguments from
 * the interpreter state, cleans paths with NormalisedPath, and then acts. Failures end in one of
 * three ways: a numbered script error, a QueryContinue question, or a quiet return where the
 * statement has nothing to do. DeleteFiles also takes a block, so it must note its own line before
 * the block is consumed. RegisterFileStatements ties the handlers to their opcodes, including the
 * two that work on a text file's lines.
 */
#include "statements/file_statements.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "install/directory_path.h"
#include "install/file_deletion.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "statements/file_statements_internal.h"
#include "values/full_path.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

// The line is looked up at the moment of the call, so this suits statements without a block.
// DeleteFilesStatement saves its line beforehand, because TakeBlock moves the interpreter on.
void Report(Installer& installer, int code) { installer.reporter.ReportError(code, installer.ReportLine()); }

// The argument text of the statement, normalised; nothing when it has none.
std::optional<std::string> PathArgument(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) return std::nullopt;
  std::string path = NormalisedPath(state.Argument(1));
  // An argument made of blanks alone normalises to an empty string and counts as missing, so
  // callers can use the path without testing for empty.
  if (path.empty()) return std::nullopt;
  return path;
}

bool IsDriveRoot(std::string_view path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

// "old TO new": the old path and what follows "TO" and a blank; nothing
// when the text has no such form.
std::optional<std::pair<std::string, std::string>> SplitAtTo(std::string_view text) {
  // The old name ends at the first blank or tab and so cannot contain one, while the new name may.
  // "C:\A.TXT TO B.TXT" gives "C:\A.TXT" and "B.TXT".
  std::size_t at = 0;
  while (at < text.size() && !IsBlankOrTab(text[at])) ++at;
  std::string old(text.substr(0, at));
  at = SkipBlanksAndTabs(text, at);
  const std::string_view rest = text.substr(at);
  // The size test comes first because rest[2] is read last. "A TO" leaves a rest of two characters
  // and is refused. RenameNames passes trimmed text, so an accepted form has a new name that is
  // not empty.
  if (old.empty() || rest.size() < 3 || !StartsWithNoCase(rest, "TO") || !IsBlankOrTab(rest[2])) return std::nullopt;
  return std::pair{std::move(old), std::string(TrimBlanksAndTabs(rest.substr(3)))};
}

// The current directory of a drive as a path ("C:\", "C:\A\B").
std::optional<std::string> CurrentDirectoryOf(DosFileSystem& files, char drive) {
  DosResult<std::string> current = files.GetCurrentDirectory(drive);
  if (!current) return std::nullopt;
  return std::string{drive, ':', '\\'} + *current;
}

}  // namespace

// Runs of backslashes shrink to one, so "C:\\A\\\B" becomes "C:\A\B". A single trailing backslash
// and blanks inside the text stay; callers that need the bare directory strip the backslash
// themselves.
std::string NormalisedPath(std::string_view text) {
  text = TrimBlanksAndTabs(text);
  std::string path;
  for (char c : text) {
    if (c == '\\' && !path.empty() && path.back() == '\\') continue;
    path += c;
  }
  return path;
}

void DeleteFilesStatement(Installer& installer) {
  // Taken before TakeBlock moves the interpreter past EndDeleteFiles, so that later errors still
  // point at the DeleteFiles line.
  const int line = installer.ReportLine();
  std::string text(TrimBlanksAndTabs(installer.interpreterState.Argument(1)));
  const std::vector<BlockLine> block = TakeBlock(installer, op::kEndDeleteFiles);
  // "quietly" counts as a word of its own only: a directory such as
  // C:\QUIETLY must not lose its last component.
  bool quiet = false;
  // In "from C:\TMP quietly", 19 characters long, index 19 - 8 = 11 is the blank before the word,
  // so it is taken off. For the bare word the size test of 7 answers first and keeps the index
  // from running below zero.
  if (EndsWithNoCase(text, "quietly") && (text.size() == 7 || IsBlankOrTab(text[text.size() - 8]))) {
    quiet = true;
    text = std::string(TrimBlanksAndTabs(std::string_view(text).substr(0, text.size() - 7)));
  }
  std::string directory;
  // With no "from" part the files are deleted in the installation directory; if that is not set
  // yet, the statement does nothing.
  if (text.empty()) {
    directory = installer.builtIns.installationDirectory;
    if (directory.empty()) return;
  } else {
    // The text is trimmed, so a lone "from" has four characters and fails the size test before
    // text[4] is read.
    if (text.size() < 5 || !StartsWithNoCase(text, "from") || !IsBlankOrTab(text[4])) {
      installer.reporter.ReportError(file_error::kBadSyntax, line);
      return;
    }
    directory = NormalisedPath(std::string_view(text).substr(5));
    if (directory.empty()) {
      installer.reporter.ReportError(file_error::kBadSyntax, line);
      return;
    }
  }
  std::vector<std::string> patterns;
  for (const BlockLine& entry : block) {
    std::string pattern = entry.text;
    // Expansion problems are reported on the pattern's own line. The whole block is expanded
    // before anything is deleted, so a bad pattern on the last line leaves the disk untouched.
    installer.values.line = entry.line;
    if (ExpandText(installer.values, pattern) != ExpandStatus::kOk) return;
    patterns.emplace_back(TrimBlanksAndTabs(pattern));
  }
  InstallContext context = MakeInstallContext(installer);
  // Puts the statement's saved line in the context, since both the interpreter and values.line
  // have moved on by now.
  context.line = line;
  DeleteMatchingFiles(context, directory, patterns, quiet);
}

void DeleteDirectoryStatement(Installer& installer) {
  std::optional<std::string> argument = PathArgument(installer);
  if (!argument) {
    Report(installer, file_error::kNoDirectory);
    return;
  }
  DosFileSystem& files = installer.machine.Files();
  DosResult<std::string> full = files.TrueName(*argument);
  if (!full) return;
  // Trailing backslashes are cut down to a length of three: "C:\TMP\" becomes "C:\TMP", while
  // "C:\" keeps its backslash so that IsDriveRoot can recognise it below.
  std::string directory = *full;
  while (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  // A drive's root is never emptied nor removed.
  if (IsDriveRoot(directory) || directory.size() < 3) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(file_message::kNotRemoved, {directory}),
                                     installer.ReportLine());
    return;
  }
  // A path that does not exist or names a file is passed over without a report.
  if (!IsDirectory(files, directory)) return;
  if (HoldsFiles(files, directory)) {
    const std::vector<std::string> lines =
        installer.catalog.GetMessageLines(file_message::kHoldsFiles, 70, {directory});
    // A No skips the emptying but not the removal attempt below; DOS refuses to remove a directory
    // that still has entries, so the files stay.
    if (installer.ui.prompts.AskYesNo(kCentred, kCentred, "NONE", lines)) {
      InstallContext context = MakeInstallContext(installer);
      // The user has just agreed, so true goes where DeleteFiles passes its "quietly" flag.
      DeleteMatchingFiles(context, directory, {"*.*"}, true);
    }
  }
  // From the drive's root, so that removing the current directory works.
  const char drive = directory[0];
  // Remembered so that the drive can return to where it was. If that was the removed directory
  // itself, the last ChangeDirectory fails and the drive stays at its root.
  const std::optional<std::string> current = CurrentDirectoryOf(files, drive);
  files.ChangeDirectory(std::string{drive, ':', '\\'});
  files.RemoveDirectory(directory);
  if (current) files.ChangeDirectory(*current);
}

void CreateDirectoryIfNecessaryStatement(Installer& installer) {
  std::optional<std::string> argument = PathArgument(installer);
  if (!argument) {
    Report(installer, file_error::kMissingArgument);
    return;
  }
  DosFileSystem& files = installer.machine.Files();
  DosResult<std::string> full = files.TrueName(*argument);
  // A path that TrueName cannot resolve is skipped without a report.
  if (full) MakeDirectoryPath(files, *full);
}

void CreateFileStatement(Installer& installer) {
  std::optional<std::string> path = PathArgument(installer);
  if (!path) {
    Report(installer, file_error::kMissingArgument);
    return;
  }
  DosFileSystem& files = installer.machine.Files();
  const std::size_t slash = path->rfind('\\');
  // The folder part keeps its backslash: "C:\A\B.TXT" gives "C:\A\". A bare name has no folder to
  // make, and "\B.TXT", with its slash at 0, lies in the root, which exists already.
  if (slash != std::string::npos && slash > 0) {
    DosResult<std::string> folder = files.TrueName(path->substr(0, slash + 1));
    if (folder) MakeDirectoryPath(files, *folder);
  }
  const DosResult<std::uint8_t> before = files.GetAttributes(*path);
  // DOS will not create over a read-only file, so the attributes are cleared first. After a
  // success the emptied file does not get them back.
  if (before) files.SetAttributes(*path, 0);
  DosResult<DosHandle> created = files.Create(*path);
  // Close runs only when Create gave a handle, and a failing Close counts as a failure too.
  if (!created || files.Close(*created) != DosError::kNone) {
    // The file that could not be emptied keeps its protection.
    if (before) files.SetAttributes(*path, *before & kDosAttrSettable);
    Report(installer, file_error::kNotCreated);
  }
}

namespace {

// "old TO new" of a rename statement; nothing after the report of a bad one.
std::optional<std::pair<std::string, std::string>> RenameNames(Installer& installer) {
  std::optional<std::pair<std::string, std::string>> names;
  // The whole text is normalised before it is split, so both names come out clean. A missing
  // argument and a malformed one end in the same error.
  if (installer.interpreterState.HasArgument(1)) names = SplitAtTo(NormalisedPath(installer.interpreterState.Argument(1)));
  if (!names) Report(installer, file_error::kBadArgument);
  return names;
}

}  // namespace

void RenameFileStatement(Installer& installer) {
  const std::optional<std::pair<std::string, std::string>> names = RenameNames(installer);
  if (!names) return;
  const auto& [old, name] = *names;
  // The new name stays in the old file's folder.
  std::string target;
  const std::size_t slash = old.rfind('\\');
  if (slash != std::string::npos) {
    // "C:\A\OLD.TXT TO NEW.TXT" gives "C:\A\NEW.TXT", and "C:OLD.TXT" in the next branch gives
    // "C:NEW.TXT". Without this the new name would be taken relative to the current directory and
    // the file could move.
    target = old.substr(0, slash + 1) + name;
  } else if (old.size() >= 2 && old[1] == ':') {
    target = old.substr(0, 2) + name;
  } else {
    target = name;
  }
  // Joining a folder and a new name that starts with a backslash doubles it; this makes it single
  // again.
  target = NormalisedPath(target);
  DosFileSystem& files = installer.machine.Files();
  const DosResult<std::uint8_t> attributes = files.GetAttributes(old);
  const bool exists = attributes && (*attributes & kDosAttrDirectory) == 0;
  // The tests run in order, so Rename is tried only on an existing file that is not a directory
  // and with an acceptable target. All three failures lead to the same question.
  if (!exists || !IsValidFullPath(target) || files.Rename(old, target) != DosError::kNone) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(file_message::kRenamingFile) + ": " + old,
                                     installer.ReportLine());
  }
}

void RenameDirectoryStatement(Installer& installer) {
  const std::optional<std::pair<std::string, std::string>> names = RenameNames(installer);
  if (!names) return;
  // The low byte is compared as the major number, as in DOS's own version word; below 3 the
  // statement does nothing.
  if ((installer.machine.DosVersion() & 0xFF) < 3) return;
  // Unlike RenameFile, the new name is used as given and not placed in the old one's folder, and
  // the result is not reported.
  installer.machine.Files().Rename(names->first, names->second);
}

void ChangeDirectoryToStatement(Installer& installer) {
  std::optional<std::string> argument = PathArgument(installer);
  if (!argument) {
    Report(installer, file_error::kMissingArgument);
    return;
  }
  std::string path = *argument;
  // To DOS a bare "C:" means the drive's current directory; the added backslash makes it the root.
  // The loop below strips trailing backslashes but spares "\" and "C:\".
  if (path.size() == 2 && path[1] == ':') path += '\\';
  while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
  DosFileSystem& files = installer.machine.Files();
  if (path.size() >= 2 && path[1] == ':') {
    const char drive = AsciiUpper(path[0]);
    files.SelectDrive(drive);
    // Success is judged by reading the current drive back, which is why the letter was put in
    // upper case first.
    if (files.CurrentDrive() != drive) {
      Report(installer, file_error::kDriveNotMade);
      return;
    }
    // Going to the root first makes a relative path such as "C:A\B" count from the root. If the
    // final change fails, the drive is left at its root.
    files.ChangeDirectory(std::string{drive, ':', '\\'});
  } else {
    files.ChangeDirectory("\\");
  }
  files.ChangeDirectory(path);
}

void SetFileAttrToStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(3)) {
    Report(installer, file_error::kBadArgument);
    return;
  }
  const std::string_view digits = state.ArgumentWord(1);
  unsigned value = 0;
  bool valid = !digits.empty();
  // Reads hexadecimal: "21" gives 2, then 2 * 16 + 1 = 33. Testing against 256 after each digit
  // keeps the value within a byte and stops long input from overflowing; "100" fails at its third
  // digit, while "0021" passes.
  for (char c : digits) {
    const char upper = AsciiUpper(c);
    if (upper >= '0' && upper <= '9') {
      value = value * 16 + static_cast<unsigned>(upper - '0');
    } else if (upper >= 'A' && upper <= 'F') {
      value = value * 16 + static_cast<unsigned>(upper - 'A' + 10);
    } else {
      valid = false;
      break;
    }
    if (value >= 256) {
      valid = false;
      break;
    }
  }
  if (!valid || !EqualsNoCase(state.ArgumentWord(2), "for")) {
    Report(installer, file_error::kBadArgument);
    return;
  }
  const std::string path = NormalisedPath(state.Argument(3));
  installer.machine.Files().SetAttributes(path, static_cast<std::uint8_t>(value));
}

void RegisterFileStatements(StatementTable& table) {
  table.Register(op::kDeleteFiles, DeleteFilesStatement);
  table.Register(op::kDeleteDirectory, DeleteDirectoryStatement);
  table.Register(op::kCreateDirectoryIfNecessary, CreateDirectoryIfNecessaryStatement);
  table.Register(op::kCreateFile, CreateFileStatement);
  table.Register(op::kRenameFile, RenameFileStatement);
  table.Register(op::kRenameDirectory, RenameDirectoryStatement);
  table.Register(op::kChangeDirectoryTo, ChangeDirectoryToStatement);
  table.Register(op::kSetFileAttrTo, SetFileAttrToStatement);
  table.Register(op::kAppendFile, AppendFileStatement);
  table.Register(op::kBrowseFile, BrowseFileStatement);
}

}  // namespace qm
