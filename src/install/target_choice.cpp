/*
 * Asks the user for the installation drive and directory and stores the answers in the install
 * context. ApplyDriveOption collects option bits in a mask, and both questions read such a mask
 * from TargetQuestions to decide which drives are offered, refused or need a confirmation. The
 * drive question writes its letter into installationDirectory, which the directory question then
 * takes as its proposal when it is given none. A network drive confirmed in the first question is
 * not asked about again in the second. Questions holds the lookups and message boxes that both
 * share.
 */
#include "install/target_choice.h"

#include <algorithm>
#include <cstdio>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "install/directory_path.h"
#include "install/scratch_directory.h"
#include "tui/input_box.h"
#include "values/drive_queries.h"
#include "values/full_path.h"

namespace qm {
namespace {

namespace target_message {
constexpr int kNetworkRights = 10;
constexpr int kNotPresent = 13;
constexpr int kRamDrive = 16;
constexpr int kCannotUseNetwork = 19;
constexpr int kNetworkDrive = 20;
constexpr int kMustBeFixed = 21;
constexpr int kMustBeNetwork = 22;
constexpr int kMightNotHaveSpace = 23;
constexpr int kNotEnoughSpace = 28;
constexpr int kSelectDrive = 60;
constexpr int kChooseDirectory = 106;
constexpr int kUseFixed = 108;
constexpr int kUseFixedOrRemovable = 109;
constexpr int kSpaceNeeded = 110;
constexpr int kRemoteFixed = 191;
constexpr int kLocalFixed = 192;
constexpr int kRemovable = 193;
constexpr int kBytesAvailable = 194;
constexpr int kFullPath = 196;
}  // namespace target_message

constexpr std::size_t kDirectoryField = 63;
constexpr char kGreyMark = '\xFF';
// Stands in for a message line that is not wanted. SpaceLine hands it over as an argument, and
// Lines removes each line that consists of just this text.
constexpr std::string_view kDroppedLine = "\x01";

struct OptionWord {
  std::string_view word;
  std::uint16_t bit;
};

// Words are compared without regard to case, and each one sets a single bit.
constexpr OptionWord kOptionWords[] = {
    {"AllowNetwork", drive_option::kAllowNetwork},
    {"AllowRAM", drive_option::kAllowRam},
    {"BernoulliAsFixed", drive_option::kBernoulliAsFixed},
    {"ConfirmRAM", drive_option::kConfirmRam},
    {"DisallowNetwork", drive_option::kDisallowNetwork},
    {"NoGray", drive_option::kNoGray},
    {"RequireFixed", drive_option::kRequireFixed},
    {"RequireNetwork", drive_option::kRequireNetwork},
    {"RequireRAM", drive_option::kRequireRam},
    {"ShowAdequateDrives", drive_option::kShowAdequateDrives},
    {"ShowDrivesWithSpace", drive_option::kShowDrivesWithSpace},
    {"NoCreate", drive_option::kNoCreate},
    {"NoRightsCheck", drive_option::kNoRightsCheck},
    {"AllowCDROM", drive_option::kAllowCdRom},
    {"DisallowInstallFromDrive", drive_option::kDisallowInstallFromDrive},
    {"AllowSingleSelection", drive_option::kAllowSingleSelection},
};

class Questions {
 public:
  explicit Questions(TargetQuestions& q) : q_(q), c_(q.context) {}

  bool Has(std::uint16_t bit) const { return (q_.options & bit) != 0; }
  DriveRow Row(char letter) const { return c_.drives.Row(letter); }
  // Capped at 2,147,483,647, so a drive with 4 GB free counts as just under 2 GB. The signed
  // result can be compared directly with the required space.
  std::int64_t Free(char letter) const {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(FreeSpaceOnDrive(q_.port, q_.profile, letter), 0x7FFFFFFF));
  }
  bool Ram(char letter) const { return DriveIsRam(q_.port, q_.profile, c_.drives, letter); }
  bool CdRom(char letter) const { return DriveIsCdRom(q_.port, q_.profile, letter); }
  bool Bernoulli(char letter) const { return DriveIsBernoulli(q_.port, q_.profile, c_.drives, letter); }

  std::vector<std::string> Lines(int message, std::initializer_list<std::string> args = {}) const {
    std::vector<std::string> lines = c_.catalog.GetMessageLines(message, 70, args);
    std::erase(lines, std::string(kDroppedLine));
    return lines;
  }
  bool Ask(int message, char letter) {
    return c_.prompts.AskYesNo(kCentred, kCentred, "NONE", Lines(message, {std::string(1, letter)}));
  }
  void Tell(int message, std::initializer_list<std::string> args = {}) {
    std::string text;
    // Line breaks go between lines only. Empty lines at the start vanish, because the text is
    // still empty when the next line is added.
    for (const std::string& line : Lines(message, args)) text += (text.empty() ? "" : "\n") + line;
    c_.prompts.ShowMessageBox(text);
  }
  // With no space required, the line about it disappears from the message instead of naming zero
  // bytes.
  std::string SpaceLine(std::int64_t required) const {
    if (required <= 0) return std::string(kDroppedLine);
    return c_.catalog.GetMessage(target_message::kSpaceNeeded, {std::to_string(required)});
  }

  // The drive menu's entries, and the menu: the letter chosen, or nothing
  // after Esc.
  std::vector<std::string> Entries(std::int64_t required);
  std::optional<char> DriveMenu(std::int64_t required, int column, int row);

  TargetQuestions& q_;
  InstallContext& c_;
};

// Each drive passes the option filters first, then gets its kind, which decides whether its free
// space is shown and whether it may be greyed. The menu and DriveMenuEntries both use this list.
std::vector<std::string> Questions::Entries(std::int64_t required) {
  std::vector<std::string> items;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveRow drive = Row(letter);
    if (drive.driveClass == DriveClass::kAbsent) continue;
    const bool remote = drive.driveClass == DriveClass::kRemote;
    const bool removable = drive.type == DriveType::kFloppyOrRemovable;
    if (Has(drive_option::kRequireNetwork) && !remote) continue;
    if (Has(drive_option::kDisallowNetwork) && remote) continue;
    // Removable drives are ruled out before the RAM test, so they are not queried for it.
    if (Has(drive_option::kRequireRam) && (removable || !Ram(letter))) continue;
    if (!Has(drive_option::kAllowCdRom) && CdRom(letter)) continue;
    if (Has(drive_option::kDisallowInstallFromDrive) && removable && letter == AsciiUpper(c_.installFromDrive)) continue;
    const std::int64_t free = Free(letter);
    // An exact fit does not count: with 1000 bytes required, 1000 free is inadequate and 1001 is
    // adequate.
    const bool adequate = free > required;
    int kind = 0;
    bool withSpace = true;
    bool greyable = true;
    if (remote && !removable) {
      if (Has(drive_option::kShowAdequateDrives) && !adequate) continue;
      kind = target_message::kRemoteFixed;
    } else if (removable) {
      if (Has(drive_option::kRequireFixed)) {
        // When a fixed drive is required, a removable one gets in only as a Bernoulli drive with
        // BernoulliAsFixed set. It is then listed as a local fixed drive, with its space.
        if (!(Has(drive_option::kBernoulliAsFixed) && Bernoulli(letter))) continue;
        if (Has(drive_option::kShowAdequateDrives) && !adequate) continue;
        kind = target_message::kLocalFixed;
      } else {
        kind = target_message::kRemovable;
        withSpace = false;
        greyable = false;
      }
    } else if (drive.type == DriveType::kFixedDrive) {
      // ShowAdequateDrives takes precedence here; ShowDrivesWithSpace, which asks merely for more
      // than zero bytes, counts only without it.
      if (Has(drive_option::kShowAdequateDrives) ? !adequate
                                                  : Has(drive_option::kShowDrivesWithSpace) && free <= 0) {
        continue;
      }
      kind = target_message::kLocalFixed;
    } else {
      continue;
    }
    // The letter must stay the first character, because DriveMenu reads the chosen drive back from
    // there.
    std::string item{letter, ':', ' ', ' '};
    item += c_.catalog.GetMessage(kind);
    if (withSpace) item += "  " + c_.catalog.GetMessage(target_message::kBytesAvailable, {std::to_string(free)});
    if (greyable && !adequate && !Has(drive_option::kNoGray)) item += kGreyMark;
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<char> Questions::DriveMenu(std::int64_t required, int column, int row) {
  // Listing the drives means querying each one for its space and kind, so the notice covers that
  // time.
  c_.prompts.ShowOneMoment(true);
  const std::vector<std::string> items = Entries(required);
  c_.prompts.ShowOneMoment(false);
  if (items.empty()) {
    c_.prompts.ShowPressKeyBox(kCentred, kCentred, "NONE", Lines(kNoSuitableDriveMessage));
    // With no drive to offer there is nothing to choose, so the run ends here and no caller sees
    // an empty menu.
    throw RunEnd{c_.reporter.ExitCode()};
  }
  if (q_.testMode) c_.prompts.ShowPressKeyBox(kCentred, kCentred, "NONE", {"Creating drive menu"});
  MenuRequest request;
  request.column = column;
  request.row = row;
  request.items = items;
  ChoiceFlags flags{};
  const int chosen = RunMenu(c_.prompts, q_.presentation, request, flags, q_.menuHooks);
  // Entries are numbered from 1; any number outside the list counts as no choice.
  if (chosen < 1 || chosen > static_cast<int>(items.size())) return std::nullopt;
  return items[static_cast<std::size_t>(chosen - 1)][0];
}

}  // namespace

std::vector<std::string> DriveMenuEntries(TargetQuestions& questions, std::int64_t requiredSpace) {
  return Questions(questions).Entries(requiredSpace);
}

bool ApplyDriveOption(std::uint16_t& options, std::string_view word) {
  for (const OptionWord& option : kOptionWords) {
    if (!EqualsNoCase(word, option.word)) continue;
    options |= option.bit;
    // The order of the words matters: NoRightsCheck followed by NoCreate leaves only NoCreate,
    // while the reverse order leaves both set.
    if (option.bit == drive_option::kNoCreate) options &= static_cast<std::uint16_t>(~drive_option::kNoRightsCheck);
    return true;
  }
  return false;
}

void AskInstallationDrive(TargetQuestions& q, std::int64_t required, int column, int row) {
  // A forced drive leaves the directory, the drive and the options as they are.
  if (q.forcedDrive) return;
  Questions ask(q);
  InstallContext& c = q.context;
  int present = 0;
  int fixedCount = 0;
  char fixedLetter = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const DriveRow drive = c.drives.Row(letter);
    if (drive.driveClass == DriveClass::kAbsent) continue;
    ++present;
    if (drive.type == DriveType::kFixedDrive) {
      ++fixedCount;
      fixedLetter = letter;
    }
  }
  // The letter to fall back on: that of the current directory, else the current drive, else C. It
  // stands when no question is asked or the menu is left with Esc.
  char letter = c.installationDirectory.empty() ? (c.installationDrive ? c.installationDrive : 'C')
                                                : AsciiUpper(c.installationDirectory[0]);
  // One fixed drive where a fixed drive is required leaves nothing to ask, and neither does a
  // single drive present in the machine. AllowSingleSelection brings the menu up in both cases.
  if (fixedCount == 1 && ask.Has(drive_option::kRequireFixed) && !ask.Has(drive_option::kAllowSingleSelection)) {
    letter = fixedLetter;
  } else if (present != 1 || ask.Has(drive_option::kAllowSingleSelection)) {
    std::vector<std::string> lines = ask.Lines(target_message::kSelectDrive, {ask.SpaceLine(required)});
    const bool opened =
        c.prompts.Windows().OpenPopup(row, column, lines, c.prompts.GetScreen().Settings().popupAttribute) ==
        OpenResult::kOpened;
    for (;;) {
      // Esc keeps the letter held so far, which then goes through the same checks as a chosen one.
      if (std::optional<char> chosen = ask.DriveMenu(required, column, row + 9)) letter = *chosen;
      const DriveRow drive = ask.Row(letter);
      if (drive.driveClass == DriveClass::kRemote && !ask.Has(drive_option::kAllowNetwork)) {
        if (!ask.Ask(target_message::kNetworkDrive, letter)) continue;
        // Remembered so that the directory question does not ask about the network again.
        q.networkConfirmed = true;
      }
      if (ask.Has(drive_option::kConfirmRam) && !ask.Has(drive_option::kAllowRam) && ask.Ram(letter) &&
          !ask.Ask(target_message::kRamDrive, letter)) {
        continue;
      }
      // Here a yes leads back to the menu, whereas in the two questions above a no does.
      if (ask.Free(letter) < required && ask.Ask(target_message::kMightNotHaveSpace, letter)) continue;
      break;
    }
    // Closed only if it was opened here, or another window would be taken down in its place.
    if (opened) c.prompts.Windows().ClosePopup();
    // The options are used up once the menu has been shown. On the paths without a menu they stay
    // set for the next question.
    q.options = 0;
  }
  std::string& directory = c.installationDirectory;
  // Too short to hold a drive and colon, the directory becomes the root of the drive. Otherwise
  // only the letter changes: "C:\APP" with D chosen becomes "D:\APP".
  if (directory.size() < 2) {
    directory = std::string{letter, ':', '\\'};
  } else {
    directory[0] = letter;
  }
  c.installationDrive = letter;
}

void AskInstallationDirectory(TargetQuestions& q, std::string proposal, std::int64_t required, int column, int row) {
  Questions ask(q);
  InstallContext& c = q.context;
  if (proposal.empty()) {
    proposal = c.installationDirectory;
    // Up to three characters is a bare drive such as "C:\", so the default name is added: "C:\"
    // and "APP" give "C:\APP". A longer directory is proposed as it is.
    if (!q.defaultDirectoryName.empty() && proposal.size() <= 3) proposal = PathIn(proposal, q.defaultDirectoryName);
  }
  const std::string fixedText =
      c.catalog.GetMessage(ask.Has(drive_option::kRequireFixed) ? target_message::kUseFixed : target_message::kUseFixedOrRemovable);
  std::string directory = AsciiUpperCopy(proposal);
  for (;;) {
    InputBoxRequest request;
    request.column = column;
    request.row = row;
    request.lines = ask.Lines(target_message::kChooseDirectory, {fixedText, ask.SpaceLine(required)});
    request.length = static_cast<int>(kDirectoryField);
    request.upperCase = true;
    // Only the text in the box is cut to the field length; after Esc the uncut directory is still
    // used.
    std::string text = directory.substr(0, kDirectoryField);
    InputBox(c.prompts, request, text);
    // Whatever was typed becomes the next proposal, so a refused entry comes back for correction.
    if (!(text.size() == 1 && text[0] == kEscapedInput)) directory = AsciiUpperCopy(text);
    if (!IsValidFullPath(directory)) {
      ask.Tell(target_message::kFullPath);
      continue;
    }
    const char letter = AsciiUpper(directory[0]);
    const DriveRow drive = ask.Row(letter);
    const bool remote = drive.driveClass == DriveClass::kRemote;
    const bool removable = drive.type == DriveType::kFloppyOrRemovable;
    // A forced drive may be absent at this point and still pass this check.
    if (drive.driveClass == DriveClass::kAbsent && !q.forcedDrive) {
      ask.Tell(target_message::kNotPresent, {std::string(1, letter)});
      continue;
    }
    if (ask.Has(drive_option::kRequireNetwork) && !remote) {
      ask.Tell(target_message::kMustBeNetwork);
      continue;
    }
    // The space of a removable drive is not measured. One byte more than required makes it pass
    // each comparison below: 1000 required gives 1001.
    const std::int64_t free = removable ? required + 1 : ask.Free(letter);
    if (drive.type == DriveType::kFixedDrive && !remote) {
      // With both options set, ShowDrivesWithSpace decides here: a local fixed drive is refused
      // only when it has no free space at all.
      const bool noSpace = ask.Has(drive_option::kShowDrivesWithSpace) && free <= 0;
      const bool tooLittle = ask.Has(drive_option::kShowAdequateDrives) && !ask.Has(drive_option::kShowDrivesWithSpace) &&
                             free <= required;
      if (noSpace || tooLittle) {
        ask.Tell(target_message::kMustBeFixed);
        continue;
      }
    } else if (!remote && !removable) {
      continue;
    }
    // A removable drive meets RequireFixed only if it is a Bernoulli drive and both
    // BernoulliAsFixed and ShowAdequateDrives are set.
    if (removable && ask.Has(drive_option::kRequireFixed) &&
        !(ask.Has(drive_option::kBernoulliAsFixed) && ask.Has(drive_option::kShowAdequateDrives) &&
          ask.Bernoulli(letter) && free > required)) {
      ask.Tell(target_message::kMustBeFixed);
      continue;
    }
    if (remote && ask.Has(drive_option::kShowAdequateDrives) && free <= required) {
      ask.Tell(target_message::kCannotUseNetwork);
      continue;
    }
    if (remote && !ask.Has(drive_option::kAllowNetwork) && !q.networkConfirmed &&
        !ask.Ask(target_message::kNetworkDrive, letter)) {
      continue;
    }
    if (ask.Has(drive_option::kConfirmRam) && !ask.Has(drive_option::kAllowRam) && ask.Ram(letter) &&
        !ask.Ask(target_message::kRamDrive, letter)) {
      continue;
    }
    // An exact fit passes without a question. A yes accepts the directory at once and leaves the
    // loop ahead of the write test below.
    if (free < required) {
      if (!ask.Ask(target_message::kNotEnoughSpace, letter)) continue;
      break;
    }
    if (ask.Has(drive_option::kNoRightsCheck) || !remote) break;
    // A network drive must really take files.
    if (drive.type == DriveType::kFixedDrive && ProbeWriteRights(c.files, directory)) break;
    ask.Tell(target_message::kNetworkRights, {std::string(1, letter)});
  }
  if (!ask.Has(drive_option::kNoCreate)) MakeDirectoryPath(c.files, directory);
  c.installationDirectory = directory;
  c.installationDrive = AsciiUpper(directory[0]);
  // The options applied to this question alone; the next one starts with none set.
  q.options = 0;
}

}  // namespace qm
