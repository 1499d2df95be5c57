// The settings statements: the Set... statements that change one setting
// which other subsystems read later, and the SetSupportInformation block.
// Three forms:
// - a switch takes "on" or "off", the whole rest of the line compared
//   without regard to case;
// - a choice takes one of a few words, compared the same way;
// - a value statement expands its argument once more and hands it to the
//   setter of its setting (colours, borders, texts, numbers).
// A missing argument and a bad one are reported with the statement's own
// two codes. The display settings, the check marks and the sound switch are
// saved when a nested run starts and put back when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_settings.h"
#include "script/statement_table.h"
#include "tui/display_settings.h"

namespace qm {

class Installer;

// Codes of the settings statements (the setters of the screen add theirs:
// 106, 107, 109, 110, 111, 146).
namespace settings_error {
inline constexpr int kMissingArgument = 163;
inline constexpr int kBadSwitch = 116;
inline constexpr int kExitMessageTooLong = 53;
inline constexpr int kBadSound = 14;
inline constexpr int kMissingSound = 169;
inline constexpr int kMissingBetaTestMode = 167;
inline constexpr int kBadBetaTestMode = 173;
inline constexpr int kTraceMode = 170;
inline constexpr int kDirectVideo = 146;
inline constexpr int kTooManySupportLines = 212;
}  // namespace settings_error

// The exit message holds at most this many characters.
inline constexpr std::size_t kExitMessageLimit = 76;
// SetSupportInformation keeps at most this many lines.
inline constexpr std::size_t kSupportLineCount = 10;

enum class SettingsForm : std::uint8_t { kSwitch, kChoice, kValue, kBlock };

// One settings statement: its opcode, how it reads its argument and its two
// error codes (0: the statement has no such error).
struct SettingsStatementInfo {
  int opcode;
  SettingsForm form;
  int missingCode;
  int badCode;
};

// Every settings statement this file carries out, in opcode order: the
// Set... statements of the settings family and SetOneMoment of the prompts.
std::span<const SettingsStatementInfo> SettingsStatements();

// "on" or "off" in any case, as a whole; nothing for any other text.
std::optional<bool> SwitchFromText(std::string_view text);
// SetMaximumMenuLengthTo: the leading decimal digits; 0 (or no digits) gives
// 8, above 22 gives 22.
int MenuLengthFromText(std::string_view text);
// SetExitMessageTo: the text, or when it begins with a double quote the text
// up to the next one (the quotes removed); nothing when it is longer than 76.
std::optional<std::string> ExitMessageFromText(std::string_view text);

// The settings a nested run (an executed script, a bound procedure) may
// change only for its own duration: the display settings (background
// character, borders, attributes, shadows), the cursor's visibility, the
// check marks, ESCAPED, the one-moment notice, the sound switch and the
// maximum menu length. The exit, escape and trace switches are not part of
// it: what a nested run sets there holds after it.
struct NestedRunSettings {
  DisplaySettings display;  // the top and bottom line texts are not part of it
  bool cursorShown = true;
  bool checkMarks = true;
  bool escaped = false;
  bool oneMoment = true;
  bool sound = true;
  int maximumMenuLength = kDefaultMenuLength;
  bool directoryInquiry = true;
};

NestedRunSettings SaveNestedRunSettings(const Installer& installer);
// Puts the saved settings back; nothing is redrawn (the cursor is shown or
// hidden again when that changed).
void RestoreNestedRunSettings(Installer& installer, const NestedRunSettings& saved);
// The saver a nested run calls when it starts: it saves the settings and
// returns what restores them when the run ends.
std::function<std::function<void()>()> NestedRunSettingsSaver(Installer& installer);

// The handler of every settings statement (it looks at the current
// statement's opcode).
void SettingsStatement(Installer& installer);
// SetSupportInformation: the lines up to EndSetSupportInformation become the
// support information; execution goes on after the closing statement.
void SetSupportInformationStatement(Installer& installer);

void RegisterSettingsStatements(StatementTable& table);

}  // namespace qm
