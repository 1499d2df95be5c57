/*
 * Runs settings statements one by one and compares the stored setting, read back as text, with a
 * table of expected values and error codes. Cases() feeds two parameterized suites: one for all
 * its statements, one for those that can refuse a value. Two table tests then hold the same cases
 * against the program's own statement table and its registration, so the two cannot drift apart
 * unnoticed. The edge tests cover limits, quoting and repeated runs on one installer, and the last
 * tests call the parsing helpers without an installer.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "settings_test_support.h"
#include "tui/display_setters.h"

namespace qm {
namespace {

using testing::SettingsFixture;

std::string OnOff(bool on) { return on ? "on" : "off"; }

// Pads to four digits, so the blank character 0x20 reads 0020. The buffer has room for seven
// digits and the terminator, and snprintf cuts anything longer.
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

std::string BorderName(BorderStyle style) {
  switch (style) {
    case BorderStyle::kNone: return "NONE";
    case BorderStyle::kSingle: return "SINGLE";
    case BorderStyle::kDouble: return "DOUBLE";
    case BorderStyle::kWide: return "WIDE";
  }
  // Reached only by a value outside the enumerators. No case expects "?", so such a value fails
  // the comparison.
  return "?";
}

// One settings statement: how its setting reads, its default, a good value
// and what it makes of it, a bad value with its code, and the missing code.
struct SettingCase {
  // Also used as the name of the test instance, so it must be unique in the table and consist of
  // letters and digits.
  const char* keyword;
  // Returns text, so that switches, numbers, attributes and enumerators can share one table and
  // one comparison. It is called after a run as well and has to read the installer afresh each
  // time.
  std::function<std::string(Installer&)> read;
  std::string defaultValue;
  std::string goodArgument;
  std::string goodValue;
  std::string badArgument;  // empty: the statement takes any text
  // Has no meaning when badArgument is empty; those cases carry 0 here.
  int badCode;
  int missingCode;
};

// GoogleTest finds this overload through the namespace of SettingCase and prints the keyword in
// its messages instead of the raw bytes of the struct.
void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.keyword; }

// The colours sit in the upper byte and the lower one is zero: YELLOWonBLUE reads 1E00, with
// background 1 and foreground E.
std::string Attribute(Installer& in, AttributeSetting which) { return Hex(AttributeOf(in.ui.screen.Settings(), which)); }

// One character more than the 76 an exit message may have.
const std::string kLongText77(77, 'x');
// Three characters of drive and backslash plus 93 make 96, one more than a log file name may have.
const std::string kLongName96 = "C:\\" + std::string(93, 'L');

// Each good value must differ from the default, or the test that expects a change would pass for a
// statement that does nothing. The good arguments mix upper and lower case on purpose of the
// comparison: ON, off and Off are all accepted. Every call builds a new vector, so a caller may
// move cases out of it.
std::vector<SettingCase> Cases() {
  // SetDirectVideo and SetSound keep their switch in two places, so their readers join both: a
  // statement that updated only one would read on/off and fail. Most statements share 163 for a
  // missing argument, but SetBetaTestMode, SetDirectVideo, SetDisplayModeTo, SetOneMoment,
  // SetSound and SetTraceMode have other codes.
  return {
      {"SetAllowEscape", [](Installer& in) { return OnOff(in.ui.settings.allowEscape); }, "off", "ON", "on", "yes", 116, 163},
      {"SetAllowExit", [](Installer& in) { return OnOff(in.ui.settings.allowExit); }, "on", "off", "off", "no", 116, 163},
      {"SetAttentionAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kAttention); }, "4F00",
       "YELLOWonBLUE", "1E00", "PURPLE", 107, 163},
      {"SetBackgroundCharTo", [](Installer& in) { return Hex(in.ui.screen.Settings().backgroundCharacter); }, "0020",
       "B1", "00B1", "ZZ", 106, 163},
      {"SetBackupModeTo",
       [](Installer& in) { return std::string(in.runSettings.backupMode == BackupMode::kBak ? "bak" : "sequential"); },
       "sequential", "BAK", "bak", "zip", 116, 163},
      {"SetBetaTestMode", [](Installer& in) { return OnOff(in.runSettings.betaTestMode); }, "off", "ON", "on", "maybe",
       173, 167},
      {"SetBottomLineTo", [](Installer& in) { return in.ui.screen.Settings().bottomLine; }, "", "\"Press F1 for help\"",
       "Press F1 for help", "", 0, 163},
      {"SetBottomLineAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kBottomLine); }, "7F00",
       "BLACKonCYAN", "3000", "GREENonPLAID", 107, 163},
      {"SetCheckMarks", [](Installer& in) { return OnOff(in.runSettings.checkMarks); }, "on", "OFF", "off", "none", 116,
       163},
      {"SetClearScreenOnExit", [](Installer& in) { return OnOff(in.runSettings.clearScreenOnExit); }, "off", "on", "on",
       "1", 116, 163},
      {"SetCompletionStatusTo",
       [](Installer& in) { return std::to_string(static_cast<int>(in.run.completionStatus)); }, "0", "Unfinished", "1",
       "half", 116, 163},
      {"SetDirectVideo",
       [](Installer& in) { return OnOff(in.directVideo) + "/" + OnOff(in.ui.screen.DirectVideo()); }, "on/on", "Off",
       "off/off", "maybe", 146, 146},
      {"SetDisplayModeTo",
       [](Installer& in) { return std::string(in.runSettings.displayMode == DisplayMode::kCua ? "CUA" : "Text"); },
       "Text", "cua", "CUA", "GUI", 146, 146},
      {"SetExitConfirmationPrompt", [](Installer& in) { return OnOff(in.run.exitConfirmation); }, "on", "Off", "off",
       "later", 116, 163},
      {"SetExitMessageTo", [](Installer& in) { return in.exitState.exitMessage; }, "",
       "\"Type GO to start\" and more", "Type GO to start", kLongText77, 53, 163},
      {"SetExpansionOverride", [](Installer& in) { return OnOff(in.variables.ExpansionOverride()); }, "off", "on", "on",
       "onn", 116, 163},
      {"SetLogFileTo", [](Installer& in) { return in.runSettings.logFileName; }, "", "C:\\PRODUCT\\INSTALL.LOG",
       "C:\\PRODUCT\\INSTALL.LOG", kLongName96, 116, 163},
      {"SetMainBorderTo", [](Installer& in) { return BorderName(in.ui.screen.Settings().mainBorder); }, "NONE", "double",
       "DOUBLE", "THICK", 109, 163},
      {"SetMaximumMenuLengthTo", [](Installer& in) { return std::to_string(in.runSettings.maximumMenuLength); }, "8",
       "12", "12", "", 0, 163},
      {"SetMonoMenuAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kMonoMenu); }, "0700",
       "WHITEonBLACK", "0F00", "BRIGHT", 107, 163},
      {"SetOneMoment", [](Installer& in) { return OnOff(in.ui.settings.oneMoment); }, "on", "Off", "off", "briefly", 116,
       116},
      {"SetPopupAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kPopup); }, "3F00", "BLUEonLIGHTGRAY",
       "7100", "BLUE on GRAY", 107, 163},
      {"SetPopupBorderTo", [](Installer& in) { return BorderName(in.ui.screen.Settings().popupBorder); }, "SINGLE",
       "Wide", "WIDE", "THICK", 110, 163},
      {"SetReadOnlyInquiry", [](Installer& in) { return OnOff(in.runSettings.readOnlyInquiry); }, "on", "off", "off",
       "ask", 116, 163},
      {"SetScreenAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kScreen); }, "1700", "WHITEonRED",
       "4F00", "REDDISH", 107, 163},
      {"SetShadowAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kShadow); }, "0700",
       "DARKGRAYonBLACK", "0800", "GREY", 107, 163},
      {"SetShadows", [](Installer& in) { return OnOff(in.ui.screen.Settings().shadows); }, "on", "OFF", "off", "maybe",
       111, 163},
      {"SetSound", [](Installer& in) { return OnOff(in.sound) + "/" + OnOff(in.ui.settings.sound); }, "on/on", "OFF",
       "off/off", "maybe", 14, 169},
      {"SetTopLineAttrTo", [](Installer& in) { return Attribute(in, AttributeSetting::kTopLine); }, "7F00",
       "YELLOWonBLACK", "0E00", "YELLOWonNOTHING", 107, 163},
      {"SetTopLineTo", [](Installer& in) { return in.ui.screen.Settings().topLine; }, "", "Setup of the product",
       "Setup of the product", "", 0, 163},
      {"SetTraceMode", [](Installer& in) { return OnOff(in.ui.settings.traceMode); }, "off", "on", "on", "on please",
       170, 170},
  };
}

// GoogleTest builds a new fixture for each test and parameter, so every case starts from an
// installer with default settings.
class SettingsStatementTest : public SettingsFixture, public ::testing::WithParamInterface<SettingCase> {};

// Runs no statement at all. The test for missing arguments relies on these defaults to show that
// nothing changed.
TEST_P(SettingsStatementTest, DefaultHoldsUntilTheStatementRuns) {
  const SettingCase& c = GetParam();
  EXPECT_EQ(c.read(installer()), c.defaultValue) << c.keyword;
}

TEST_P(SettingsStatementTest, GoodValueChangesTheSetting) {
  const SettingCase& c = GetParam();
  EXPECT_EQ(Run(std::string(c.keyword) + " " + c.goodArgument), 0) << c.keyword;
  EXPECT_EQ(c.read(installer()), c.goodValue) << c.keyword;
}

TEST_P(SettingsStatementTest, MissingArgumentReportsTheFirstCodeAndChangesNothing) {
  const SettingCase& c = GetParam();
  // The keyword stands alone on its line, which is not the same as an empty quoted argument:
  // SetBottomLineTo gives 163 here but accepts "".
  EXPECT_EQ(Run(c.keyword), c.missingCode) << c.keyword;
  EXPECT_EQ(c.read(installer()), c.defaultValue) << c.keyword;
}

// The statements that refuse some values.
std::vector<SettingCase> CasesWithBadValues() {
  std::vector<SettingCase> cases;
  for (SettingCase& c : Cases()) {
    // Leaves out SetBottomLineTo, SetTopLineTo and SetMaximumMenuLengthTo, which take any text.
    // Moving is fine because the vector from Cases() is a temporary that lives until the loop
    // ends.
    if (!c.badArgument.empty()) cases.push_back(std::move(c));
  }
  return cases;
}

class SettingsBadValueTest : public SettingsFixture, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingsBadValueTest, ReportsTheSecondCodeAndKeepsTheSetting) {
  const SettingCase& c = GetParam();
  // The good value goes in first, so the setting differs from its default. A statement that fell
  // back to the default on a bad value would otherwise go unnoticed.
  EXPECT_EQ(Run(std::string(c.keyword) + " " + c.goodArgument), 0);
  EXPECT_EQ(Run(std::string(c.keyword) + " " + c.badArgument), c.badCode) << c.keyword;
  EXPECT_EQ(c.read(installer()), c.goodValue) << c.keyword;
}

TEST_P(SettingsStatementTest, KeywordIsMatchedWithoutRegardToCase) {
  const SettingCase& c = GetParam();
  std::string keyword = c.keyword;
  // toupper is undefined for negative values other than EOF, and char may be signed, hence the
  // cast to unsigned char.
  for (char& ch : keyword) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Run(keyword + " " + c.goodArgument), 0);
  EXPECT_EQ(c.read(installer()), c.goodValue) << keyword;
}

// The keyword names each instance in place of a running number, so a failure or a test filter
// shows the statement directly.
INSTANTIATE_TEST_SUITE_P(EverySetting, SettingsStatementTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.keyword); });
INSTANTIATE_TEST_SUITE_P(EveryRefusingSetting, SettingsBadValueTest, ::testing::ValuesIn(CasesWithBadValues()),
                         [](const ::testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.keyword); });

// Goes from the program's table to the cases, so a statement added there without a case here
// fails. The codes are compared as well, because the other tests see only what a run returns.
TEST(SettingsStatementTableTest, EveryStatementOfTheTableHasACaseAndItsCodes) {
  std::set<std::string> covered;
  for (const SettingCase& c : Cases()) covered.insert(c.keyword);
  for (const SettingsStatementInfo& info : SettingsStatements()) {
    const std::string keyword(KeywordText(info.opcode));
    // SetOneMoment is handled with the settings but left out of the ownership check; the
    // registration test below also admits it by name.
    if (keyword != "SetOneMoment") {
      EXPECT_EQ(OwnerOf(info.opcode), StatementOwner::kSettings) << keyword;
    }
    // A block has no single argument or value to put in a case. This also pins that
    // SetSupportInformation is the only statement of that form.
    if (info.form == SettingsForm::kBlock) {
      EXPECT_EQ(keyword, "SetSupportInformation");
      continue;
    }
    EXPECT_TRUE(covered.count(keyword) == 1) << keyword << " has no case";
    for (const SettingCase& c : Cases()) {
      if (keyword != c.keyword) continue;
      EXPECT_EQ(info.missingCode, c.missingCode) << keyword;
      // Without a bad argument the 0 in the case is only a filler and says nothing about the
      // table's code.
      if (!c.badArgument.empty()) {
        EXPECT_EQ(info.badCode, c.badCode) << keyword;
      }
    }
  }
}

TEST(SettingsStatementTableTest, EveryKeywordOwnedBySettingsAndSetOneMomentIsRegistered) {
  StatementTable table;
  RegisterSettingsStatements(table);
  // Looks at every opcode and not just the expected ones, so a statement registered by mistake
  // fails as surely as one left out.
  for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
    const bool expected = OwnerOf(opcode) == StatementOwner::kSettings || KeywordText(opcode) == "SetOneMoment";
    EXPECT_EQ(table.Has(opcode), expected) << KeywordText(opcode);
  }
}

// ---- Edge cases of single statements ----

using SettingsEdgeTest = SettingsFixture;

TEST_F(SettingsEdgeTest, SoundOffInEitherCaseSilencesAndOtherWordsAreRefused) {
  EXPECT_EQ(Run("SetSound OFF"), 0);
  EXPECT_FALSE(installer().sound);
  // Switching back on first makes the lower-case off change something; after OFF alone the check
  // would pass even if off were ignored.
  EXPECT_EQ(Run("SetSound on"), 0);
  EXPECT_EQ(Run("SetSound off"), 0);
  EXPECT_FALSE(installer().sound);
  EXPECT_EQ(Run("SetSound maybe"), 14);
  // Neither the refused word nor the missing argument, each with its own code, may turn the sound
  // back on.
  EXPECT_EQ(Run("SetSound"), 169);
  EXPECT_FALSE(installer().sound);
}

TEST_F(SettingsEdgeTest, SwitchComparesTheWholeRestOfTheLine) {
  EXPECT_EQ(Run("SetTraceMode on"), 0);
  EXPECT_TRUE(installer().ui.settings.traceMode);
  // If only the first word were compared, this would switch the trace mode off and return 0. The
  // mode was turned on beforehand so that such a change would show.
  EXPECT_EQ(Run("SetTraceMode off please"), 170);
  EXPECT_TRUE(installer().ui.settings.traceMode);
  EXPECT_EQ(Run("SetAllowExit off now"), 116);
  EXPECT_TRUE(installer().ui.settings.allowExit);
}

struct MenuLengthCase {
  const char* argument;
  int expected;
};

class MenuLengthTest : public SettingsFixture, public ::testing::WithParamInterface<MenuLengthCase> {};

// No argument is refused here: an unusable or oversized number is replaced and the statement still
// returns 0.
TEST_P(MenuLengthTest, ZeroGivesEightAndLargeValuesAreCut) {
  EXPECT_EQ(Run(std::string("SetMaximumMenuLengthTo ") + GetParam().argument), 0);
  EXPECT_EQ(installer().runSettings.maximumMenuLength, GetParam().expected) << GetParam().argument;
}

// 22 is the longest menu, so 23 and 30 are cut to it, and the twenty-digit number ends there too
// instead of wrapping round. "5 items" counts as 5 because the digits in front are used. "ten" and
// "-4" give 8, the same as zero.
INSTANTIATE_TEST_SUITE_P(Lengths, MenuLengthTest,
                         ::testing::Values(MenuLengthCase{"0", 8}, MenuLengthCase{"1", 1}, MenuLengthCase{"22", 22},
                                           MenuLengthCase{"23", 22}, MenuLengthCase{"30", 22},
                                           MenuLengthCase{"99999999999999999999", 22}, MenuLengthCase{"5 items", 5},
                                           MenuLengthCase{"ten", 8}, MenuLengthCase{"-4", 8}));

TEST_F(SettingsEdgeTest, ExitMessageUpToSeventySixCharacters) {
  const std::string longest(76, 'm');
  EXPECT_EQ(Run("SetExitMessageTo " + longest), 0);
  EXPECT_EQ(installer().exitState.exitMessage, longest);
  // The 77th character makes the statement refuse the whole text with 53. Nothing is cut, and the
  // earlier message stays.
  EXPECT_EQ(Run("SetExitMessageTo " + longest + "m"), 53);
  EXPECT_EQ(installer().exitState.exitMessage, longest);
  // The quoted part is what counts; what follows the closing quote is dropped.
  EXPECT_EQ(Run("SetExitMessageTo \"" + longest + "\" " + std::string(40, 'z')), 0);
  EXPECT_EQ(installer().exitState.exitMessage, longest);
  // Without a closing quote the message runs to the end of the line, and the opening quote is
  // still dropped.
  EXPECT_EQ(Run("SetExitMessageTo \"Unclosed quote"), 0);
  EXPECT_EQ(installer().exitState.exitMessage, "Unclosed quote");
}

TEST_F(SettingsEdgeTest, ExitMessageIsPrintedByTheExitPathAsWritten) {
  // Without quotes the whole rest of the line is the message, blanks included.
  ASSERT_EQ(Run("SetExitMessageTo Run GO.BAT to start"), 0);
  EXPECT_EQ(installer().exitState.exitMessage, "Run GO.BAT to start");
}

TEST_F(SettingsEdgeTest, DirectVideoIsIgnoredAfterCompatibleVideo) {
  installer().commandLine.compatibleVideo = true;
  // Set to off by hand, so that a statement that took effect in spite of compatibleVideo would
  // show as a change.
  installer().directVideo = false;
  EXPECT_EQ(Run("SetDirectVideo On"), 0);
  EXPECT_FALSE(installer().directVideo);
  // Without compatibleVideo both of these lines would give 146. The statement returns before it
  // looks at its argument.
  EXPECT_EQ(Run("SetDirectVideo nonsense"), 0);
  EXPECT_EQ(Run("SetDirectVideo"), 0);
}

TEST_F(SettingsEdgeTest, BordersRefuseUnknownStylesWithTheirOwnCodes) {
  // The two statements share their style names but not their code, so the pair 109 and 110 also
  // shows that neither stands in for the other.
  EXPECT_EQ(Run("SetMainBorderTo THICK"), 109);
  EXPECT_EQ(Run("SetPopupBorderTo THICK"), 110);
  EXPECT_EQ(installer().ui.screen.Settings().mainBorder, BorderStyle::kNone);
  EXPECT_EQ(installer().ui.screen.Settings().popupBorder, BorderStyle::kSingle);
}

TEST_F(SettingsEdgeTest, CompletionStatusTakesEachOfItsThreeWords) {
  EXPECT_EQ(Run("SetCompletionStatusTo finished"), 0);
  EXPECT_EQ(installer().run.completionStatus, CompletionStatus::kFinished);
  EXPECT_EQ(Run("SetCompletionStatusTo UNFINISHED"), 0);
  EXPECT_EQ(installer().run.completionStatus, CompletionStatus::kUnfinished);
  // Comes last because it is also the default: after UNFINISHED it has to change the stored status
  // to pass.
  EXPECT_EQ(Run("SetCompletionStatusTo DontCare"), 0);
  EXPECT_EQ(installer().run.completionStatus, CompletionStatus::kDontCare);
}

TEST_F(SettingsEdgeTest, ValueStatementsExpandTheirArgumentOnceMore) {
  // The prepared text reads "BlankString": the second expansion makes it
  // empty, so the top line is removed.
  ASSERT_EQ(Run("SetTopLineTo Installing"), 0);
  // A text has to be there first, or the empty line at the end would prove nothing.
  ASSERT_EQ(installer().ui.screen.Settings().topLine, "Installing");
  installer().interpreter.SetHooks({});  // the first expansion leaves the text as it stands
  EXPECT_EQ(Run("SetTopLineTo BlankString"), 0);
  EXPECT_EQ(installer().ui.screen.Settings().topLine, "");
}

TEST_F(SettingsEdgeTest, ScreenLinesAreCutToEightyCharacters) {
  // Unlike an exit message, a screen line that is too long is accepted and cut: 90 characters go
  // in and the first 80 are kept.
  ASSERT_EQ(Run("SetBottomLineTo " + std::string(90, 'b')), 0);
  EXPECT_EQ(installer().ui.screen.Settings().bottomLine, std::string(80, 'b'));
  // An empty quoted text is a given argument, not a missing one, and removes the line.
  ASSERT_EQ(Run("SetBottomLineTo \"\""), 0);
  EXPECT_EQ(installer().ui.screen.Settings().bottomLine, "");
}

TEST_F(SettingsEdgeTest, LogFileNameOfNinetyFiveCharactersIsKept) {
  const std::string name = "C:\\" + std::string(92, 'N');
  // Three characters plus 92 make 95. If the limit is ever changed, the test stops here instead of
  // failing further down for no visible reason.
  ASSERT_EQ(name.size(), kLogFileNameLimit);
  EXPECT_EQ(Run("SetLogFileTo " + name), 0);
  EXPECT_EQ(installer().runSettings.logFileName, name);
  // The 96th character is refused with the code for a bad value, and the name is not cut to fit as
  // a screen line would be.
  EXPECT_EQ(Run("SetLogFileTo " + name + "X"), 116);
  EXPECT_EQ(installer().runSettings.logFileName, name);
}

TEST_F(SettingsEdgeTest, ErrorIsReportedOnTheStatementsLine) {
  EXPECT_EQ(Run(std::vector<std::string>{"SetAllowExit off", "", "SetShadows sometimes", "SetAllowEscape on"}), 111);
  // The expected text comes from the reporter itself, so the test follows the catalog when its
  // wording changes.
  const std::vector<std::string> expected = installer().reporter.ComposeErrorLines(111, 3);
  // Must stop the test when there are fewer lines, since index 2 is read below.
  ASSERT_GE(expected.size(), 3u);
  EXPECT_NE(machine_.ConsoleText().find(expected[0]), std::string::npos) << machine_.ConsoleText();
  EXPECT_NE(machine_.ConsoleText().find(expected[2]), std::string::npos) << machine_.ConsoleText();
  // What ran before the error stays in force; abandoning the run undoes nothing.
  EXPECT_FALSE(installer().ui.settings.allowExit);
  // The run was abandoned at the error: the statement after it did not run.
  EXPECT_FALSE(installer().ui.settings.allowEscape);
}

// ---- The pure helpers ----

TEST(SettingsHelpersTest, SwitchWords) {
  // The whole text must be one of the two words, in any case, and blanks are not trimmed. An empty
  // optional keeps a wrong word apart from off.
  EXPECT_EQ(SwitchFromText("On"), std::optional<bool>(true));
  EXPECT_EQ(SwitchFromText("oFF"), std::optional<bool>(false));
  EXPECT_EQ(SwitchFromText(""), std::nullopt);
  EXPECT_EQ(SwitchFromText("on "), std::nullopt);
  EXPECT_EQ(SwitchFromText("o"), std::nullopt);
}

// Empty quotes give an empty message, which is a valid result and differs from the empty optional
// returned for a text over 76 characters.
TEST(SettingsHelpersTest, ExitMessageText) {
  EXPECT_EQ(ExitMessageFromText("\"Done\" trailing"), std::optional<std::string>("Done"));
  EXPECT_EQ(ExitMessageFromText("\"\""), std::optional<std::string>(""));
  EXPECT_EQ(ExitMessageFromText(std::string(77, 'a')), std::nullopt);
}

}  // namespace
}  // namespace qm
