/*
 * Edits the start-up files and other text files as a script's Modify blocks ask. A block's option
 * words are taken off first, then the mode and file names are settled, the block's lines are taken
 * from the interpreter, and RunBlock applies them to a list in memory that is written back only if
 * it changed. BootFileState carries the names, the mode, the user's answers and the backup flags
 * from one block to the next, so what the first block settles holds for later ones.
 * RejectActiveDevices stands apart: it only reads CONFIG.SYS and may end the installation.
 */
#include "statements/boot_file_statements.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "base/scoped_flag.h"
#include "install/backup_name.h"
#include "install/file_rewrite.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "statements/block_lines.h"
#include "sysfiles/file_write_back.h"
#include "sysfiles/line_edits.h"
#include "sysfiles/line_list.h"
#include "tui/input_box.h"
#include "tui/menu_engine.h"
#include "values/full_path.h"
#include "values/text_expansion.h"
#include "values/value_text.h"

namespace qm {
namespace {

// This array and the next two are parallel. Index turns a BootFile's numeric value into a position
// in them, so their order must follow the enumerator values.
constexpr std::array<std::string_view, 3> kBootFileNames = {"AUTOEXEC.BAT", "CONFIG.SYS", "STARTUP.CMD"};
constexpr std::array<std::uint8_t, 3> kEditedBits = {kModifiesAutoexecBat, kModifiesConfigSys, kModifiesStartupCmd};
constexpr std::array<BootFile, 3> kBootFiles = {BootFile::kAutoexec, BootFile::kConfig, BootFile::kStartup};
constexpr std::size_t kLocationField = 53;
constexpr std::uint32_t kReadLimit = 16u << 20;   // a text file to edit must be smaller
constexpr std::uint32_t kRejectLimit = 65536;     // RejectActiveDevices reads a smaller CONFIG.SYS only
constexpr std::size_t kRejectNames = 20;
constexpr std::size_t kRejectNameLength = 12;
constexpr std::uint32_t kWrittenPauseMs = 2000;
constexpr std::uint32_t kNoticePauseMs = 1000;

// What a Modify block edits: one of the boot files, WIN.INI, or another file.
enum class FileKind { kAutoexec, kConfig, kStartup, kWinIni, kText };

FileKind KindOf(BootFile file) {
  switch (file) {
    case BootFile::kAutoexec: return FileKind::kAutoexec;
    case BootFile::kConfig: return FileKind::kConfig;
    case BootFile::kStartup: return FileKind::kStartup;
  }
  return FileKind::kText;
}

std::size_t Index(BootFile file) { return static_cast<std::size_t>(file); }

BootFileState& Boot(Installer& installer) { return installer.systemValues.runState.bootFiles; }

struct BlockOptions {
  bool quietly = false;
  bool noBackup = false;
  bool noInquiry = false;
  bool includeDisabled = false;
  bool noClone = false;
};

// The option words at the very end of the text, removed one by one.
BlockOptions TakeOptions(std::string& text) {
  BlockOptions options;
  const std::array<std::pair<std::string_view, bool BlockOptions::*>, 5> words = {{
      {"Quietly", &BlockOptions::quietly},
      {"NoBackup", &BlockOptions::noBackup},
      {"NoInquiry", &BlockOptions::noInquiry},
      {"IncludeDisabled", &BlockOptions::includeDisabled},
      {"NoClone", &BlockOptions::noClone},
  }};
  // Taking one word off can bring another to the end, so the passes repeat until one finds
  // nothing. With "X Quietly NoBackup" the first pass removes NoBackup and leaves a trailing
  // space, which the next pass trims before it finds Quietly.
  for (bool found = true; found;) {
    found = false;
    text = std::string(TrimWhiteSpace(text));
    for (const auto& [word, flag] : words) {
      if (!EndsWithNoCase(text, word)) continue;
      const std::size_t at = text.size() - word.size();
      // An option must be a word of its own: "NotQuietly" stays in the text.
      if (at > 0 && !IsWhiteSpace(text[at - 1])) continue;
      options.*flag = true;
      text.resize(at);
      found = true;
    }
  }
  return options;
}

// Anything but a capital letter in the profile counts as C, so a path built from the result always
// has a drive.
char BootLetter(Installer& installer) {
  const char letter = installer.survey.profile.bootDrive;
  return letter >= 'A' && letter <= 'Z' ? letter : 'C';
}

// Overwrites all three names, including any the user typed, so the Modify path calls it only
// before the locations have been asked for. Drive D gives D:\CONFIG.SYS for the second name.
void SetNamesFromBootDrive(Installer& installer, bool example) {
  const char letter = BootLetter(installer);
  for (BootFile file : kBootFiles) {
    std::string name = std::string{letter, ':', '\\'} + std::string(kBootFileNames[Index(file)]);
    BootFileName(installer, file) = example ? WithExtension(name, ".EXM") : name;
  }
}

bool& ModifiedFlag(BootFileState& boot, FileKind kind) {
  switch (kind) {
    case FileKind::kAutoexec: return boot.autoexecModified;
    case FileKind::kConfig: return boot.configModified;
    case FileKind::kStartup: return boot.startupModified;
    case FileKind::kWinIni: return boot.winIniModified;
    case FileKind::kText: break;
  }
  return boot.textFileModified;
}

// A null result means that no backup is remembered for this kind, so callers must test the pointer
// before they use it.
bool* BackedUpFlag(BootFileState& boot, FileKind kind) {
  switch (kind) {
    case FileKind::kAutoexec: return &boot.autoexecBackedUp;
    case FileKind::kConfig: return &boot.configBackedUp;
    case FileKind::kStartup: return &boot.startupBackedUp;
    case FileKind::kWinIni: return &boot.winIniBackedUp;
    case FileKind::kText: break;
  }
  return nullptr;  // a plain text file is backed up by every block that edits it
}

std::vector<std::string> MessageLines(Installer& installer, int message, std::initializer_list<std::string> args = {}) {
  return installer.catalog.GetMessageLines(message, installer.MessageLineWidth() - 4, args);
}

// Message 101 and the three choices of message 211.
ModifyMode AskModifyMode(Installer& installer) {
  const std::uint8_t edited = installer.compileState.flags.bootFiles;
  std::vector<std::string> names;
  for (BootFile file : kBootFiles) {
    // A file the script does not edit gets a blank, not a gap, so that the other names keep their
    // places among the message's arguments.
    names.push_back((edited & kEditedBits[Index(file)]) != 0 ? BootFileName(installer, file) : std::string(" "));
  }
  std::vector<std::string> lines = installer.catalog.GetMessageLines(
      boot_file_message::kHowToHandle, installer.MessageLineWidth() - 4, std::span<const std::string>(names));
  Prompts& prompts = installer.ui.prompts;
  const bool opened =
      prompts.Windows().OpenPopup(2, kCentred, lines, prompts.GetScreen().Settings().popupAttribute) == OpenResult::kOpened;
  MenuRequest request;
  // The menu goes below the popup, which starts at row 2: four message lines put it at row 9, and
  // from fourteen lines on it stays at row 19.
  request.row = std::min(2 + static_cast<int>(lines.size()) + 3, 19);
  request.items = installer.catalog.GetMessageLines(boot_file_message::kModifyChoices, 70);
  MenuPresentation presentation;
  presentation.maximumLength = installer.runSettings.maximumMenuLength;
  presentation.checkMarks = installer.runSettings.checkMarks;
  presentation.cua = installer.runSettings.displayMode == DisplayMode::kCua;
  MenuHooks hooks;
  hooks.beep = [&installer] { installer.machine.Beep(); };
  const int line = installer.ReportLine();
  // Without the menu there is no answer to go on with. The throw leaves the statement before a
  // mode is stored or a file is touched.
  hooks.cannotShow = [&installer, line](int message) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(message), line);
    throw RunEnd{installer.run.exitCode};
  };
  ChoiceFlags flags{};
  const int chosen = RunMenu(prompts, presentation, request, flags, hooks);
  // The popup may have failed to open, and then there is nothing of this function's to close.
  if (opened) prompts.Windows().ClosePopup();
  if (chosen == 1) return ModifyMode::kModify;
  if (chosen == 2) return ModifyMode::kExample;
  return ModifyMode::kBypass;  // Esc leaves the files alone as well
}

// Message 38: the boot drive, one letter; a floppy answer asks for the disk.
void AskBootDrive(Installer& installer) {
  InputBoxRequest request;
  request.lines = MessageLines(installer, boot_file_message::kTrueBootDrive);
  request.upper = [&installer](char c) { return installer.upperCase.Upper(c); };
  const char letter = InputDriveLetter(installer.ui.prompts, request, BootLetter(installer), installer.survey.drives);
  if (installer.survey.drives.Row(letter).type == DriveType::kFloppyOrRemovable) {
    installer.ui.prompts.ShowMessageBox(installer.catalog.GetMessage(boot_file_message::kBootDiskette, {std::string(1, letter)}));
  }
  installer.survey.profile.bootDrive = letter;
  // Clearing the doubt keeps the question to a single time, whether a Modify block or
  // RejectActiveDevices comes to it first.
  installer.survey.profile.bootDriveInDoubt = false;
  SetNamesFromBootDrive(installer, false);
}

// Message 36 with the path in an editable field until it names a present
// drive and is a full path. A drive the user does not want to replace keeps
// the name as it was.
std::string AskLocation(Installer& installer, const std::string& proposed) {
  Prompts& prompts = installer.ui.prompts;
  std::string path = proposed;
  for (;;) {
    InputBoxRequest request;
    request.lines = MessageLines(installer, boot_file_message::kExamineFile, {path});
    request.length = static_cast<int>(kLocationField);
    request.upperCase = true;
    request.upper = [&installer](char c) { return installer.upperCase.Upper(c); };
    // The field shows at most 53 characters of the path, but Esc returns the path uncut. Since
    // path itself does not change, each new round starts from the proposed name again and not from
    // the rejected input.
    std::string text = path.substr(0, kLocationField);
    InputBox(prompts, request, text);
    if (text.size() == 1 && text[0] == kEscapedInput) return path;
    const std::string typed = ReduceBackslashes(NormaliseWhiteSpace(AsciiUpperCopy(text)));
    const char letter = typed.empty() ? ' ' : typed[0];
    if (typed.size() >= 2 && typed[1] == ':' && !installer.survey.drives.IsPresent(letter)) {
      // Yes opens the field again for another drive; No gives up the typed path and returns the
      // proposed one.
      const std::vector<std::string> ask =
          MessageLines(installer, boot_file_message::kDriveNotPresent, {std::string(1, letter)});
      if (prompts.AskYesNo(kCentred, kCentred, "attn", ask)) continue;
      return proposed;
    }
    // The length test turns away a bare root such as "C:\", which names no file. It also ensures
    // that a typed result has a drive letter in front, which ConfirmBootFileLocations reads from
    // its first character.
    if (!IsValidFullPath(typed) || typed.size() <= 3) {
      prompts.ShowMessageBox(installer.catalog.GetMessage(boot_file_message::kFullPath));
      continue;
    }
    return typed;
  }
}

// The example copies: an old one removed, the file copied to its ".EXM"
// name, which becomes the name the blocks edit.
void MakeExampleCopies(Installer& installer, std::uint8_t files) {
  DosFileSystem& dos = installer.machine.Files();
  for (BootFile file : kBootFiles) {
    if ((files & kEditedBits[Index(file)]) == 0) continue;
    std::string& name = BootFileName(installer, file);
    // A name that already ends in .EXM is left alone, so a repeated call does not copy an example
    // over itself.
    if (EndsWithNoCase(name, ".EXM")) continue;
    const std::string example = WithExtension(name, ".EXM");
    if (dos.GetAttributes(example)) {
      // The attributes are cleared first so that a read-only example from an earlier run can be
      // deleted.
      dos.SetAttributes(example, 0);
      dos.Delete(example);
    }
    bool tooLarge = false;
    // If the source cannot be read, no copy is written, but the name below still becomes the
    // example's, so the blocks that follow leave the original alone.
    if (std::optional<std::string> bytes = ReadWholeFile(dos, name, kReadLimit, tooLarge)) {
      WriteWholeFile(dos, example,
                     std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    }
    name = example;
  }
}

// The modify decision before a boot-file block; false for BYPASS.
bool DecideMode(Installer& installer, BootFile file, const BlockOptions& options) {
  BootFileState& boot = Boot(installer);
  // This branch asks nothing: the block has NoInquiry or the script has turned confirmation off.
  // Names the user has already confirmed are kept.
  if (options.noInquiry || !boot.confirmation) {
    if (!boot.locationsConfirmed) SetNamesFromBootDrive(installer, boot.mode == ModifyMode::kExample);
    boot.decided = true;
    boot.changesCount = true;
    // NoInquiry goes ahead whatever the mode is, BYPASS included.
    if (options.noInquiry) return true;
    if (boot.mode == ModifyMode::kExample && !boot.exampleFiles) {
      boot.exampleFiles = true;
      MakeExampleCopies(installer, static_cast<std::uint8_t>(installer.compileState.flags.bootFiles |
                                                            kEditedBits[Index(file)]));
    }
    // Only BYPASS stops the block here; a mode that is still undecided lets it run, because nobody
    // is to be asked.
    return boot.mode != ModifyMode::kBypass;
  }
  if (!boot.decided) {
    // A mode set beforehand by SetModifyModeTo answers the question, so the menu appears only for
    // an undecided one. The decided flag keeps it from appearing again for later blocks.
    if (boot.mode == ModifyMode::kUndecided) boot.mode = AskModifyMode(installer);
    boot.decided = true;
    if (boot.mode == ModifyMode::kExample) boot.exampleFiles = true;
  }
  if (boot.mode == ModifyMode::kBypass) return false;
  // This may change the file's name and make the example copies, so it has to come before the
  // caller looks the name up.
  ConfirmBootFileLocations(installer, file);
  // Edits to example copies do not count as changes to the system: with this false, RunBlock
  // leaves the boot files' modified flags unset.
  boot.changesCount = boot.mode == ModifyMode::kModify;
  return true;
}

// Runs the block's subcommands on path and writes the file back when they
// changed it.
void RunBlock(Installer& installer, const std::string& path, FileKind kind, const BlockOptions& options,
              const std::vector<BlockLine>& block) {
  BootFileState& boot = Boot(installer);
  DosFileSystem& files = installer.machine.Files();
  Prompts& prompts = installer.ui.prompts;
  const int line = installer.ReportLine();
  const bool bak = installer.runSettings.backupMode == BackupMode::kBak;
  if (!options.quietly) {
    prompts.ShowOneMoment(true);
    prompts.ShowOneMoment(false);
  }

  // Stays empty when the file does not exist. The block then starts from an empty list, and there
  // is nothing to back up.
  std::optional<std::string> oldBytes;
  LineList list = LineList::Empty();
  if (files.GetAttributes(path)) {
    bool tooLarge = false;
    oldBytes = ReadWholeFile(files, path, kReadLimit, tooLarge);
    if (!oldBytes) {
      // A file that cannot be read whole is never replaced by part of it.
      installer.reporter.QueryContinue(installer.catalog.GetMessage(boot_file_message::kReadingFile, {path}), line);
      return;
    }
    // With NoClone an example file starts empty and ends up with just what the block puts into it.
    // The old bytes are still kept for the backup and the write.
    if (!(boot.exampleFiles && options.noClone)) list = LineList::FromBytes(*oldBytes);
  }

  EditContext context;
  context.expand = [&installer](std::string& text) { return ExpandText(installer.values, text) == ExpandStatus::kOk; };
  context.pathVariable = [&installer] { return installer.machine.Environment().Get("PATH").value_or(std::string()); };
  context.configSys = kind == FileKind::kConfig;
  context.includeDisabled = options.includeDisabled;
  const auto& trace = installer.interpreter.Hooks().traceHook;
  for (const BlockLine& entry : block) {
    if (trace) {
      // Each subcommand shows in the trace view as a statement would.
      ScriptLine shown;
      shown.text = entry.text;
      shown.opcode = entry.opcode;
      // TakeBlock made the line number 1-based, while the trace hook gets it counted from 0.
      shown.line = entry.line - 1;
      trace(shown);
    }
    installer.values.line = entry.line;
    const EditResult result = RunSubcommand(list, context, entry.text);
    // An error leaves before anything is written, so the file on disk stays as it was even if
    // earlier subcommands changed the list.
    if (result.expansionFailed) return;
    if (result.error != 0) {
      installer.reporter.ReportError(result.error, entry.line);
      return;
    }
  }
  // An unchanged list means no write, no backup and no notice.
  if (!list.changed) return;

  bool& modified = ModifiedFlag(boot, kind);
  bool* backedUp = BackedUpFlag(boot, kind);
  // Has to be read before the flag is set further down. When changes do not count, the flag stays
  // unset for a boot file, and its next block shows the notice again.
  const bool firstNotice = !modified;
  bool noticeOpen = false;
  if (!options.quietly && firstNotice) {
    std::vector<std::string> notice = MessageLines(installer, boot_file_message::kModifiedFiles);
    notice.push_back(path);
    noticeOpen = prompts.Windows().OpenPopup(kCentred, kCentred, notice, prompts.GetScreen().Settings().popupAttribute) ==
                 OpenResult::kOpened;
    installer.machine.Present();
  }
  // One backup per boot file or WIN.INI is enough, and it must be the first: a copy made before a
  // second block would already hold the first block's edits. Other text files have no flag and are
  // backed up each time.
  const bool wantBackup = !options.noBackup && oldBytes && !(backedUp && *backedUp);
  std::optional<std::string> backupName;
  if (wantBackup) backupName = BackupNameFor(files, path, bak);
  const WriteBackResult written = WriteBack(files, path, oldBytes, backupName, list.ToBytes());
  // Recorded before the write is checked, because the backup exists even if writing the new file
  // failed, and a later block should not make another.
  if (backedUp && written.backedUp) *backedUp = true;
  if (!written.written) {
    if (noticeOpen) prompts.Windows().ClosePopup();
    installer.reporter.QueryContinue(installer.catalog.GetMessage(boot_file_message::kWritingFile), line);
    return;
  }
  if (!options.quietly) installer.machine.WaitMilliseconds(kWrittenPauseMs);
  if (written.backedUp && !options.quietly && !options.noBackup) {
    if (noticeOpen) prompts.Windows().ClosePopup();
    noticeOpen = false;
    if (firstNotice) {
      // Message 96 ends with its own press-a-key line.
      prompts.ShowKeyBox(kCentred, kCentred, "NONE",
                         MessageLines(installer, boot_file_message::kBackupSaved, {path, *backupName}));
    }
  } else if (!options.quietly) {
    // Without a backup to tell of, the notice stays up for 2000 + 1000 ms. Quietly skips both
    // waits.
    installer.machine.WaitMilliseconds(kNoticePauseMs);
  }
  if (noticeOpen) prompts.Windows().ClosePopup();
  // An ordinary text file counts as modified in any mode. The others go by changesCount, which
  // DecideMode sets; a WIN.INI block does not pass through DecideMode and uses the value as it
  // stands. WIN.INI also leaves the run's bootFilesModified alone.
  if (kind == FileKind::kText) {
    modified = true;
  } else if (boot.changesCount) {
    modified = true;
    if (kind != FileKind::kWinIni) installer.run.bootFilesModified = true;
  }
}

bool& InProgress(BootFileState& boot, BootFile file) {
  switch (file) {
    case BootFile::kAutoexec: return boot.modifyAutoexecInProgress;
    case BootFile::kConfig: return boot.modifyConfigSysInProgress;
    case BootFile::kStartup: break;
  }
  return boot.modifyStartupCmdInProgress;
}

// A ModifyAutoexecBat, ModifyConfigSys or ModifyStartupCmd block, or a
// ModifyTextFile that names one of the boot files.
void RunBootFileBlock(Installer& installer, BootFile file, std::string optionText, std::int16_t closer) {
  ScopedFlag inProgress(InProgress(Boot(installer), file));
  const BlockOptions options = TakeOptions(optionText);
  const bool modify = DecideMode(installer, file, options);
  // The block is taken even when the mode is BYPASS. Otherwise the interpreter would go on into
  // its lines and run them as statements.
  const std::vector<BlockLine> block = TakeBlock(installer.interpreterState, closer);
  if (!modify) return;
  RunBlock(installer, BootFileName(installer, file), KindOf(file), options, block);
}

std::string Arguments(Installer& installer) { return std::string(installer.interpreterState.Argument(1)); }

void ModifyAutoexecBatStatement(Installer& installer) {
  RunBootFileBlock(installer, BootFile::kAutoexec, Arguments(installer), op::kEndModifyAutoexecBat);
}
void ModifyConfigSysStatement(Installer& installer) {
  RunBootFileBlock(installer, BootFile::kConfig, Arguments(installer), op::kEndModifyConfigSys);
}
void ModifyStartupCmdStatement(Installer& installer) {
  RunBootFileBlock(installer, BootFile::kStartup, Arguments(installer), op::kEndModifyStartupCmd);
}

void ModifyTextFileStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  const std::string name = ReduceBackslashes(AsciiUpperCopy(state.ArgumentWord(1)));
  std::string optionText = state.HasArgument(2) ? std::string(state.Argument(2)) : std::string();
  for (BootFile file : kBootFiles) {
    // The name may stand anywhere in the path, so D:\OLD\CONFIG.SYS is treated as CONFIG.SYS. The
    // file edited is then the one BootFileName gives, with the same questions and mode as a
    // ModifyConfigSys block. Only the closer differs, since the script still ends the block with
    // EndModifyTextFile.
    if (name.find(kBootFileNames[Index(file)]) == std::string::npos) continue;
    ScopedFlag textFile(Boot(installer).modifyTextFileInProgress);
    RunBootFileBlock(installer, file, std::move(optionText), op::kEndModifyTextFile);
    return;
  }
  ScopedFlag inProgress(Boot(installer).modifyTextFileInProgress);
  const BlockOptions options = TakeOptions(optionText);
  const std::vector<BlockLine> block = TakeBlock(installer.interpreterState, op::kEndModifyTextFile);
  // Tested after the block is taken, so that the interpreter is already at the closer when the
  // error is reported.
  if (name.empty()) {
    installer.reporter.ReportError(edit_error::kMalformed, installer.ReportLine());
    return;
  }
  RunBlock(installer, name, name.find("WIN.INI") != std::string::npos ? FileKind::kWinIni : FileKind::kText, options,
           block);
}

// The two columns of active driver names, each in the row of its place.
std::vector<std::string> ActiveRows(const std::vector<std::string>& names, const std::vector<bool>& active) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < 10; ++row) {
    // Twenty names fit in two columns of ten: row 3 holds names 3 and 13. The second column starts
    // at 5 + 12 + 3 = 20, which leaves a gap after the longest first name. An inactive name leaves
    // its place blank, and a row with neither name is dropped.
    std::string text(5, ' ');
    const std::size_t second = row + 10;
    if (row < names.size() && active[row]) text += names[row];
    if (second < names.size() && active[second]) {
      text.resize(5 + kRejectNameLength + 3, ' ');
      text += names[second];
    }
    if (text.size() > 5) rows.push_back(text);
  }
  return rows;
}

void RejectActiveDevicesStatement(Installer& installer) {
  const std::vector<BlockLine> block = TakeBlock(installer.interpreterState, op::kEndRejectActiveDevices);
  if (block.empty()) return;
  const int line = installer.ReportLine();
  BootFileState& boot = Boot(installer);
  if (boot.confirmation && installer.survey.profile.bootDriveInDoubt) AskBootDrive(installer);
  DosFileSystem& files = installer.machine.Files();
  // Built from the boot drive and not from the stored name, so the check reads the real CONFIG.SYS
  // even when the blocks edit an example copy.
  const std::string path = std::string{BootLetter(installer), ':', '\\'} + "CONFIG.SYS";
  bool tooLarge = false;
  const std::optional<std::string> bytes = ReadWholeFile(files, path, kRejectLimit, tooLarge);
  if (tooLarge) {
    installer.reporter.QueryContinue(installer.catalog.GetMessage(boot_file_message::kTooManyLines), line);
    return;
  }
  // With no CONFIG.SYS to read, no driver counts as active and the installation goes on.
  if (!bytes) return;
  std::vector<std::string> names;
  for (const BlockLine& entry : block) {
    // Names after the twentieth are ignored, as the two columns have no room for them.
    if (names.size() == kRejectNames) break;
    std::string text = entry.text;
    installer.values.line = entry.line;
    if (ExpandText(installer.values, text) != ExpandStatus::kOk) return;
    text = NormaliseWhiteSpace(text);
    // Blank entries must be dropped: an empty name would be found in every DEVICE line.
    if (!text.empty()) names.push_back(AsciiUpperCopy(text.substr(0, kRejectNameLength)));
  }
  std::vector<bool> active(names.size(), false);
  bool any = false;
  const LineList list = LineList::FromBytes(*bytes);
  for (const EditLine& entry : list.lines) {
    const std::string text = AsciiUpperCopy(NormaliseWhiteSpace(entry.text));
    // Only lines that begin with DEVICE and an equals sign count, so DEVICEHIGH lines and those
    // behind a REM are passed over.
    if (!text.starts_with("DEVICE=") && !text.starts_with("DEVICE =")) continue;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The name may stand anywhere in the line: EMM386.EXE is found in DEVICE=C:\DOS\EMM386.EXE
      // NOEMS. One line can mark several names.
      if (text.find(names[i]) == std::string::npos) continue;
      active[i] = true;
      any = true;
    }
  }
  if (!any) return;
  std::vector<std::string> question = MessageLines(installer, boot_file_message::kActiveDrivers);
  for (std::string& row : ActiveRows(names, active)) question.push_back(std::move(row));
  // Yes continues with the drivers active; No ends the installation.
  if (!installer.ui.prompts.AskYesNo(kCentred, kCentred, "NONE", question)) installer.reporter.AbortInstallation(false);
}

void SetModifyModeToStatement(Installer& installer) {
  // Only the mode changes here, and an unknown word leaves it as it was. The decided flag is not
  // reset, so UNDECIDED does not bring the menu back once a block has settled the question.
  const std::string_view word = TrimWhiteSpace(installer.interpreterState.Argument(1));
  BootFileState& boot = Boot(installer);
  if (EqualsNoCase(word, "UNDECIDED")) {
    boot.mode = ModifyMode::kUndecided;
  } else if (EqualsNoCase(word, "EXAMPLE")) {
    boot.mode = ModifyMode::kExample;
  } else if (EqualsNoCase(word, "MODIFY")) {
    boot.mode = ModifyMode::kModify;
  } else {
    installer.reporter.ReportError(boot_file_error::kBadModifyMode, installer.ReportLine());
  }
}

// From here on DecideMode takes its unasked branch, the names follow the boot drive, and
// RejectActiveDevices no longer asks for a doubtful one. Its question about active drivers still
// appears.
void NoSysFileConfirmationStatement(Installer& installer) { Boot(installer).confirmation = false; }

}  // namespace

// The result refers to the shared state, so assigning to it renames the file for all later blocks.
std::string& BootFileName(Installer& installer, BootFile file) {
  BootFileState& boot = Boot(installer);
  switch (file) {
    case BootFile::kAutoexec: return boot.autoexecName;
    case BootFile::kConfig: return boot.configName;
    case BootFile::kStartup: break;
  }
  return boot.startupName;
}

void ConfirmBootFileLocations(Installer& installer, std::optional<BootFile> extra) {
  BootFileState& boot = Boot(installer);
  if (boot.locationsConfirmed) return;
  if (!boot.confirmation) {
    // Unasked, the names follow the boot drive.
    SetNamesFromBootDrive(installer, boot.mode == ModifyMode::kExample && boot.exampleFiles);
    return;
  }
  // Set before the questions, so that later calls return at once and keep the confirmed names.
  boot.locationsConfirmed = true;
  if (installer.survey.profile.bootDriveInDoubt) {
    AskBootDrive(installer);
  } else {
    SetNamesFromBootDrive(installer, false);
  }
  std::uint8_t edited = installer.compileState.flags.bootFiles;
  // The compiled flags may lack the current block's file, as when ModifyTextFile names it, so the
  // caller passes it in to have its location asked for too.
  if (extra) edited = static_cast<std::uint8_t>(edited | kEditedBits[Index(*extra)]);
  for (BootFile file : kBootFiles) {
    if ((edited & kEditedBits[Index(file)]) == 0) continue;
    const std::string confirmed = AskLocation(installer, BootFileName(installer, file));
    BootFileName(installer, file) = confirmed;
    // The confirmed drive is the boot drive of all three names.
    installer.survey.profile.bootDrive = confirmed[0];
    // The drive of each answer carries over to all the names: after D:\AUTOEXEC.BAT the next
    // question proposes D:\CONFIG.SYS. A different drive in a later answer also moves the names
    // confirmed before it.
    for (BootFile other : kBootFiles) BootFileName(installer, other)[0] = confirmed[0];
  }
  // The copies come last because they are made from the confirmed locations and then replace those
  // names with the .EXM ones.
  if (boot.mode == ModifyMode::kExample) MakeExampleCopies(installer, edited);
}

// The closers get no handler here, since TakeBlock takes the interpreter to them as part of the
// opening statement.
void RegisterBootFileStatements(StatementTable& table) {
  table.Register(op::kModifyAutoexecBat, ModifyAutoexecBatStatement);
  table.Register(op::kModifyConfigSys, ModifyConfigSysStatement);
  table.Register(op::kModifyStartupCmd, ModifyStartupCmdStatement);
  table.Register(op::kModifyTextFile, ModifyTextFileStatement);
  table.Register(op::kRejectActiveDevices, RejectActiveDevicesStatement);
  table.Register(op::kSetModifyModeTo, SetModifyModeToStatement);
  table.Register(op::kNoSysFileConfirmation, NoSysFileConfirmationStatement);
}

}  // namespace qm
