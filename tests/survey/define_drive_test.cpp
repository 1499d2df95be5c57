// DefineDrive letter [word ...].
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "values/define_drive.h"

namespace qm {
namespace {

// The arguments as the interpreter prepares them: argument n is the rest of
// the line from its word on.
std::vector<std::string_view> ArgumentsOf(std::string_view text) {
  // "E remote fixed" gives "E remote fixed", "remote fixed" and "fixed". The views point into
  // text, which must outlive them.
  std::vector<std::string_view> arguments;
  std::size_t at = 0;
  while (at < text.size() && arguments.size() < 10) {
    while (at < text.size() && text[at] == ' ') ++at;
    // Trailing blanks make no empty argument, but they stay in the earlier views: "E " gives one
    // argument, "E ".
    if (at == text.size()) break;
    arguments.push_back(text.substr(at));
    while (at < text.size() && text[at] != ' ') ++at;
  }
  return arguments;
}

// The name becomes the test's suffix, so it must be unique and alphanumeric. The class and type
// are not compared when result is an error.
struct DefineCase {
  const char* name;
  const char* arguments;
  int result;
  DriveClass driveClass;
  DriveType type;
};

class DefineDriveRows : public testing::TestWithParam<DefineCase> {};

TEST_P(DefineDriveRows, SetsTheRow) {
  const DefineCase& c = GetParam();
  DriveMap drives;
  // Row E starts as a local fixed drive, so a success must replace both values, even with unknown
  // words, and an error must leave them.
  drives.SetRow('E', DriveRow{DriveClass::kLocal, DriveType::kFixedDrive});
  const DriveMap before = drives;
  std::vector<std::string_view> arguments = ArgumentsOf(c.arguments);
  EXPECT_EQ(DefineDrive(drives, arguments), c.result);
  if (c.result != 0) {
    EXPECT_EQ(drives, before);
    return;
  }
  const char letter = c.arguments[0];
  EXPECT_EQ(drives.Row(letter), (DriveRow{c.driveClass, c.type}));
}

// Words match over the keyword's length in either case, so "remotely" counts as remote but "rem"
// does not. Class and type are set separately and the last word for each wins: "remote local fixed
// removeable" ends as local and removable. The letter needs a blank after it, which is why "E "
// passes while "E" and "E:" fail.
INSTANTIATE_TEST_SUITE_P(
    Words, DefineDriveRows,
    testing::Values(
        DefineCase{"RemoteFixed", "E remote fixed", 0, DriveClass::kRemote, DriveType::kFixedDrive},
        DefineCase{"LetterAloneWithBlank", "E ", 0, DriveClass::kPresent, DriveType::kUnknown},
        DefineCase{"OtherWordsIgnored", "E big disk", 0, DriveClass::kPresent, DriveType::kUnknown},
        DefineCase{"LowerCaseLetter", "g LOCAL Removeable", 0, DriveClass::kLocal, DriveType::kFloppyOrRemovable},
        DefineCase{"LaterWordsWin", "H remote local fixed removeable", 0, DriveClass::kLocal,
                   DriveType::kFloppyOrRemovable},
        DefineCase{"Absent", "E absent", 0, DriveClass::kAbsent, DriveType::kUnknown},
        DefineCase{"KeywordLengthOnly", "E remotely fixedly", 0, DriveClass::kRemote, DriveType::kFixedDrive},
        DefineCase{"ShortWordsDoNotMatch", "E rem fix", 0, DriveClass::kPresent, DriveType::kUnknown},
        DefineCase{"ColonAfterTheLetter", "E: remote", kDefineDriveBadArgument, DriveClass::kAbsent,
                   DriveType::kUnknown},
        DefineCase{"LetterAloneAtTheEnd", "E", kDefineDriveBadArgument, DriveClass::kAbsent, DriveType::kUnknown},
        DefineCase{"NotALetter", "5 remote", kDefineDriveBadArgument, DriveClass::kAbsent, DriveType::kUnknown},
        DefineCase{"Word", "EE remote", kDefineDriveBadArgument, DriveClass::kAbsent, DriveType::kUnknown}),
    [](const testing::TestParamInfo<DefineCase>& info) { return std::string(info.param.name); });

TEST(DefineDrive, MissingArgument) {
  DriveMap drives;
  // An empty list is refused before a letter is looked for.
  EXPECT_EQ(DefineDrive(drives, {}), kDefineDriveBadArgument);
}

TEST(DefineDrive, OnlyTenArgumentsCount) {
  DriveMap drives;
  std::vector<std::string_view> arguments = ArgumentsOf("E a b c d e f g h remote");  // remote is argument 10
  ASSERT_EQ(arguments.size(), 10u);
  EXPECT_EQ(DefineDrive(drives, arguments), 0);
  EXPECT_EQ(drives.Row('E').driveClass, DriveClass::kRemote);
  // ArgumentsOf stops at ten, so the eleventh is added by hand to show that DefineDrive itself
  // passes over it: the type stays unknown despite "fixed".
  std::vector<std::string_view> eleven(arguments);
  eleven.push_back("fixed");
  EXPECT_EQ(DefineDrive(drives, eleven), 0);
  EXPECT_EQ(drives.Row('E').type, DriveType::kUnknown);
}

}  // namespace
}  // namespace qm
