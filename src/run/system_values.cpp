/*
 * Turns system value names in a text into their current values, read from the installer, the
 * machine survey, the DOS file system and the run state. The text itself is not changed here: a
 * lookup returns a match with the start and length of the stretch to replace and its new text, or
 * a failed status. BracketedName tests one given position, while FindSystemWord searches the whole
 * text for the bare words and hands the first table hit to WordValues, which also takes the
 * argument behind the name. Values that other subsystems compute come through the hooks of the run
 * state, and an empty hook is reported and fails the match.
 */
#include "run/system_values.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "base/ascii_text.h"
#include "run/installer.h"
#include "run/logical_tests.h"
#include "values/drive_queries.h"
#include "values/machine_queries.h"
#include "values/value_text.h"

namespace qm {
namespace {

// One enumerator stands for one value, not for one spelling: DOSERRORCODE and OSERRORCODE share
// kDosErrorCode. A new enumerator needs a row in kWords and a case in Produce.
enum class Word {
  kActiveButton,
  kBackupNameFor,
  kAutoexecName,
  kConfigName,
  kStartupName,
  kChoiceText,
  kCommandLineParameterWith,
  kInstallerDirectory,
  kCommandLine,
  kCountryCode,
  kCompletionStatus,
  kDosErrorCode,
  kDosExitCode,
  kDosVersion,
  kEmsVersion,
  kEnvironmentStringFor,
  kEmsPagesActive,
  kEmsPagesAvailable,
  kExtendedMemoryAvailable,
  kExtendedMemoryPresent,
  kFreeEnvironmentBytes,
  kFreeRunMemory,
  kInstallationDrive,
  kFreeSpaceOnDrive,
  kMainMemory,
  kNoCharacter,
  kNoWord,
  kRequiredSpace,
  kDeltaInstallSize,
  kQueueSize,
  kScriptErrorCode,
  kSizeOfFile,
  kSizeOfGroup,
  kSystemDate,
  kSystemTime,
  kTempDirectory,
  kTotalSpaceOnDrive,
  kVolumeLabelOf,
  kCurrentDirectory,
  kXmsMemoryAvailable,
  kYesCharacter,
  kYesWord,
};

struct WordEntry {
  std::string_view name;
  Word word;
};

// The order decides where one name lies inside another: DOSERRORCODE before
// OSERRORCODE, COMMANDLINEPARAMETERWITH before COMMANDLINE, DOSVERSION before
// OSVERSION.
constexpr auto kWords = std::to_array<WordEntry>({
    {"ACTIVEBUTTON", Word::kActiveButton},
    {"BACKUPNAMEFOR", Word::kBackupNameFor},
    {"AUTOEXECNAME", Word::kAutoexecName},
    {"CONFIGNAME", Word::kConfigName},
    {"STARTUPNAME", Word::kStartupName},
    {"CHOICETEXT", Word::kChoiceText},
    {"COMMANDLINEPARAMETERWITH", Word::kCommandLineParameterWith},
    {"QUILLMARDIRECTORY", Word::kInstallerDirectory},
    {"COMMANDLINE", Word::kCommandLine},
    {"COUNTRYCODE", Word::kCountryCode},
    {"COMPLETIONSTATUS", Word::kCompletionStatus},
    {"DOSERRORCODE", Word::kDosErrorCode},
    {"OSERRORCODE", Word::kDosErrorCode},
    {"DOSEXITCODE", Word::kDosExitCode},
    {"OSEXITCODE", Word::kDosExitCode},
    {"DOSVERSION", Word::kDosVersion},
    {"EMSVERSION", Word::kEmsVersion},
    {"ENVIRONMENTSTRINGFOR", Word::kEnvironmentStringFor},
    {"EXPANDEDMEMORYPAGESACTIVE", Word::kEmsPagesActive},
    {"EXPANDEDMEMORYPAGESAVAILABLE", Word::kEmsPagesAvailable},
    {"EXTENDEDMEMORYAVAILABLE", Word::kExtendedMemoryAvailable},
    {"EXTENDEDMEMORYPRESENT", Word::kExtendedMemoryPresent},
    {"FREEENVIRONMENTBYTES", Word::kFreeEnvironmentBytes},
    {"FREERUNMEMORY", Word::kFreeRunMemory},
    {"INSTALLATIONDRIVE", Word::kInstallationDrive},
    {"FREESPACEONDRIVE", Word::kFreeSpaceOnDrive},
    {"MAINMEMORY", Word::kMainMemory},
    {"NOCHARACTER", Word::kNoCharacter},
    {"NOWORD", Word::kNoWord},
    {"OSVERSION", Word::kDosVersion},
    {"REQUIREDSPACEFORINSTALL", Word::kRequiredSpace},
    {"DELTAINSTALLSIZE", Word::kDeltaInstallSize},
    {"QUESIZE", Word::kQueueSize},
    {"SCRIPTERRORCODE", Word::kScriptErrorCode},
    {"SIZEOFFILE", Word::kSizeOfFile},
    {"SIZEOFGROUP", Word::kSizeOfGroup},
    {"SYSTEMDATE", Word::kSystemDate},
    {"SYSTEMTIME", Word::kSystemTime},
    {"TEMPDIRECTORY", Word::kTempDirectory},
    {"TOTALSPACEONDRIVE", Word::kTotalSpaceOnDrive},
    {"VOLUMELABELOF", Word::kVolumeLabelOf},
    {"CURRENTDIRECTORY", Word::kCurrentDirectory},
    {"XMSMEMORYAVAILABLE", Word::kXmsMemoryAvailable},
    {"YESCHARACTER", Word::kYesCharacter},
    {"YESWORD", Word::kYesWord},
});

// The names alone, copied from kWords at compile time, so that the list given out by
// SystemWordNames cannot drift from the table that the search uses.
constexpr std::array<std::string_view, kWords.size()> kWordNames = [] {
  std::array<std::string_view, kWords.size()> names{};
  for (std::size_t i = 0; i < kWords.size(); ++i) names[i] = kWords[i].name;
  return names;
}();

// "[COMMANDLINE" has no closing bracket because a digit comes next, as in [COMMANDLINE2];
// BracketedName checks the digit and the bracket itself.
constexpr std::array<std::string_view, 8> kBracketedNames = {
    "[ADDITIONALSPACEREQUIRED]", "[BOOTDRIVE]",         "[COMMANDLINE",      "[INSTALLATIONDIRECTORY]",
    "[INSTALLFROMDIRECTORY]",    "[INSTALLFROMDRIVE]",  "[QUILLMAREXITCODE]", "[WINDOWSDIRECTORY]",
};

// Neither BracketedName nor kWords has an entry for these names, so the lookups here produce no
// value for them.
constexpr std::array<std::string_view, 13> kNamesThatStay = {
    "[WORKINGDIRECTORY]", "[WORKINGDRIVE]",   "[PRODUCTNAME]",  "[PRODUCTVERSION]", "[PRODUCTLIBRARY]",
    "[DELAYTIME]",        "[CURRENTSCRIPTLINE]", "[VEKAEXITCODE]", "PATHLINENUMBER", "TEXTLINECOUNT",
    "COMMSTATUS",         "VEKADIRECTORY",    "ESCAPED",
};

// The longest result, a minus sign and 19 digits, takes 21 bytes with the terminator and fits the
// buffer.
std::string Decimal(std::int64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
  return buffer;
}

// A zero letter means that no drive is set and must give an empty text, not a string holding one
// NUL character.
std::string OneCharacter(char c) { return c == 0 ? std::string() : std::string(1, c); }

// Gives the position just past the word, or the end of the text when no white space follows. If at
// already stands on white space or at the end, it comes back unchanged and the word is empty.
std::size_t WordEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && !IsWhiteSpace(text[at])) ++at;
  return at;
}

// Takes the end as a position past the last replaced character and stores a length: start 4 and
// end 11 give a length of 7.
SystemValueMatch Replace(std::size_t start, std::size_t end, std::string value) {
  return SystemValueMatch{SystemValueStatus::kReplace, start, end - start, std::move(value)};
}

SystemValueMatch Failed() { return SystemValueMatch{SystemValueStatus::kFailed, 0, 0, {}}; }

// The installer's state read for one sweep.
class WordValues {
 public:
  // Keeps references only, so the object must not outlive the installer or the run state;
  // FindSystemWord builds one for a single match.
  WordValues(Installer& installer, RunState& runState) : installer_(installer), state_(runState) {}

  // The name must stand at position at; after is the first position behind it. Values without an
  // argument replace just that stretch, while the others get the text as well and move the end
  // past their argument, so that the argument disappears together with the name.
  SystemValueMatch Produce(const WordEntry& entry, std::string_view text, std::size_t at) {
    const std::size_t after = at + entry.name.size();
    switch (entry.word) {
      case Word::kActiveButton: return Replace(at, after, state_.dialog.activeButton);
      case Word::kBackupNameFor: return BackupNameFor(text, at, after);
      case Word::kAutoexecName: return Replace(at, after, state_.bootFiles.autoexecName);
      case Word::kConfigName: return Replace(at, after, state_.bootFiles.configName);
      case Word::kStartupName: return Replace(at, after, state_.bootFiles.startupName);
      case Word::kChoiceText: return Replace(at, after, state_.dialog.choiceText);
      case Word::kCommandLineParameterWith: return CommandLineParameterWith(text, at, after);
      case Word::kInstallerDirectory: return Replace(at, after, installer_.run.installerDirectory);
      case Word::kCommandLine: return Replace(at, after, CommandLineText());
      case Word::kCountryCode: return Replace(at, after, Decimal(CountryCode(Port(), Profile())));
      case Word::kCompletionStatus: return Replace(at, after, CompletionStatusText());
      case Word::kDosErrorCode: return Replace(at, after, Decimal(state_.programs.errorCode));
      case Word::kDosExitCode: return Replace(at, after, Decimal(state_.programs.exitCode));
      case Word::kDosVersion: return Replace(at, after, FormatDosVersion(Profile().dosMajor, Profile().dosMinor));
      case Word::kEmsVersion: return Replace(at, after, FormatEmsVersion(EmsVersion(Port())));
      case Word::kEnvironmentStringFor: return EnvironmentStringFor(text, at, after);
      case Word::kEmsPagesActive: return Replace(at, after, Decimal(EmsPages(Port()).active));
      case Word::kEmsPagesAvailable: return Replace(at, after, Decimal(EmsPages(Port()).available));
      case Word::kExtendedMemoryAvailable:
        return Replace(at, after, Decimal(ExtendedMemoryAvailableKb(Port(), Profile())));
      case Word::kExtendedMemoryPresent: return Replace(at, after, Decimal(ExtendedMemoryPresentKb(Port(), Profile())));
      case Word::kFreeEnvironmentBytes: return Replace(at, after, Decimal(FreeEnvironmentBytes(Port(), Profile())));
      case Word::kFreeRunMemory: return Replace(at, after, Decimal(FreeRunMemoryBytes(Port())));
      case Word::kInstallationDrive: return Replace(at, after, OneCharacter(installer_.builtIns.installationDrive));
      case Word::kFreeSpaceOnDrive: return DriveValue(entry.word, text, at, after);
      case Word::kMainMemory: return Replace(at, after, Decimal(ConventionalMemoryKb(Port())));
      // The catalogue holds the four answers as messages 1 to 4: yes word, yes character, no word,
      // no character. They are read at each use, so the value follows the catalogue's current
      // text.
      case Word::kNoCharacter: return Replace(at, after, installer_.catalog.GetMessage(4));
      case Word::kNoWord: return Replace(at, after, installer_.catalog.GetMessage(3));
      case Word::kRequiredSpace: return Measured(entry, at, after, true);
      case Word::kDeltaInstallSize: return Measured(entry, at, after, false);
      case Word::kQueueSize: return Replace(at, after, Decimal(state_.queue.queueSize));
      case Word::kScriptErrorCode: return Replace(at, after, Decimal(installer_.run.scriptErrorCode));
      case Word::kSizeOfFile: return SizeOfFile(text, at, after);
      case Word::kSizeOfGroup: return SizeOfGroup(entry, text, at, after);
      case Word::kSystemDate: return Replace(at, after, DateText());
      case Word::kSystemTime: return Replace(at, after, TimeText());
      case Word::kTempDirectory: return TempDirectory(entry, text, at, after);
      case Word::kTotalSpaceOnDrive: return DriveValue(entry.word, text, at, after);
      case Word::kVolumeLabelOf: return DriveValue(entry.word, text, at, after);
      case Word::kCurrentDirectory: return Replace(at, after, CurrentDirectoryText());
      case Word::kXmsMemoryAvailable: return Replace(at, after, Decimal(XmsFreeKb(Port(), Profile())));
      case Word::kYesCharacter: return Replace(at, after, installer_.catalog.GetMessage(2));
      case Word::kYesWord: return Replace(at, after, installer_.catalog.GetMessage(1));
    }
    // Not reached for a listed enumerator, since each has a case above; the default match is also
    // what the lookups return when they find no name.
    return {};
  }

 private:
  SurveyPort& Port() { return installer_.surveyPort; }
  const MachineProfile& Profile() const { return installer_.survey.profile; }
  int Line() const { return installer_.values.line; }

  // Reports at the current script line. When the reporter returns, the failed match tells the
  // caller that there is no value to put in.
  SystemValueMatch Report(int code) {
    installer_.reporter.ReportError(code, Line());
    return Failed();
  }

  SystemValueMatch NotBuilt(std::string_view name) {
    installer_.reporter.ReportNotBuilt("The system value " + std::string(name), Line());
    return Failed();
  }

  // Joins slot 0 and the following slots with single blanks and stops at the first empty one.
  // Slots A, B, empty, D give "A B", and D is not reached.
  std::string CommandLineText() const {
    const auto& slots = installer_.commandLine.slots.slots;
    std::string text = slots[0];
    for (std::size_t i = 1; i < slots.size() && !slots[i].empty(); ++i) text += " " + slots[i];
    return text;
  }

  std::string CompletionStatusText() const {
    switch (installer_.run.completionStatus) {
      case CompletionStatus::kUnfinished: return "unfinished";
      case CompletionStatus::kFinished: return "finished";
      case CompletionStatus::kDontCare: break;
    }
    return "dontcare";
  }

  // Finds the first command line slot that contains the given word in any letter case and returns
  // the whole slot: with /D:C in a slot, the word /d gives /D:C. The search starts at slot 1, so
  // slot 0 is never the answer. No word or no hit is not an error; the name and its word are then
  // replaced by an empty text.
  SystemValueMatch CommandLineParameterWith(std::string_view text, std::size_t at, std::size_t after) {
    const std::size_t start = SkipWhiteSpace(text, after);
    const std::size_t end = WordEnd(text, start);
    const std::string word = NormaliseWhiteSpace(WithoutEnclosingQuotes(text.substr(start, end - start)));
    std::string value;
    if (!word.empty()) {
      const auto& slots = installer_.commandLine.slots.slots;
      for (std::size_t i = 1; i < slots.size(); ++i) {
        if (FindNoCase(slots[i], word) != std::string::npos) {
          value = slots[i];
          break;
        }
      }
    }
    return Replace(at, end, std::move(value));
  }

  SystemValueMatch EnvironmentStringFor(std::string_view text, std::size_t at, std::size_t after) {
    // The name must be followed by white space, or the error is reported. White space with no word
    // behind it passes this check and gives an empty value.
    if (after >= text.size() || !IsWhiteSpace(text[after])) return Report(system_value_error::kEnvironmentNameMissing);
    const std::size_t start = SkipWhiteSpace(text, after);
    const std::size_t end = WordEnd(text, start);
    const std::string name = installer_.variables.UpperCased(text.substr(start, end - start));
    std::string value;
    // The qm:: is needed because this method has the same name as the free function and would hide
    // it. A variable that is not set gives an empty text.
    if (!name.empty()) value = qm::EnvironmentStringFor(Port(), name).value_or(std::string());
    return Replace(at, end, std::move(value));
  }

  // FREESPACEONDRIVE, TOTALSPACEONDRIVE and VOLUMELABELOF with their letter.
  SystemValueMatch DriveValue(Word word, std::string_view text, std::size_t at, std::size_t after) {
    // White space before the letter is optional, and exactly one character is taken as the drive.
    // In "FREESPACEONDRIVE C:" the stretch ends after the C, so the colon stays in the text behind
    // the figure.
    const std::size_t position = SkipWhiteSpace(text, after);
    if (position >= text.size() || !IsAsciiLetter(text[position])) return Report(system_value_error::kNoDriveLetter);
    const char letter = AsciiUpper(text[position]);
    const std::size_t end = position + 1;
    if (word == Word::kFreeSpaceOnDrive) return Replace(at, end, Decimal(FreeSpaceOnDrive(Port(), Profile(), letter)));
    if (word == Word::kTotalSpaceOnDrive) return Replace(at, end, Decimal(TotalSpaceOnDrive(Port(), letter)));
    std::optional<std::string> label = VolumeLabelOf(Port(), letter);
    // Without a label the user is asked whether to continue, with the drive letter put into
    // message 214. If that call returns, the value is empty and the match still counts as a
    // replacement, not as a failure.
    if (!label) {
      installer_.reporter.QueryContinue(installer_.catalog.GetMessage(214, {std::string(1, letter)}), Line());
      return Replace(at, end, {});
    }
    // Dots are dropped, so a label read as MYVOLUME.ONE becomes MYVOLUMEONE, in upper case.
    std::string value;
    for (char c : *label) {
      if (c != '.') value.push_back(c);
    }
    return Replace(at, end, installer_.variables.UpperCased(value));
  }

  // The path is the first word of the normalised rest, and the match runs to the end of the text.
  // What followed the path is therefore added again behind the backup name, in its normalised
  // form. The path is a view into rest, which has to live until the result is built.
  SystemValueMatch BackupNameFor(std::string_view text, std::size_t at, std::size_t after) {
    const std::string rest = NormaliseWhiteSpace(text.substr(after));
    const std::string_view path = FirstWord(rest);
    if (!state_.hooks.backupNameFor) return NotBuilt("BACKUPNAMEFOR");
    std::optional<std::string> name = state_.hooks.backupNameFor(path);
    if (!name) return Failed();
    return Replace(at, text.size(), *name + rest.substr(path.size()));
  }

  // Both figures come from the same measuring run, and required chooses between the space needed
  // and the size difference. The run is made anew for each match, and an empty result fails the
  // match without a further report here.
  SystemValueMatch Measured(const WordEntry& entry, std::size_t at, std::size_t after, bool required) {
    if (!state_.hooks.measureQueue) return NotBuilt(entry.name);
    std::optional<RunStateHooks::Measure> measure = state_.hooks.measureQueue();
    if (!measure) return Failed();
    return Replace(at, after, Decimal(required ? measure->requiredSpace : measure->deltaSize));
  }

  // A missing argument and a file that is not found both give 0, without an error. The attribute
  // mask lets the search find hidden and system files too.
  SystemValueMatch SizeOfFile(std::string_view text, std::size_t at, std::size_t after) {
    const std::size_t start = SkipWhiteSpace(text, after);
    const std::size_t end = WordEnd(text, start);
    std::uint32_t size = 0;
    if (end > start) {
      DosFileSystem& files = installer_.machine.Files();
      // The search can change the last DOS error, so the old one is saved here and put back below;
      // reading a size leaves no trace in it.
      const DosError saved = files.LastError();
      FindData found;
      const std::string path = ReduceBackslashes(text.substr(start, end - start));
      if (files.FindFirst(path, kDosAttrHidden | kDosAttrSystem, found) == DosError::kNone) size = found.entry.size;
      files.RestoreLastError(saved);
    }
    return Replace(at, end, Decimal(size));
  }

  // The whole word behind the name is replaced, although just its leading number goes to the hook:
  // in "SIZEOFGROUP 3X" the X disappears as well.
  SystemValueMatch SizeOfGroup(const WordEntry& entry, std::string_view text, std::size_t at, std::size_t after) {
    const std::size_t start = SkipWhiteSpace(text, after);
    const std::size_t end = WordEnd(text, start);
    if (!state_.hooks.sizeOfGroup) return NotBuilt(entry.name);
    std::optional<std::int64_t> size = state_.hooks.sizeOfGroup(LeadingNumber(text.substr(start, end - start)));
    if (!size) return Failed();
    return Replace(at, end, Decimal(*size));
  }

  SystemValueMatch TempDirectory(const WordEntry& entry, std::string_view text, std::size_t at, std::size_t after) {
    const std::size_t start = SkipWhiteSpace(text, after);
    std::size_t end = start;
    std::uint64_t bytes = 0;
    while (end < text.size() && IsDigit(text[end])) {
      // The sum is made in 64 bits and capped at each digit, so a long number can neither overflow
      // nor wrap in the later cast to 32 bits: 5000000000 becomes 4294967295 at its tenth digit.
      bytes = std::min<std::uint64_t>(bytes * 10 + static_cast<unsigned>(text[end] - '0'), 0xFFFFFFFFu);
      ++end;
    }
    if (!state_.hooks.provideScratchDirectory) return NotBuilt(entry.name);
    std::optional<std::string> directory = state_.hooks.provideScratchDirectory(static_cast<std::uint32_t>(bytes));
    if (!directory) return Failed();
    // Without digits the match ends right behind the name, which keeps the white space before the
    // next word; the hook has then been asked for 0 bytes. With digits, the white space and the
    // number are replaced too.
    return Replace(at, end == start ? after : end, *directory);
  }

  // "%02.0i" is printf's own: the precision 0 turns the 0 flag off, so the
  // fields are padded with blanks and a zero field prints as blanks only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  std::string DateText() {
    // The year is counted from 1900 and not cut to two digits: 7 March 1995 gives " 3/ 7/95", and
    // the same day in 2003 ends in 103.
    const CalendarTime now = installer_.machine.Now();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02.0i/%02.0i/%02.0i", now.month, now.day, now.year - 1900);
    return buffer;
  }

  std::string TimeText() {
    // Five minutes past midnight prints as "  : 5:  ", since the zero hour and the zero second
    // leave just their padding.
    const CalendarTime now = installer_.machine.Now();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02.0i:%02.0i:%02.0i", now.hour, now.minute, now.second);
    return buffer;
  }

#pragma GCC diagnostic pop

  // Builds drive, colon, backslash and directory; if the directory cannot be read, the drive's
  // root is used. The text is cut to 80 characters before the closing backslash is added, so the
  // cut cannot remove it. For an empty directory this leaves two backslashes in a row, which the
  // final reduction deals with. The last DOS error is restored as in SizeOfFile.
  std::string CurrentDirectoryText() {
    DosFileSystem& files = installer_.machine.Files();
    const char drive = files.CurrentDrive();
    const DosError saved = files.LastError();
    DosResult<std::string> directory = files.GetCurrentDirectory(drive);
    files.RestoreLastError(saved);
    std::string text = std::string(1, drive) + ":\\" + (directory ? *directory : std::string());
    if (text.size() > 80) text.resize(80);
    return ReduceBackslashes(text + "\\");
  }

  Installer& installer_;
  RunState& state_;
};

}  // namespace

// The three lists are static, so the spans stay valid for the whole run.
std::span<const std::string_view> SystemWordNames() { return kWordNames; }
std::span<const std::string_view> BracketedSystemNames() { return kBracketedNames; }
std::span<const std::string_view> NamesThatStay() { return kNamesThatStay; }

// Writes the version as major times 100 plus minor and then sets the point, which keeps two digits
// for the minor part: 5 and 0 give 500 and "5.00", 10 and 20 give 1020 and "10.20". From major 10
// on, the point stands behind two digits.
std::string FormatDosVersion(int major, int minor) {
  std::string text = Decimal(static_cast<std::int64_t>(major) * 100 + minor);
  const std::size_t point = major >= 10 ? 2 : 1;
  if (text.size() > point) text.insert(point, ".");
  return text;
}

// The point goes behind the first digit, so 40 becomes "4.0". A single digit, the 0 included,
// stays as it is.
std::string FormatEmsVersion(int figure) {
  std::string text = Decimal(figure);
  if (text != "0" && text.size() > 1) text.insert(1, ".");
  return text;
}

SystemValuesService::SystemValuesService(Installer& installer) : installer_(installer) {}

// Tests the names at this one position and does not search further. The length passed to matched
// must be the exact length of the name with its brackets, since it decides how much text is
// replaced; a new name needs its own count.
SystemValueMatch SystemValuesService::BracketedName(std::string_view text, std::size_t position) {
  if (position >= text.size() || text[position] != '[') return {};
  const std::string_view rest = text.substr(position);
  auto matched = [&](std::size_t length, std::string value) {
    return Replace(position, position + length, std::move(value));
  };
  const MachineProfile& profile = installer_.survey.profile;
  if (StartsWithNoCase(rest, "[ADDITIONALSPACEREQUIRED]")) {
    return matched(25, Decimal(installer_.builtIns.additionalSpaceRequired));
  }
  if (StartsWithNoCase(rest, "[BOOTDRIVE]")) return matched(11, OneCharacter(profile.bootDrive));
  // Needs one digit and the closing bracket, 14 characters in all, so the size is checked before
  // positions 12 and 13 are read. The digit is the slot number itself, 0 to 9, and the slots must
  // cover that range.
  if (StartsWithNoCase(rest, "[COMMANDLINE") && rest.size() >= 14 && IsDigit(rest[12]) && rest[13] == ']') {
    return matched(14, installer_.commandLine.slots.slots[static_cast<std::size_t>(rest[12] - '0')]);
  }
  if (StartsWithNoCase(rest, "[INSTALLATIONDIRECTORY]")) return matched(23, installer_.builtIns.installationDirectory);
  if (StartsWithNoCase(rest, "[INSTALLFROMDIRECTORY]")) return matched(22, installer_.sources.installFromDirectory);
  if (StartsWithNoCase(rest, "[INSTALLFROMDRIVE]")) return matched(18, OneCharacter(installer_.sources.installFromDrive));
  if (StartsWithNoCase(rest, "[QUILLMAREXITCODE]")) return matched(18, Decimal(installer_.run.exitCode));
  if (StartsWithNoCase(rest, "[WINDOWSDIRECTORY]")) return matched(18, profile.windowsDirectory);
  return {};
}

// Table order decides, not the place in the text: in "YESWORD ACTIVEBUTTON" the second word is
// handled first. One call gives at most one match, even when the text holds several names. There
// is no check of word limits, so QUESIZE is also found inside MYQUESIZE.
SystemValueMatch SystemValuesService::FindSystemWord(std::string_view text) {
  for (const WordEntry& entry : kWords) {
    const std::size_t at = FindNoCase(text, entry.name);
    if (at == std::string_view::npos) continue;
    WordValues values(installer_, runState);
    return values.Produce(entry, text, at);
  }
  return {};
}

}  // namespace qm
