/*
 * Makes sure that the right disk is in the source drive before the script goes on. One statement
 * checks a drive for a volume label or a file and keeps asking until they match; the other looks
 * for a library on the source, asks for another disk while it is missing, and then hands it to the
 * installation. Both end by recording the drive in installer.sources, where the letter is stored
 * twice: on its own and as the first character of the source directory. The two must change
 * together, because files are sought through the directory and labels through the drive.
 */
#include "statements/media_statements.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "install/directory_path.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "tui/input_box.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

constexpr int kBadItem = 116;
constexpr int kLibraryNotFound = 24;
// Eight characters, a dot and three more: the longest plain DOS file name.
constexpr std::size_t kLibraryNameLimit = 12;

namespace media_message {
constexpr int kDriveNotPresent = 13;      // "Drive %1 isn't present.  Try another?"
constexpr int kDriveNotRemovable = 14;    // "Drive %1 is a non-removable drive.  Try again?"
constexpr int kUnrecognizedDisk = 90;     // "Unrecognized disk.  Continue anyway?"
constexpr int kInsertFollowing = 122;     // "Please insert the following disk || into drive %1."
constexpr int kInsertNamed = 142;         // "Please insert the %1 || disk into drive %2."
constexpr int kDiskName = 202;            // "Disk name: %1"
constexpr int kWithFile = 203;            // "With file: %1"
constexpr int kVolumeLabel = 204;         // "Volume Label: %1"
constexpr int kOtherDrive = 205;          // "To use another drive, enter the drive letter below."
constexpr int kQuitTrying = 206;          // "To quit trying, press <Esc>."
}  // namespace media_message

// DOS returns a label longer than eight characters like a file name, with a dot after the eighth:
// "BACKUP_DISK" is read as "BACKUP_D.ISK". Dropping dots lets the two compare equal.
std::string WithoutDots(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '.') out += c;
  }
  return out;
}

// The drive's label without its dots; nothing when it has none or cannot
// be read.
std::optional<std::string> LabelOf(DosFileSystem& files, char drive) {
  DosResult<std::optional<std::string>> label = files.VolumeLabel(drive);
  // The outer value is missing when the drive cannot be read, the inner one when the disk has no
  // label; callers treat both as no match.
  if (!label || !*label) return std::nullopt;
  return WithoutDots(**label);
}

// "WORD" followed, blanks allowed around it, by "=" and a value up to the
// next blank; the whole phrase is taken out of text. Nothing when the word
// is absent; error set when its "=" is missing.
std::optional<std::string> TakeSetting(std::string& text, std::string_view word, int& error) {
  // The search is case-sensitive, so the caller puts the text in upper case first. From " DISK 1
  // VOLUMELABEL = ABC" it returns "ABC" and leaves " DISK 1 ".
  const std::size_t at = text.find(word);
  if (at == std::string::npos) return std::nullopt;
  std::size_t pos = SkipBlanksAndTabs(text, at + word.size());
  // error is written only here, so the caller must start it at 0; an absent word leaves it
  // unchanged.
  if (pos >= text.size() || text[pos] != '=') {
    error = kBadItem;
    return std::nullopt;
  }
  pos = SkipBlanksAndTabs(text, pos + 1);
  std::size_t end = pos;
  while (end < text.size() && !IsBlankOrTab(text[end])) ++end;
  std::string value = text.substr(pos, end - pos);
  text.erase(at, end - at);
  return value;
}

// Lines of a message as a dialog shows them.
void AddLines(Installer& installer, std::vector<std::string>& lines, int message, std::initializer_list<std::string> args) {
  // The lines are added behind those already present, so a dialog can be built from several
  // messages in turn.
  for (std::string& line : installer.catalog.GetMessageLines(message, installer.MessageLineWidth() - 4, args)) {
    lines.push_back(std::move(line));
  }
}

// A one-letter input holding the drive letter, Esc allowed while it shows;
// nothing after Esc.
std::optional<char> AskDriveLetter(Installer& installer, std::vector<std::string> lines, char drive) {
  PromptSettings& settings = installer.ui.settings;
  const bool allowEscape = settings.allowEscape;
  // Esc is needed here as the way out, whatever the script has set; the old setting comes back as
  // soon as the box closes.
  settings.allowEscape = true;
  InputBoxRequest request;
  request.lines = std::move(lines);
  request.length = 1;
  request.upperCase = true;
  std::string text(1, drive);
  const bool shown = InputBox(installer.ui.prompts, request, text);
  settings.allowEscape = allowEscape;
  // Esc arrives as a text holding the single character kEscapedInput. It must be tested before the
  // letter range, where it would otherwise count as a bad letter and simply keep the old drive.
  if (shown && text.size() == 1 && text[0] == kEscapedInput) return std::nullopt;
  // A box that was not shown, an empty entry and anything outside A to Z all keep the drive that
  // was offered.
  if (!shown || text.empty() || text[0] < 'A' || text[0] > 'Z') return drive;
  return text[0];
}

}  // namespace

void VerifyCorrectMediaStatement(Installer& installer) {
  const ScriptLine* statement = installer.interpreterState.Current();
  if (statement == nullptr || !statement->text) return;
  // A copy, because expansion changes the text and the script line must keep its variables for
  // another run.
  std::string text = *statement->text;
  installer.values.line = installer.ReportLine();
  if (ExpandText(installer.values, text) != ExpandStatus::kOk) return;
  text = AsciiUpperCopy(text);
  std::size_t at = SkipBlanksAndTabs(text, 0);
  while (at < text.size() && !IsBlankOrTab(text[at])) ++at;  // the keyword
  at = SkipBlanksAndTabs(text, at);
  // The first character after the keyword is the drive: "A DISK 1" gives 'A' and a rest of " DISK
  // 1". Without an argument the present source drive is checked.
  char drive = at < text.size() ? text[at] : installer.sources.installFromDrive;
  std::string rest = at + 1 < text.size() ? text.substr(at + 1) : std::string();
  int error = 0;
  const std::optional<std::string> label = TakeSetting(rest, "VOLUMELABEL", error);
  // Skipped after an error in the first setting, so that a missing "=" there ends the statement at
  // once.
  const std::optional<std::string> file = error == 0 ? TakeSetting(rest, "FILENAME", error) : std::nullopt;
  if (error != 0) {
    installer.reporter.ReportError(error, installer.ReportLine());
    return;
  }
  // Whatever remains once both settings are taken out is the disk's name, which is shown to the
  // user but not checked.
  const std::string diskName(TrimBlanksAndTabs(rest));
  DosFileSystem& files = installer.machine.Files();
  for (;;) {
    bool failed = false;
    if (label) {
      const std::optional<std::string> read = LabelOf(files, drive);
      // The script's label need only be the beginning of the disk's: "ABC" accepts a disk labelled
      // "ABC_01". InstallSeries asks for the whole label.
      failed = !read || !StartsWithNoCase(*read, *label);
    }
    if (file && !failed) {
      DosResult<std::uint8_t> attributes = files.GetAttributes(std::string{drive, ':', '\\'} + *file);
      // Bit 0x10 marks a directory, which does not count as the file sought. The name is looked up
      // from the drive's root.
      failed = !attributes || (*attributes & 0x10) != 0;
    }
    const bool criteria = label || file;
    // With nothing to check, the disk cannot be verified, so the user is asked once and the answer
    // is taken as it is at the end of the loop.
    if (criteria && !failed) break;
    std::vector<std::string> lines;
    AddLines(installer, lines, media_message::kInsertFollowing, {std::string(1, drive)});
    if (!diskName.empty()) AddLines(installer, lines, media_message::kDiskName, {diskName});
    if (file) AddLines(installer, lines, media_message::kWithFile, {*file});
    if (label) AddLines(installer, lines, media_message::kVolumeLabel, {*label});
    lines.emplace_back();
    AddLines(installer, lines, media_message::kOtherDrive, {});
    AddLines(installer, lines, media_message::kQuitTrying, {});
    const std::optional<char> chosen = AskDriveLetter(installer, std::move(lines), drive);
    if (!chosen) {
      const std::vector<std::string> question = installer.catalog.GetMessageLines(media_message::kUnrecognizedDisk, 70);
      // Yes after Esc goes on with the drive last tried, although its disk did not match; No goes
      // to AbortInstallation.
      if (installer.ui.prompts.AskYesNo(kCentred, kCentred, "attn", question)) break;
      installer.reporter.AbortInstallation(false);
    }
    drive = *chosen;
    if (!criteria) break;
  }
  // Written after the loop, so drives tried on the way do not change the source until one has been
  // settled on.
  installer.sources.installFromDrive = drive;
  if (!installer.sources.installFromDirectory.empty()) installer.sources.installFromDirectory[0] = drive;
}

void InstallSeriesStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const std::optional<OptionList> items =
      installer.interpreter.ParseOptions(state.HasArgument(1) ? state.Argument(1) : "", true, false);
  if (!items) return;
  std::optional<std::string> label;
  std::string promptFor;
  std::string name;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const std::string& item = (*items)[i];
    if (StartsWithNoCase(item, "VOLUMELABEL=")) {
      // "VOLUMELABEL=" is 12 characters long, and the label is what follows within the same item.
      label = item.substr(12);
      if (label->empty()) {
        installer.reporter.ReportError(kBadItem, installer.ReportLine());
        return;
      }
    } else if (EqualsNoCase(item, "PROMPTFOR")) {
      if (i + 1 < items->size()) promptFor = (*items)[++i];
    } else {
      name = AsciiUpperCopy(item);
      const std::size_t dot = name.find('.');
      // The extension runs from the first dot, so "DATA.PVL" is accepted while "DATA.ZIP" and
      // "A.B.001" are refused. The name is already in upper case, so a plain comparison is enough.
      const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
      if (name.size() > kLibraryNameLimit || (!extension.empty() && extension != ".001" && extension != ".PVL")) {
        installer.reporter.ReportError(kBadItem, installer.ReportLine());
        return;
      }
    }
  }
  // Without a name the patterns become "*.001" and "*.PVL", and the first library found is used,
  // whatever it is called.
  if (name.empty()) name = "*";
  InstallContext context = MakeInstallContext(installer);
  DosFileSystem& files = installer.machine.Files();
  // Reads the source drive and directory afresh on each call, so a letter chosen below takes
  // effect in the next search.
  auto search = [&]() -> std::optional<std::string> {
    installer.ui.prompts.ShowOneMoment(true);
    std::string directory = installer.sources.installFromDirectory;
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    std::optional<std::string> found;
    const bool hasExtension = name.find('.') != std::string::npos;
    // A given extension is searched as it stands; otherwise ".001" is tried before ".PVL".
    for (const std::string& pattern : hasExtension ? std::vector<std::string>{name}
                                                    : std::vector<std::string>{name + ".001", name + ".PVL"}) {
      FindData data;
      // The mask 0x07 lets read-only, hidden and system files be found as well as plain ones.
      if (files.FindFirst(directory + pattern, 0x07, data) == DosError::kNone) {
        // The name comes from the directory entry, since the pattern may hold a wildcard.
        found = directory + data.entry.name;
        break;
      }
    }
    installer.ui.prompts.ShowOneMoment(false);
    if (found && label) {
      const std::optional<std::string> read = LabelOf(files, installer.sources.installFromDrive);
      // A library on a disk with the wrong label is treated as not found, which leads to the same
      // request for another disk.
      if (!read || !EqualsNoCase(*read, WithoutDots(*label))) found.reset();
    }
    return found;
  };
  std::optional<std::string> found = search();
  while (!found) {
    const char drive = installer.sources.installFromDrive;
    // A fixed drive has no disk to change, so asking would be pointless. The error is given only
    // while Esc is not allowed; otherwise the statement ends quietly.
    if (installer.survey.drives.Row(drive).type == DriveType::kFixedDrive) {
      if (!installer.ui.settings.allowEscape) installer.reporter.ReportError(kLibraryNotFound, installer.ReportLine());
      return;
    }
    // The disk is called by its PROMPTFOR text if there is one, then by the library name unless
    // that is "*", then by the label.
    const std::string shown = !promptFor.empty() ? promptFor : name != "*" ? name : label.value_or(std::string());
    std::vector<std::string> lines;
    AddLines(installer, lines, media_message::kInsertNamed, {shown, std::string(1, drive)});
    AddLines(installer, lines, media_message::kOtherDrive, {});
    char letter = drive;
    for (;;) {
      InputBoxRequest request;
      request.lines = lines;
      request.length = 1;
      request.upperCase = true;
      std::string text(1, letter);
      // Returning here leaves both the source drive and the directory as they were, since they are
      // set after this loop.
      if (!InputBox(installer.ui.prompts, request, text)) return;
      if (text.size() == 1 && text[0] == kEscapedInput) return;  // Esc: nothing changed
      letter = text.empty() ? letter : text[0];
      const DriveRow row = installer.survey.drives.Row(letter);
      int question = 0;
      if (row.driveClass == DriveClass::kAbsent) question = media_message::kDriveNotPresent;
      else if (row.type == DriveType::kFixedDrive) question = media_message::kDriveNotRemovable;
      if (question == 0) break;
      const std::vector<std::string> ask = installer.catalog.GetMessageLines(question, 70, {std::string(1, letter)});
      // Yes asks for a letter again; No keeps the one entered and searches it. If a fixed drive
      // kept in this way lacks the library, the test at the top of the outer loop ends the
      // statement.
      if (!installer.ui.prompts.AskYesNo(kCentred, kCentred, "attn", ask)) break;
    }
    // Both places must be updated before the search, which uses the directory for the files and
    // the drive for the label.
    installer.sources.installFromDrive = letter;
    if (!installer.sources.installFromDirectory.empty()) installer.sources.installFromDirectory[0] = letter;
    found = search();
  }
  // The loop above ends only with a library found, so *found is set. If Reset fails, the queue
  // size is not noted.
  if (!installer.install.library.Reset(context, *found, SwapDirectoryProvider(installer, context))) return;
  NoteQueueSize(installer, 0);
}

void RegisterMediaStatements(StatementTable& table) {
  table.Register(op::kVerifyCorrectMedia, VerifyCorrectMediaStatement);
  table.Register(op::kInstallSeries, InstallSeriesStatement);
}

}  // namespace qm
