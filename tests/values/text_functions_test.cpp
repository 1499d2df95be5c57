/*
 * Covers what may stand on the right of an assignment: cutting, searching and measuring text,
 * addresses, file lists and the search for a full path. EvaluateTextValue and EvaluateNumberValue
 * recognize the function word and otherwise expand the value as ordinary text; AssignTextArray
 * fills an array with formatted file lines. Errors give an empty optional or false together with a
 * report, whereas a search without a hit has a normal result such as 0 or an empty text. The file
 * tests work on a C: drive laid over a temporary folder.
 */
#include "values/text_functions.h"

#include <gtest/gtest.h>

#include "machine/dos_files.h"
#include "value_test_support.h"
#include "values/assignment.h"
#include "values/full_path_to.h"
#include "values/library_file_list.h"

namespace qm {
namespace {

using test::Report;
using test::ReportKind;
using test::TempFolder;
using test::ValuesFixture;

class TextFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    f.context.line = 21;
    f.store.ScanLine("[Number1] [String1] [String2] [Dir1]", 1, f.reporter);
    f.store.StartLevel(0);
    f.store.Lookup("[String1]")->text = "Hello World";
    f.store.Lookup("[Number1]")->number = 4;
    f.system.words = {{"DOSVERSION", "6.22"}};
  }

  ValuesFixture f;
};

TEST_F(TextFunctions, SubStringOf) {
  struct Case {
    const char* arguments;
    const char* expected;
  };
  // Positions count from 1 and include both ends, so 2 to 4 of ABCDEF is BCD. A start of 0 is
  // raised to 1, 900 is lowered to the length 6, and an end before the start gives an empty text.
  // Quoted text is expanded before cutting: DOSVERSION becomes 6.22, whose first character is 6.
  // Without quotes the upper-casing hits the name, not its value, so World keeps its small
  // letters.
  const Case cases[] = {
      {"\"ABCDEF\" from 2 to 4", "BCD"},
      {"\"ABCDEF\" from 4 to 2", ""},
      {"\"ABCDEF\" from beginning to end", "ABCDEF"},
      {"\"ABCDEF\" FROM Beginning TO 3", "ABC"},
      {"\"ABCDEF\" from 0 to 1", "A"},
      {"\"ABCDEF\" from 5 to 900", "EF"},
      {"\"ABCDEF\" from 7 to 9", "F"},  // both positions are lowered to the length
      {"\"ABCDEF\" from [Number1] to end", "DEF"},
      {"\"[String1]\" from 1 to 5", "Hello"},
      {"[String1] from 7 to end", "World"},  // unquoted: upper-cased, then expanded
      {"abcdef from 2 to 3", "BC"},
      {"\"\" from 1 to 3", ""},
      {"\"DOSVERSION\" from 1 to 1", "6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubStringOf(f.context, c.arguments), std::optional<std::string>(c.expected)) << c.arguments;
  }
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_F(TextFunctions, MalformedSubStringOfIs116) {
  // A quote without its partner, a missing from or to, a word in place of a number, a negative
  // number and a missing position all fail, although 0 is accepted above.
  for (const char* arguments : {"\"ABC from 1 to 2", "\"ABC\" 1 to 2", "ABC 1 to 2", "\"ABC\" from 1 2",
                                "\"ABC\" from x to 2", "\"ABC\" from 1 to -2", "\"ABC\" from 1 to", "\"ABC\" from"}) {
    f.reporter.reports.clear();
    EXPECT_EQ(SubStringOf(f.context, arguments), std::nullopt) << arguments;
    EXPECT_EQ(f.reporter.reports, (std::vector<Report>{{ReportKind::kError, 116, "", 21}})) << arguments;
  }
}

TEST_F(TextFunctions, PositionOf) {
  struct Case {
    const char* arguments;
    std::int32_t expected;
  };
  // The search ignores case and gives the first hit, counted from 1: B in abcb is 2. Quoted text
  // is taken literally here, unlike in SubStringOf, so [String1] is found as a name at position 2.
  const Case cases[] = {
      {"\"c\" in \"abc\"", 3},
      {"\"x\" in \"abc\"", 0},
      {"\"B\" in \"abcb\"", 2},
      {"World in [String1]", 7},
      {"\"[String1]\" in \"a[string1]\"", 2},
      {"\"o w\" IN [String1]", 5},
      {"[String2] in abc", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionOf(f.context, c.arguments), std::optional<std::int32_t>(c.expected)) << c.arguments;
  }
  EXPECT_TRUE(f.reporter.reports.empty());
  // A search text written as two quotes is an error, while the empty [String2] above gives 0.
  for (const char* arguments : {"", "\"\" in abc", "\"c in abc", "\"c\" abc", "\"c\" in", "\"c\" in \"abc"}) {
    f.reporter.reports.clear();
    EXPECT_EQ(PositionOf(f.context, arguments), std::nullopt) << arguments;
    EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{116})) << arguments;
  }
}

TEST_F(TextFunctions, LengthOf) {
  EXPECT_EQ(LengthOf(f.context, "\"abcde\""), 5);
  EXPECT_EQ(LengthOf(f.context, " \"[String1]\""), 9);  // quoted: taken literally
  EXPECT_EQ(LengthOf(f.context, "\"a \"b\" c\""), 7);   // up to the last quote
  EXPECT_EQ(LengthOf(f.context, "[String1]"), 11);
  EXPECT_EQ(LengthOf(f.context, "\""), 0);
  EXPECT_EQ(LengthOf(f.context, "BlankString"), 0);
}

TEST_F(TextFunctions, TextValues) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // Blanks before the function word are skipped. UpperCaseOf takes the whole rest, so ok is raised
  // along with the value of [String1]. SubStringOfX is not the function, since the word must end
  // there.
  const Case cases[] = {
      {"  SubStringOf \"ABCDEF\" from 2 to 3", "BC"},
      {"UpperCaseOf [String1] ok", "HELLO WORLD OK"},
      {"\"[String1]\"", "Hello World"},
      {"DOSVERSION", "6.22"},
      {"SubStringOfX", "SubStringOfX"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EvaluateTextValue(f.context, c.value), std::optional<std::string>(c.expected)) << c.value;
  }
  f.store.Lookup("[String2]")->text = std::string(300, 'z');
  // A value over the limit is shortened and still counts as a success.
  EXPECT_EQ(EvaluateTextValue(f.context, "[String2]")->size(), kValueTextLimit);
}

TEST_F(TextFunctions, TextFileQueriesGiveTheirResult) {
  // Returning true means the value has been replaced with the result; false leaves it to the
  // normal evaluation, as for [String1] below.
  f.context.runTextFileQuery = [](std::string& value) {
    if (value.find("LineWith") == std::string::npos) return false;
    value = "FILES=30";
    return true;
  };
  EXPECT_EQ(EvaluateTextValue(f.context, "LineWith (FILES)"), "FILES=30");
  EXPECT_EQ(EvaluateTextValue(f.context, "[String1]"), "Hello World");
  EXPECT_EQ(EvaluateNumberValue(f.context, "LineWith (FILES)"), "FILES=30");
  EXPECT_EQ(EvaluateNumberValue(f.context, "[Number1]"), "4");
}

TEST_F(TextFunctions, NumberValues) {
  EXPECT_EQ(EvaluateNumberValue(f.context, "PositionOf \"c\" in \"abc\""), "3");
  EXPECT_EQ(EvaluateNumberValue(f.context, "LengthOf \"abcde\""), "5");
  // The result is still text: outer blanks go and the inner run shrinks to one, with no complaint
  // that this is not a single number.
  EXPECT_EQ(EvaluateNumberValue(f.context, "  [Number1]   5 "), "4 5");
  EXPECT_EQ(EvaluateNumberValue(f.context, "PositionOf \"c\" abc"), std::nullopt);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{116}));
}

TEST_F(TextFunctions, AddressOfNamesAStringsBuffer) {
  const std::optional<std::string> address = EvaluateTextValue(f.context, "AddressOf [String1]");
  ASSERT_TRUE(address);
  // The address is not known beforehand, so it is compared with what the store gives for the same
  // variable and must differ for another.
  EXPECT_EQ(*address, VariableStore::AddressText(*f.store.Lookup("[String1]")));
  EXPECT_NE(*address, VariableStore::AddressText(*f.store.Lookup("[String2]")));
  EXPECT_EQ(address->size(), 9u);

  EXPECT_EQ(EvaluateTextValue(f.context, "AddressOf [Number1] rest"), std::nullopt);
  EXPECT_EQ(f.reporter.reports, (std::vector<Report>{{ReportKind::kType, 99, "[Number1]", 21}}));
}

TEST(FileLines, ExactFormat) {
  ListedFile file{"README.TXT", 1234, {}};
  // DOS packs the date as years since 1980 from bit 9, the month from bit 5 and the day below, so
  // 1994 is stored as 14.
  file.stamp.date = static_cast<std::uint16_t>(((1994 - 1980) << 9) | (3 << 5) | 5);
  // Seconds are stored halved to fit five bits: 36 is kept as 18 and printed as 36 again.
  file.stamp.time = static_cast<std::uint16_t>((14 << 11) | (7 << 5) | (36 / 2));
  // name to 13, four blanks, size to 7, four blanks, month to 2, the date, four blanks, hour to 2.
  EXPECT_EQ(FormatFileLine(file),
            "README.TXT   "
            "    "
            "1234   "
            "    "
            " 3-05-1994"
            "    "
            "14:07:36");
  ListedFile small{"A", 0, {}};
  small.stamp.date = static_cast<std::uint16_t>(((2003 - 1980) << 9) | (12 << 5) | 31);
  small.stamp.time = static_cast<std::uint16_t>((9 << 11) | (5 << 5) | 1);
  EXPECT_EQ(FormatFileLine(small),
            "A            "
            "    "
            "0      "
            "    "
            "12-31-2003"
            "    "
            " 9:05:02");
  // Nine digits exceed the seven of the size column; the number is printed whole and pushes the
  // later columns right. A default stamp prints as the first day of 1980.
  ListedFile big{"BIGFILE.DAT", 123456789, {}};
  EXPECT_EQ(FormatFileLine(big),
            "BIGFILE.DAT  "
            "    "
            "123456789"
            "    "
            " 1-01-1980"
            "    "
            " 0:00:00");
}

// A machine with a C: drive on a temporary folder.
class FileFunctions : public TextFunctions {
 protected:
  void SetUp() override {
    // Has to run first: it starts level 0, to which the [Files] array is added below.
    TextFunctions::SetUp();
    HostDrive c;
    c.letter = 'C';
    c.media = {folder.Path()};
    ASSERT_EQ(files.SetDrive(c), DosError::kNone);
    f.context.files = &files;
    f.store.AddTextArray(0, "[Files]");
  }

  // Declared before files, so the folder exists before the file system and is destroyed after it.
  TempFolder folder;
  DosFileSystem files{DosFileSystemOptions{20, false, {}}};
};

TEST_F(FileFunctions, GetFileNamesFillsTheArray) {
  folder.WriteFile("DATA/README.TXT", 1234, 1994, 3, 5, 14, 7, 36);
  folder.WriteFile("DATA/SETUP.EXE", 70000, 2001, 11, 20, 8, 30, 10);
  // The pattern *.* must not bring this folder into the array, which is expected to hold the two
  // files.
  folder.MakeFolder("DATA/SUB");
  f.store.Lookup("[Dir1]")->text = "C:\\DATA";
  ASSERT_EQ(AssignStatement(f.context, "[Files] := GetFileNames  [Dir1]\\\\*.*"), AssignStatus::kDone);
  const TextArray& array = f.store.ArrayAt(f.store.FindTextArray("[Files]"));
  ASSERT_EQ(array.Length(), 2u);
  std::vector<std::string> lines{*array.elements[0], *array.elements[1]};
  // The order in which the host lists a directory is not guaranteed, so the lines are sorted
  // before comparison.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines[0],
            "README.TXT   "
            "    "
            "1234   "
            "    "
            " 3-05-1994"
            "    "
            "14:07:36");
  EXPECT_EQ(lines[1],
            "SETUP.EXE    "
            "    "
            "70000  "
            "    "
            "11-20-2001"
            "    "
            " 8:30:10");

  ASSERT_EQ(AssignStatement(f.context, "[Files] := GetFileNames C:\\DATA\\*.BAT"), AssignStatus::kDone);
  // No match is a success that empties the array. array refers to the slot itself, so it shows the
  // new contents.
  EXPECT_EQ(array.Length(), 0u);
  EXPECT_TRUE(array.elements.empty());
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_F(FileFunctions, FileListFromLibrary) {
  const int slot = f.store.FindTextArray("[Files]");
  // A leftover element shows that the array is cleared even when no library is connected.
  f.store.ArrayAt(slot).elements = {std::string("stale")};
  EXPECT_TRUE(AssignTextArray(f.context, slot, "FileListFromLibrary"));
  EXPECT_TRUE(f.store.ArrayAt(slot).elements.empty());  // no library

  ListedFile member{"GAME.EXE", 5000, {}};
  member.stamp.date = static_cast<std::uint16_t>((15 << 9) | (6 << 5) | 1);
  f.context.libraryMembers = [&]() { return std::optional<std::vector<ListedFile>>({member, member}); };
  EXPECT_TRUE(AssignTextArray(f.context, slot, "  FileListFromLibrary"));
  ASSERT_EQ(f.store.ArrayAt(slot).Length(), 2u);
  EXPECT_EQ(*f.store.ArrayAt(slot).elements[0],
            "GAME.EXE     "
            "    "
            "5000   "
            "    "
            " 6-01-1995"
            "    "
            " 0:00:00");

  EXPECT_FALSE(AssignTextArray(f.context, slot, "ListFiles"));
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{239}));
}

TEST_F(FileFunctions, FullPathOptionsAreTakenOut) {
  const FullPathOptions options =
      ParseFullPathOptions("PROG.EXE QUIETLY ORIGIN= D:\\APPS SEARCH ALLFIXED DISALLOWNETWORK PATHONLY");
  EXPECT_EQ(options.fileName, "PROG.EXE");
  EXPECT_EQ(options.origin, "D:\\APPS");
  EXPECT_TRUE(options.quietly);
  EXPECT_TRUE(options.searchAllFixed);
  EXPECT_TRUE(options.disallowNetwork);
  EXPECT_TRUE(options.pathOnly);
  // With a blank before the equals sign the origin stays empty and =X is dropped; blanks inside
  // the remaining name are removed, so PR OG.EXE becomes PROG.EXE.
  const FullPathOptions other = ParseFullPathOptions("ORIGIN =X PR OG.EXE");
  EXPECT_EQ(other.origin, "");
  EXPECT_EQ(other.fileName, "PROG.EXE");
}

TEST_F(FileFunctions, FullPathSearchOrder) {
  folder.WriteFile("WORK/PROG.EXE", 10);
  folder.WriteFile("SETUP/PROG.EXE", 10);
  folder.WriteFile("SETUP/ONLYHERE.EXE", 10);
  folder.WriteFile("BIN/TOOL.EXE", 10);
  folder.WriteFile("TREE/A/B/DEEP.EXE", 10);
  ASSERT_EQ(files.ChangeDirectory("C:\\WORK"), DosError::kNone);
  f.context.pathSearch.installerDirectory = [] { return std::string("C:\\SETUP\\"); };
  f.context.pathSearch.pathVariable = [] { return std::string("c:\\nothere;c:\\bin"); };
  std::vector<std::string> shown;
  f.context.pathSearch.showSearchDirectory = [&](std::string_view d) { shown.emplace_back(d); };
  int closed = 0;
  f.context.pathSearch.endSearchDisplay = [&] { ++closed; };

  struct Case {
    const char* value;
    const char* expected;
  };
  // PROG.EXE lies in WORK and SETUP and is found in WORK, so the current directory comes before
  // the installer directory. PATHONLY leaves just the path variable: PROG.EXE is then not found,
  // and even ORIGIN=C:\TREE is not searched. Subdirectories are walked with ORIGIN or SEARCH
  // ALLFIXED. A file that is not found gives an empty text, not an error.
  const Case cases[] = {
      {"FullPathTo prog.exe", "C:\\WORK\\PROG.EXE"},
      {"FullPathTo ONLYHERE.EXE", "C:\\SETUP\\ONLYHERE.EXE"},
      {"FullPathTo TOOL.EXE", "C:\\BIN\\TOOL.EXE"},
      {"FullPathTo PROG.EXE PATHONLY", ""},
      {"FullPathTo TOOL.EXE PathOnly", "C:\\BIN\\TOOL.EXE"},
      {"FullPathTo DEEP.EXE", ""},
      {"FullPathTo DEEP.EXE SEARCH ALLFIXED QUIETLY", "C:\\TREE\\A\\B\\DEEP.EXE"},
      {"FullPathTo DEEP.EXE ORIGIN=C:\\TREE\\A QUIETLY", "C:\\TREE\\A\\B\\DEEP.EXE"},
      {"FullPathTo DEEP.EXE ORIGIN=C:\\BIN QUIETLY", ""},
      {"FullPathTo DEEP.EXE ORIGIN=C:\\TREE PATHONLY", ""},
      {"FullPathTo MISSING.EXE", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EvaluateTextValue(f.context, c.value), std::optional<std::string>(c.expected)) << c.value;
  }
  // The tree searches so far were quiet, so neither display hook may have been called.
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(EvaluateTextValue(f.context, "FullPathTo DEEP.EXE ORIGIN=C:\\TREE"), "C:\\TREE\\A\\B\\DEEP.EXE");
  // Without QUIETLY the directories are shown on the way down to the one with the file, and the
  // display is closed once.
  EXPECT_EQ(shown, (std::vector<std::string>{"C:\\TREE", "C:\\TREE\\A", "C:\\TREE\\A\\B"}));
  EXPECT_EQ(closed, 1);
  // The search must leave the current drive and directory as they were.
  EXPECT_EQ(files.CurrentDrive(), 'C');
  EXPECT_EQ(*files.GetCurrentDirectory('C'), "WORK");
  EXPECT_TRUE(f.reporter.reports.empty());
}

TEST_F(FileFunctions, DriveSearchSkipsDrivesTheMapRefuses) {
  folder.WriteFile("TREE/DEEP.EXE", 10);
  std::vector<char> asked;
  f.context.pathSearch.searchableDrive = [&](char letter, bool excludeNetwork) {
    asked.push_back(letter);
    EXPECT_TRUE(excludeNetwork);
    // DEEP.EXE is on C:, but a refused drive is not searched, so the result is empty.
    return false;
  };
  EXPECT_EQ(EvaluateTextValue(f.context, "FullPathTo DEEP.EXE SEARCH ALLFIXED DISALLOWNETWORK QUIETLY"), "");
  EXPECT_EQ(asked.size(), 26u);
}

TEST_F(FileFunctions, ADriveThatCannotBeSelectedIs216) {
  // Q passes the hook but no such drive was set up, so selecting it fails; this is an error,
  // unlike a missing file.
  f.context.pathSearch.searchableDrive = [](char letter, bool) { return letter == 'Q'; };
  EXPECT_EQ(EvaluateTextValue(f.context, "FullPathTo X.EXE SEARCH ALLFIXED"), std::nullopt);
  EXPECT_EQ(f.reporter.Codes(), (std::vector<int>{216}));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(LibraryFileList, MembersInDirectoryOrderWithTheUnpackedSize) {
  MemberRecord first;
  first.name = "README.TXT";
  // Differs from the unpacked size so that the row shows which of the two is listed.
  first.packedSize = 100;
  first.unpackedSize = 2500;
  first.date = static_cast<std::uint16_t>(((1996 - 1980) << 9) | (7 << 5) | 14);
  first.time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
  MemberRecord second;
  second.name = "A.EXE";
  const std::vector<MemberRecord> members{first, second};

  ValuesFixture f;
  f.store.AddTextArray(0, "[Files]");
  f.context.libraryMembers = [&] { return std::optional<std::vector<ListedFile>>(LibraryFileList(members)); };
  ASSERT_EQ(AssignStatement(f.context, "[Files] := FileListFromLibrary"), AssignStatus::kDone);
  const TextArray& rows = f.store.ArrayAt(0);
  ASSERT_EQ(rows.Length(), 2u);
  EXPECT_EQ(*rows.elements[0],
            "README.TXT   "
            "    "
            "2500   "
            "    "
            " 7-14-1996"
            "    "
            "23:59:58");
  // The name column is 13 wide: five characters and eight blanks.
  EXPECT_EQ(rows.elements[1]->substr(0, 13), "A.EXE        ");
}

}  // namespace
}  // namespace qm
