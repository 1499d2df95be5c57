/*
 * Replaces the logical tests named in a condition's text by yes or no letters.
 * EvaluateLogicalTests walks the text, finds names from the table, expands the argument word where
 * a test takes one, and asks a TestRunner made for that call. A test yields a truth value, or
 * nothing once its error has been reported, and nothing ends the walk at once. Answers come from
 * the machine survey, the run state or a live probe of the disk; the file and directory probes
 * quiet critical errors and keep the last DOS error aside meanwhile.
 */
#include "run/logical_tests.h"

#include <array>
#include <optional>

#include "base/ascii_text.h"
#include "run/conditions.h"
#include "run/installer.h"
#include "run/system_values.h"
#include "script/keyword_table.h"
#include "values/drive_queries.h"
#include "values/full_path.h"
#include "values/machine_queries.h"
#include "values/text_expansion.h"
#include "values/value_text.h"

namespace qm {
namespace {

// A number marks a test that takes an argument word and is the error reported when that word is
// missing or expands to nothing. MEDIACLASSOF has none because it is handled apart, before the
// number is looked at. Names are in upper case because TestRunner compares them exactly. A new
// name also needs its branch there: without one, Plain answers false and WithArgument treats it as
// the removable-drive test.
constexpr auto kTests = std::to_array<LogicalTestEntry>({
    {"808X"}, {"8018X"}, {"80186"}, {"80286"}, {"80386"}, {"80486"}, {"CGA"},
    {"COPYFILESINPROGRESS"}, {"GETQUEDFILESINPROGRESS"}, {"DETERMINEINSTALLATIONDRIVEINPROGRESS"},
    {"DETERMINEINSTALLATIONDIRECTORYINPROGRESS"}, {"MODIFYTEXTFILEINPROGRESS"}, {"MODIFYAUTOEXECBATINPROGRESS"},
    {"MODIFYCONFIGSYSINPROGRESS"}, {"MODIFYSTARTUPCMDINPROGRESS"}, {"ANSILOADED"}, {"AUTOEXECBATMODIFIED"},
    {"BOOTFILESMODIFIED"}, {"COMPORTPRESENT", 116}, {"CONFIGSYSMODIFIED"}, {"TEXTFILEMODIFIED"},
    {"WININIMODIFIED"}, {"APPENDLOADED"}, {"ASSIGNLOADED"}, {"SHARELOADED"}, {"DIRECTORYALLOWABLE", 142},
    {"DIRECTORYEXISTS", 145}, {"DIRECTORYISEMPTY", 148}, {"DRIVECLASSOF", 148}, {"DRIVEISBERNOULLI", 143},
    {"DRIVEISCDROM", 116}, {"DRIVEISPRESENT", 151}, {"DRIVEISRAM", 152}, {"DRIVEISREADY", 105},
    {"DRIVEISREMOTE", 153}, {"DRIVEISREMOVABLE", 154}, {"DRIVEISREMOVEABLE", 154}, {"EGA"}, {"ESCAPED"},
    {"ENHANCEDKEYBOARD"}, {"FILEEXISTS", 61}, {"FILEISINLIBRARY", 64}, {"HGC"}, {"HGCPLUS"},
    {"HERCULESINCOLOR"}, {"MATHCOPROCESSORPRESENT"}, {"MCGA"}, {"MDA"}, {"MEDIACLASSOF"}, {"MEDIACOUNT"},
    {"MEDIAISEMPTY"}, {"MEDIAISFORMATTED"}, {"MEDIAISWRITEPROTECTED", 105}, {"MICROCHANNEL"},
    {"MOUSEDRIVERLOADED"}, {"NETWORK"}, {"NOVELLLOADED"}, {"OS2"}, {"PGA"}, {"PGC"},
    {"PRINTERPORTPRESENT", 116}, {"VGA"}, {"WINDOWS"},
});

// What one test found: a truth value, or nothing after a reported error.
using Truth = std::optional<bool>;

bool IsVideo(const MachineProfile& profile, VideoAdapter adapter) { return profile.video == adapter; }

// A port number 1 to 4; anything else is not a port the BIOS table holds.
std::optional<int> PortNumber(std::string_view word) {
  // "3" gives 3, while "0", "5", "10" and "COM1" give nothing, which the caller reports as a
  // malformed test.
  if (word.size() != 1 || word[0] < '1' || word[0] > '4') return std::nullopt;
  return word[0] - '0';
}

// Answers one test at a time from the Installer's state. It keeps a reference and no results of
// its own, so a repeated test is worked out again.
class TestRunner {
 public:
  explicit TestRunner(Installer& installer) : installer_(installer) {}

  // The test without an argument word.
  Truth Plain(std::string_view name) {
    const MachineProfile& profile = Profile();
    const RunState& state = installer_.systemValues.runState;
    const BootFileState& boot = state.bootFiles;
    if (name == "808X") return profile.processor == ProcessorClass::k8086;
    if (name == "8018X" || name == "80186") return profile.processor == ProcessorClass::k80186;
    if (name == "80286") return profile.processor == ProcessorClass::k80286;
    if (name == "80386") return profile.processor == ProcessorClass::k80386;
    if (name == "80486") return profile.processor == ProcessorClass::k80486;
    if (name == "CGA") return IsVideo(profile, VideoAdapter::kCga);
    if (name == "COPYFILESINPROGRESS") return state.copyRuns.copyFilesInProgress;
    if (name == "GETQUEDFILESINPROGRESS") return state.copyRuns.getQuedFilesInProgress;
    if (name == "DETERMINEINSTALLATIONDRIVEINPROGRESS") return state.copyRuns.determineDriveInProgress;
    if (name == "DETERMINEINSTALLATIONDIRECTORYINPROGRESS") return state.copyRuns.determineDirectoryInProgress;
    if (name == "MODIFYTEXTFILEINPROGRESS") return boot.modifyTextFileInProgress;
    if (name == "MODIFYAUTOEXECBATINPROGRESS") return boot.modifyAutoexecInProgress;
    if (name == "MODIFYCONFIGSYSINPROGRESS") return boot.modifyConfigSysInProgress;
    if (name == "MODIFYSTARTUPCMDINPROGRESS") return boot.modifyStartupCmdInProgress;
    if (name == "ANSILOADED") return profile.ansi;
    if (name == "AUTOEXECBATMODIFIED") return boot.autoexecModified;
    // Two records count here: the boot file state and the run's own flag, either of which is
    // enough.
    if (name == "BOOTFILESMODIFIED") return boot.AnyModifiedOrBackedUp() || installer_.run.bootFilesModified;
    if (name == "CONFIGSYSMODIFIED") return boot.configModified;
    if (name == "TEXTFILEMODIFIED") return boot.textFileModified;
    if (name == "WININIMODIFIED") return boot.winIniModified;
    if (name == "APPENDLOADED") return AppendLoaded(Port(), profile);
    if (name == "ASSIGNLOADED") return AssignLoaded(Port(), profile);
    if (name == "SHARELOADED") return ShareLoaded(Port(), profile);
    if (name == "EGA") return IsVideo(profile, VideoAdapter::kEga);
    // Asking clears the flag, so a second ESCAPED is false until the user interface sets it again.
    if (name == "ESCAPED") {
      const bool escaped = installer_.ui.settings.escaped;
      installer_.ui.settings.escaped = false;
      return escaped;
    }
    if (name == "ENHANCEDKEYBOARD") return profile.enhancedKeyboard;
    if (name == "HGC") return IsVideo(profile, VideoAdapter::kHgc);
    if (name == "HGCPLUS") return IsVideo(profile, VideoAdapter::kHgcPlus);
    if (name == "HERCULESINCOLOR") return IsVideo(profile, VideoAdapter::kHerculesInColor);
    if (name == "MATHCOPROCESSORPRESENT") return profile.coprocessor;
    if (name == "MCGA") return IsVideo(profile, VideoAdapter::kMcga);
    if (name == "MDA") return IsVideo(profile, VideoAdapter::kMda);
    // These names are recognised but end the condition with an error rather than answering false.
    if (name == "MEDIACOUNT" || name == "MEDIAISEMPTY" || name == "MEDIAISFORMATTED") {
      return Fail(logical_test_error::kNotAvailable);
    }
    if (name == "MICROCHANNEL") return MicroChannel(Port());
    if (name == "MOUSEDRIVERLOADED") return MouseDriverLoaded(Port());
    if (name == "NETWORK") return NetworkPresent(Port(), profile, Drives());
    if (name == "NOVELLLOADED") return NetWareShellLoaded(Port());
    if (name == "PGA" || name == "PGC") return IsVideo(profile, VideoAdapter::kPga);
    if (name == "VGA") return IsVideo(profile, VideoAdapter::kVga);
    return false;  // OS2 and WINDOWS: the installer runs on DOS
  }

  // The test with its (expanded, non-empty) argument word.
  Truth WithArgument(std::string_view name, const std::string& word) {
    // front() needs a non-empty word, which EvaluateLogicalTests ensures after expansion. The
    // tests below that use this letter ignore the rest of the word, so C and C:\DOS ask about the
    // same drive.
    const char letter = AsciiUpper(word.front());
    const MachineProfile& profile = Profile();
    if (name == "COMPORTPRESENT" || name == "PRINTERPORTPRESENT") {
      std::optional<int> port = PortNumber(word);
      if (!port) return Fail(logical_test_error::kMalformedTest);
      return name == "COMPORTPRESENT" ? ComPortPresent(Port(), *port) : PrinterPortPresent(Port(), *port);
    }
    if (name == "DIRECTORYALLOWABLE") return DirectoryAllowable(word);
    if (name == "DIRECTORYEXISTS") return DirectoryExists(word);
    if (name == "DIRECTORYISEMPTY") return DirectoryIsEmpty(word);
    if (name == "DRIVECLASSOF") return DriveClassOf(word);
    if (name == "DRIVEISREADY") return DriveIsReady(word);
    if (name == "FILEEXISTS") return FileExists(word);
    if (name == "FILEISINLIBRARY") return FileIsInLibrary(word);
    if (name == "MEDIAISWRITEPROTECTED") {
      // Unlike the drive tests further down, a word that does not start with a letter is an error
      // here, not a plain false.
      if (!IsAsciiLetter(letter)) return Fail(logical_test_error::kMalformedTest);
      return MediaIsWriteProtected(letter);
    }
    // The drive tests of one letter; a character that is no drive letter
    // names no drive.
    if (!IsAsciiLetter(letter)) return false;
    const DriveRow row = Drives().Row(letter);
    if (name == "DRIVEISBERNOULLI") return DriveIsBernoulli(Port(), profile, Drives(), letter);
    if (name == "DRIVEISCDROM") return DriveIsCdRom(Port(), profile, letter);
    if (name == "DRIVEISPRESENT") return row.driveClass != DriveClass::kAbsent;
    if (name == "DRIVEISRAM") return DriveIsRam(Port(), profile, Drives(), letter);
    if (name == "DRIVEISREMOTE") return row.driveClass == DriveClass::kRemote;
    return row.type == DriveType::kFloppyOrRemovable;  // DRIVEISREMOVABLE, DRIVEISREMOVEABLE
  }

  // MEDIACLASSOF with the condition statement's arguments 2 to 4.
  Truth MediaClassOf() {
    const InterpreterState& state = installer_.interpreterState;
    // The arguments are taken from the statement, not from the text being rewritten, so all three
    // must be there before any is read.
    if (!state.HasArgument(2) || !state.HasArgument(3) || !state.HasArgument(4)) {
      return Fail(logical_test_error::kMediaClassArguments);
    }
    const std::string_view drive = state.ArgumentWord(2);
    // Just the first character of argument 2 counts, so A and A: name the same drive; argument 3
    // must be the equals sign alone.
    if (drive.empty() || !IsAsciiLetter(drive[0]) || state.ArgumentWord(3) != "=") {
      return Fail(logical_test_error::kMediaClassArguments);
    }
    const std::string classWord = AsciiUpperCopy(state.ArgumentWord(4));
    if (!IsMediaClassWord(classWord)) return Fail(logical_test_error::kMediaClassArguments);
    // The class is decided from the total space on the drive, so this asks the drive itself rather
    // than the surveyed drive table.
    return MediaClassMatches(TotalSpaceOnDrive(Port(), AsciiUpper(drive[0])), classWord);
  }

  Truth Fail(int code) {
    installer_.reporter.ReportError(code, installer_.ReportLine());
    return std::nullopt;
  }

 private:
  SurveyPort& Port() { return installer_.surveyPort; }
  const MachineProfile& Profile() const { return installer_.survey.profile; }
  const DriveMap& Drives() const { return installer_.survey.drives; }
  DosFileSystem& Files() { return installer_.machine.Files(); }

  Truth DirectoryAllowable(const std::string& directory) {
    // A directory that exists is allowable without a write probe. The probe is left for a
    // well-formed path that does not exist yet; a malformed path is false, with no error.
    if (DirectoryExists(directory)) return true;
    if (!IsValidFullPath(directory)) return false;
    const auto& probe = installer_.systemValues.runState.hooks.probeWriteRights;
    if (!probe) {
      installer_.reporter.ReportNotBuilt("The write probe of DIRECTORYALLOWABLE", installer_.ReportLine());
      return std::nullopt;
    }
    return probe(directory);
  }

  // The drive must be present and selectable, then changing to the directory
  // must succeed; the current drive and directories come back as they were.
  bool DirectoryExists(const std::string& directory) {
    // The error is read first because the calls below can change it.
    DosFileSystem& files = Files();
    const DosError savedError = files.LastError();
    QuietCriticalErrors quiet(Port(), Profile().dosMajor);
    const char savedDrive = files.CurrentDrive();
    char drive = savedDrive;
    // Without a drive prefix the path is tried on the current drive, and the presence and
    // selection checks are skipped.
    if (directory.size() >= 2 && directory[1] == ':') {
      drive = AsciiUpper(directory[0]);
      if (!IsAsciiLetter(drive) || !Drives().IsPresent(drive)) return false;
      files.SelectDrive(drive);
      // Selection is judged by reading the current drive back. The old drive is selected again at
      // once, since the path carries its own letter.
      const bool selected = files.CurrentDrive() == drive;
      files.SelectDrive(savedDrive);
      if (!selected) return false;
    }
    // This is the tested drive's own current directory, which may differ from that of the current
    // drive; it must be read before the change below.
    DosResult<std::string> before = files.GetCurrentDirectory(drive);
    const bool exists = files.ChangeDirectory(directory) == DosError::kNone;
    // The saved path gets its drive and root put in front: DOS on drive C becomes C:\DOS, and an
    // empty path becomes C:\. If it could not be read, there is nothing to go back to.
    if (before) files.ChangeDirectory(std::string(1, drive) + ":\\" + *before);
    files.SelectDrive(savedDrive);
    // Takes the flag so that a critical error raised by this probe does not show up in a later
    // check.
    Port().TakeCriticalErrorFlag();
    files.RestoreLastError(savedError);
    return exists;
  }

  // Searches for the first entry that counts and stops there. A search that fails at the start
  // finds none, so a directory that cannot be searched also reads as empty.
  bool DirectoryIsEmpty(const std::string& directory) {
    DosFileSystem& files = Files();
    const DosError savedError = files.LastError();
    QuietCriticalErrors quiet(Port(), Profile().dosMajor);
    FindData found;
    bool empty = true;
    const std::string pattern = ReduceBackslashes(directory + "\\*.*");
    // With these attributes hidden and system files and subdirectories are found too, so each of
    // them makes the directory non-empty.
    constexpr std::uint8_t kAll = kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory | kDosAttrArchive;
    for (DosError error = files.FindFirst(pattern, kAll, found); error == DosError::kNone;
         error = files.FindNext(found)) {
      // Skips the "." and ".." entries that a DOS subdirectory holds; other names with a leading
      // dot are skipped as well.
      if (found.entry.name.empty() || found.entry.name.front() != '.') {
        empty = false;
        break;
      }
    }
    Port().TakeCriticalErrorFlag();
    files.RestoreLastError(savedError);
    return empty;
  }

  // The word as letter "=" class, checked here so that a malformed word is
  // reported once; the decision is the conditions' drive-class rule.
  Truth DriveClassOf(const std::string& word) {
    const std::size_t equals = word.find('=');
    // C=FIXED passes: the sign is at index 1 and a class follows. C:=FIXED and C= are malformed.
    if (word.size() < 3 || !IsAsciiLetter(word[0]) || equals != 1) return Fail(logical_test_error::kMalformedTest);
    const std::string classWord = AsciiUpperCopy(word.substr(2));
    // The same six words that IsMediaClassWord accepts; a class added to one list is not known to
    // the other.
    static constexpr std::array<std::string_view, 6> kClasses = {"FLOPPY360", "FLOPPY120", "FLOPPY720",
                                                                 "FLOPPY144", "FIXED",     "UNKNOWN"};
    bool known = false;
    for (std::string_view name : kClasses) known = known || classWord == name;
    if (!known) return Fail(logical_test_error::kMalformedTest);
    return DriveClassMatches(installer_, word);
  }

  Truth DriveIsReady(const std::string& word) {
    // The word must be the bare letter: A is accepted, A: is an error. An absent drive is an error
    // as well, where the other drive tests would answer false.
    if (word.size() != 1) return Fail(logical_test_error::kDriveNotReady);
    const char letter = AsciiUpper(word[0]);
    if (!IsAsciiLetter(letter) || !Drives().IsPresent(letter)) return Fail(logical_test_error::kDriveNotReady);
    DosFileSystem& files = Files();
    const DosError savedError = files.LastError();
    QuietCriticalErrors quiet(Port(), Profile().dosMajor);
    // Drops a flag left by earlier work, so that the one taken after the search belongs to this
    // drive.
    Port().TakeCriticalErrorFlag();
    // The search result is not used. A readable disk with no files raises no critical error and so
    // counts as ready.
    Port().FindFirstName(std::string(1, letter) + ":\\*.*", kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory);
    const bool failed = Port().TakeCriticalErrorFlag();
    files.RestoreLastError(savedError);
    return !failed;
  }

  bool FileExists(const std::string& word) {
    DosFileSystem& files = Files();
    const DosError savedError = files.LastError();
    QuietCriticalErrors quiet(Port(), Profile().dosMajor);
    FindData found;
    // The directory attribute is left out, so a directory of that name does not count, while
    // hidden and system files do. A wildcard pattern is true as soon as one file matches.
    const bool exists =
        files.FindFirst(ReduceBackslashes(word), kDosAttrHidden | kDosAttrSystem, found) == DosError::kNone;
    Port().TakeCriticalErrorFlag();
    files.RestoreLastError(savedError);
    return exists;
  }

  Truth FileIsInLibrary(const std::string& word) {
    const auto& lookup = installer_.systemValues.runState.hooks.fileIsInLibrary;
    if (!lookup) {
      installer_.reporter.ReportNotBuilt("The logical test FILEISINLIBRARY", installer_.ReportLine());
      return std::nullopt;
    }
    // A lookup that gives no answer counts as not in the library.
    return lookup(word).value_or(false);
  }

  // A write attempt that leaves nothing behind: a new file in the root is
  // created and removed again. Only the disk's write-protect answer counts;
  // an empty drive or a full directory is not write-protected.
  bool MediaIsWriteProtected(char letter) {
    DosFileSystem& files = Files();
    const DosError savedError = files.LastError();
    QuietCriticalErrors quiet(Port(), Profile().dosMajor);
    // Cleared first, because the error read after the attempt must come from it and not from an
    // earlier disk access.
    files.ClearLastCriticalError();
    DosResult<UniqueFile> probe = files.CreateUnique(std::string(1, letter) + ":\\");
    if (probe) {
      // The file is closed before it is deleted, so that no handle stays open on it.
      files.Close(probe->handle);
      files.Delete(probe->path);
    }
    const std::optional<CriticalError> critical = files.LastCriticalError();
    Port().TakeCriticalErrorFlag();
    files.RestoreLastError(savedError);
    return !probe && critical && critical->error == DosError::kWriteProtected;
  }

  Installer& installer_;
};

// Case is ignored, and the name must end at white space or the end of the text, so HGC does not
// match the start of HGCPLUS. What stands before the name is not looked at. The position must not
// lie beyond the text.
bool CountsAt(std::string_view text, std::size_t at, std::string_view name) {
  if (!StartsWithNoCase(text.substr(at), name)) return false;
  const std::size_t after = at + name.size();
  return after == text.size() || IsWhiteSpace(text[after]);
}

// Gives the text's length when nothing but white space is left, which makes the following word
// empty.
std::size_t SkipWhite(std::string_view text, std::size_t at) {
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  return at;
}

std::size_t WordEndAt(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsWhiteSpace(text[at])) ++at;
  return at;
}

// After MEDIACLASSOF's letter: the rest of the word and the three argument
// words that follow it belong to the test, so they leave the condition.
void DropMediaClassWords(Installer& installer, std::string& text, std::size_t from, std::size_t wordEnd) {
  // In "MEDIACLASSOF A = FIXED" the name ends at 12 and the three words at 14, 16 and 22. With the
  // letter already at 0, positions 1 to 21 are erased and the letter alone remains. The loop stops
  // at the first word that differs from its argument, ignoring case, and keeps the text from there
  // on.
  std::size_t end = wordEnd;
  for (int n = 2; n <= 4; ++n) {
    const std::size_t start = SkipWhite(text, end);
    const std::size_t stop = WordEndAt(text, start);
    if (stop == start || !EqualsNoCase(std::string_view(text).substr(start, stop - start),
                                       installer.interpreterState.ArgumentWord(n))) {
      break;
    }
    end = stop;
  }
  text.erase(from, end - from);
}

}  // namespace

std::span<const LogicalTestEntry> LogicalTestTable() { return kTests; }

// Expects upper case; MediaClassOf converts the word before asking.
bool IsMediaClassWord(std::string_view classWord) {
  return classWord == "FLOPPY360" || classWord == "FLOPPY720" || classWord == "FLOPPY120" ||
         classWord == "FLOPPY144" || classWord == "FIXED" || classWord == "UNKNOWN";
}

// The ranges overlap, so one disk can match two classes: 500000 is both FLOPPY360 and FLOPPY720,
// while 730112 is FLOPPY720 and not FLOPPY360 or FLOPPY120. A total of 0 fits none of the sized
// classes. UNKNOWN matches any total, and a word outside the six matches none.
bool MediaClassMatches(std::uint64_t total, std::string_view classWord) {
  if (classWord == "FLOPPY360") return total >= 1 && total <= 730111;
  if (classWord == "FLOPPY720") return total >= 362497 && total <= 1213951;
  if (classWord == "FLOPPY120") return total >= 730123 && total <= 1457663;
  if (classWord == "FLOPPY144") return total == 1457664;
  if (classWord == "FIXED") return total > 1457664;
  return classWord == "UNKNOWN";
}

// Works on the text in place and returns false once an error has been reported; tests before the
// failing one are then already replaced, so the caller must not go on with the text.
bool EvaluateLogicalTests(Installer& installer, std::string& text) {
  TestRunner runner(installer);
  const auto letter = [&installer](bool value) {
    return value ? installer.variables.YesLetter() : installer.variables.NoLetter();
  };
  // After a replacement the position holds the answer letter, and the next step moves past it, so
  // answers are not scanned again. Going left to right also means MCGA is replaced whole before
  // its CGA could match.
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const LogicalTestEntry& test : kTests) {
      if (!CountsAt(text, at, test.name)) continue;
      const std::size_t after = at + test.name.size();
      // Must come before the check for a zero code, which would otherwise send this test to Plain
      // and get false.
      if (test.name == "MEDIACLASSOF") {
        Truth result = runner.MediaClassOf();
        if (!result) return false;
        text[at] = letter(*result);
        DropMediaClassWords(installer, text, at + 1, after);
        break;
      }
      if (test.missingArgumentCode == 0) {
        Truth result = runner.Plain(test.name);
        if (!result) return false;
        text.replace(at, test.name.size(), 1, letter(*result));
        break;
      }
      const std::size_t start = SkipWhite(text, after);
      const std::size_t end = WordEndAt(text, start);
      // Fail returns nothing, so this reports the missing argument and returns false.
      if (end == start) return runner.Fail(test.missingArgumentCode).has_value();
      // A copy is expanded, so start and end still fit the text. FILEEXISTS C:\A.TXT at 0 ends at
      // 19, and those 19 characters become one letter whatever length the expansion has.
      std::string word = text.substr(start, end - start);
      // Set before expanding, so that expansion works with the line of the current statement.
      installer.values.line = installer.ReportLine();
      if (ExpandText(installer.values, word) != ExpandStatus::kOk) return false;
      Truth result = word.empty() ? runner.Fail(test.missingArgumentCode) : runner.WithArgument(test.name, word);
      if (!result) return false;
      text.replace(at, end - at, 1, letter(*result));
      break;
    }
  }
  return true;
}

// Matches by prefix, with no check of what follows, so VGAX begins with a system name although
// EvaluateLogicalTests would not take it as VGA.
bool BeginsWithSystemName(std::string_view side) {
  for (const LogicalTestEntry& test : kTests) {
    if (StartsWithNoCase(side, test.name)) return true;
  }
  for (auto names : {SystemWordNames(), BracketedSystemNames(), NamesThatStay()}) {
    for (std::string_view name : names) {
      if (StartsWithNoCase(side, name)) return true;
    }
  }
  // The assignable built-in values are system names too.
  for (int opcode = op::kAdditionalSpaceRequired; opcode <= op::kWindowsDirectory; ++opcode) {
    const std::string_view keyword = KeywordText(opcode);
    if (!keyword.empty() && keyword.front() == '[' && keyword.back() == ']' && StartsWithNoCase(side, keyword)) {
      return true;
    }
  }
  return false;
}

}  // namespace qm
