// The subcommands of the Modify blocks on line lists: each case is a file's
// bytes, the block's lines and the bytes the block leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysfiles/line_edits.h"
#include "sysfiles/line_list.h"

namespace qm {
namespace {

// A row that leaves out error and configSys expects success on a file that is not treated as
// CONFIG.SYS.
struct EditCase {
  const char* name;
  std::string before;            // the file; "<missing>" for none
  std::vector<std::string> lines;
  std::string after;
  int error = 0;                 // of the last line
  bool configSys = false;
};

// Runs the lines one after another on the same list and context, so an InSection line still holds
// for the lines behind it. The first failing line ends the loop, but the bytes are returned all
// the same, which lets the error rows check that the failing line left the file alone.
std::string Edited(const EditCase& c, int& error, bool& changed) {
  // A missing file has no line break to copy, so the first line added to it is expected to end in
  // CR LF.
  LineList list = c.before == "<missing>" ? LineList::Empty() : LineList::FromBytes(c.before);
  EditContext context;
  // A fixed PATH takes the place of the real environment, so the row without a PATH line can
  // expect C:\DOS;C:\WINDOWS in front of the added component.
  context.pathVariable = [] { return std::string("C:\\DOS;C:\\WINDOWS"); };
  context.configSys = c.configSys;
  error = 0;
  for (const std::string& line : c.lines) {
    const EditResult result = RunSubcommand(list, context, line);
    if (result.error != 0) {
      error = result.error;
      break;
    }
  }
  changed = list.changed;
  return list.ToBytes();
}

// The line is 119 characters long and 126 once ;C:\APP is added, which is enough to bring the
// warning line. It must stay above kCases: both are set up at run time in the order they are
// written, and the table builds strings from it.
const std::string kLongPath = "PATH=C:\\" + std::string(100, 'D') + ";C:\\WINDOWS";

// With several PATH lines the last is edited first, and an earlier one when the last already holds
// the component. Numbers are clamped: FILES asked for 4 becomes 8 and for 1000 becomes 255,
// BUFFERS asked for 150 becomes 99, while a value already high enough stays. A line disabled with
// REM is passed over unless IncludeDisabled is given. A line added at a section's end goes before
// its trailing blank line, so shell=x lands right after a=1. DeleteLine 2 in [a] points at the
// header [b], so the line before it, k=1, goes instead.
const EditCase kCases[] = {
    {"PathAtEnd", "PATH=C:\\DOS\r\n", {"AddPathComponent C:\\APP At End"}, "PATH=C:\\DOS;C:\\APP\r\n"},
    {"PathAtEndAgainChangesNothing", "PATH=C:\\DOS;C:\\APP\r\n", {"AddPathComponent C:\\APP At End"},
     "PATH=C:\\DOS;C:\\APP\r\n"},
    {"PathAtBeginningAfterBlank", "PATH = C:\\DOS\r\n", {"AddPathComponent C:\\APP At Beginning"},
     "PATH = C:\\APP;C:\\DOS\r\n"},
    {"PathWithoutEquals", "path c:\\dos\r\n", {"AddPathComponent C:\\APP At Beginning"}, "path C:\\APP;c:\\dos\r\n"},
    {"PathSetFormAndAtSign", "@SET PATH=C:\\DOS\r\n", {"AddPathComponent C:\\\\APP;; At End"},
     "@SET PATH=C:\\DOS;C:\\APP\r\n"},
    {"PathLastLineChangedFirst", "PATH=C:\\A\r\nREM\r\nPATH=C:\\B\r\n", {"AddPathComponent C:\\APP At End"},
     "PATH=C:\\A\r\nREM\r\nPATH=C:\\B;C:\\APP\r\n"},
    {"PathHeldByLastGoesOnToEarlier", "PATH=C:\\A\r\nPATH=C:\\B;C:\\APP\r\n", {"AddPathComponent C:\\APP At End"},
     "PATH=C:\\A;C:\\APP\r\nPATH=C:\\B;C:\\APP\r\n"},
    {"NoPathLineTakesTheEnvironment", "@ECHO OFF\r\n", {"AddPathComponent C:\\APP At End"},
     "@ECHO OFF\r\nPATH=C:\\DOS;C:\\WINDOWS;C:\\APP\r\n"},
    {"LongPathGetsTheWarning", kLongPath + "\r\nREM\r\n", {"AddPathComponent C:\\APP At End"},
     kLongPath + ";C:\\APP\r\necho *** WARNING! Path length exceeds OS limit! ***\r\nREM\r\n"},
    {"PathWithoutPlacement", "PATH=C:\\DOS\r\n", {"AddPathComponent C:\\APP"}, "PATH=C:\\DOS\r\n",
     edit_error::kMalformed},
    {"DeletePath", "PATH=C:\\DOS;C:\\APP;C:\\BIN\r\n", {"DeletePathComponent c:\\app"}, "PATH=C:\\DOS;C:\\BIN\r\n"},
    {"FilesRaised", "FILES = 20\r\n", {"SetFilesToAtLeast 30"}, "FILES=30\r\n"},
    {"FilesKept", "FILES=40\r\n", {"SetFilesToAtLeast 30"}, "FILES=40\r\n"},
    {"FilesAddedAtLeastEight", "DEVICE=X.SYS\r\nLASTDRIVE=Z\r\n", {"SetFilesToAtLeast 4"},
     "DEVICE=X.SYS\r\nFILES=8\r\nLASTDRIVE=Z\r\n"},
    {"FilesFourDigits", "FILES=30\r\n", {"SetFilesToAtLeast 1000"}, "FILES=255\r\n"},
    {"FilesNotANumber", "FILES=30\r\n", {"SetFilesToAtLeast x"}, "FILES=30\r\n", edit_error::kBadNumber},
    {"BuffersKeepTheSecondValue", "BUFFERS=10,0\r\n", {"SetBuffersToAtLeast 20"}, "BUFFERS=20,0\r\n"},
    {"BuffersThreeDigits", "BUFFERS=10\r\n", {"SetBuffersToAtLeast 150"}, "BUFFERS=99\r\n"},
    {"BuffersSecondNotADigit", "BUFFERS=10\r\n", {"SetBuffersToAtLeast 2x"}, "BUFFERS=10\r\n",
     edit_error::kBadNumber},
    {"LineChanged", "DEVICE=C:\\MOUSE.SYS\r\n", {"AddOrChangeLineWith (DEVICE, MOUSE) \"DEVICE=C:\\M\\MOUSE.SYS\" At End"},
     "DEVICE=C:\\M\\MOUSE.SYS\r\n"},
    {"DisabledLineLeftAlone", "REM DEVICE=C:\\MOUSE.SYS\r\nFILES=8\r\n\r\n",
     {"AddOrChangeLineWith (DEVICE, MOUSE) \"DEVICE=C:\\M\\MOUSE.SYS\" At End"},
     "REM DEVICE=C:\\MOUSE.SYS\r\nFILES=8\r\nDEVICE=C:\\M\\MOUSE.SYS\r\n\r\n"},
    {"DisabledLineIncluded", "REM DEVICE=C:\\MOUSE.SYS\r\nFILES=8\r\n",
     {"AddOrChangeLineWith (DEVICE, MOUSE) \"DEVICE=C:\\M\\MOUSE.SYS\" At End IncludeDisabled"},
     "DEVICE=C:\\M\\MOUSE.SYS\r\nFILES=8\r\n"},
    {"LineAddedAtBeginning", "FILES=8\r\n", {"AddOrChangeLineWith (DEVICE, HIMEM) \"DEVICE=HIMEM.SYS\" At Beginning"},
     "DEVICE=HIMEM.SYS\r\nFILES=8\r\n"},
    {"IncludeDisabledNeedsPlacement", "FILES=8\r\n", {"AddOrChangeLineWith (X) \"X=1\" IncludeDisabled"},
     "FILES=8\r\n", edit_error::kMalformed},
    {"LineWithoutQuotes", "FILES=8\r\n", {"AddOrChangeLineWith (X) X=1 At End"}, "FILES=8\r\n",
     edit_error::kMalformed},
    {"MissingFileGetsItsFirstLine", "<missing>", {"AddOrChangeLineWith (DEVICE) \"DEVICE=A.SYS\" At End"},
     "DEVICE=A.SYS\r\n"},
    {"SectionLineAddedAtItsEnd", "[boot]\r\na=1\r\n\r\n[386Enh]\r\nb=2\r\n",
     {"InSection [boot]", "AddOrChangeLineWith (shell) \"shell=x\" At End"},
     "[boot]\r\na=1\r\nshell=x\r\n\r\n[386Enh]\r\nb=2\r\n"},
    {"SectionChangeStaysInside", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", {"InSection [b]", "AddOrChangeLineWith (k) \"k=9\" At End"},
     "[a]\r\nk=1\r\n[b]\r\nk=9\r\n"},
    {"NewSectionAppended", "[a]\r\nk=1\r\n", {"InSection [new]", "InsertAtLine 1 x=1"}, "[a]\r\nk=1\r\n[new]\r\nx=1\r\n"},
    {"SectionAtTheLastLine", "[a]\r\nk=1\r\n[b]\r\n", {"InSection [b]", "InsertAtLine end x=1"},
     "[a]\r\nk=1\r\n[b]\r\nx=1\r\n"},
    {"SectionWithoutBrackets", "a\r\n", {"InSection b"}, "a\r\n", edit_error::kSectionWithoutBrackets},
    {"ReplaceFromTheSection", "C:\\OLD\\A\r\n[x]\r\nC:\\old\\B\r\nC:\\OLD\\C C:\\OLD\r\n",
     {"InSection [x]", "Replace \"c:\\old\" WITH C:\\NEW"}, "C:\\OLD\\A\r\n[x]\r\nC:\\NEW\\B\r\nC:\\NEW\\C C:\\OLD\r\n"},
    {"ReplaceWithoutWith", "a\r\n", {"Replace a b"}, "a\r\n", edit_error::kMalformed},
    {"InsertAtLine", "one\r\ntwo\r\n", {"InsertAtLine 2 \"middle line\""}, "one\r\nmiddle line\r\ntwo\r\n"},
    {"InsertAtLineZeroIsOne", "one\r\n", {"InsertAtLine 0 zero"}, "zero\r\none\r\n"},
    {"InsertAtLineBeyondEnd", "one\r\n", {"InsertAtLine 9 nine"}, "one\r\nnine\r\n"},
    {"InsertAtLineEmpty", "one\r\n", {"InsertAtLine"}, "one\r\n", edit_error::kMalformed},
    {"DeleteLine", "one\r\ntwo\r\nthree\r\n", {"DeleteLine 2"}, "one\r\nthree\r\n"},
    {"DeleteLineEnd", "one\r\ntwo\r\n", {"DeleteLine end"}, "one\r\n"},
    {"DeleteLineZero", "one\r\n", {"DeleteLine 0"}, "one\r\n", edit_error::kDeleteLineZero},
    {"DeleteLineOnHeaderTakesTheLineBefore", "[a]\r\nk=1\r\n[b]\r\n", {"InSection [a]", "DeleteLine 2"},
     "[a]\r\n[b]\r\n"},
    {"UnknownSubcommand", "one\r\n", {"Frobnicate 1"}, "one\r\n", edit_error::kUnknownSubcommand},
    {"LfFileKeepsLf", "PATH=C:\\DOS\nFILES=8\n", {"AddPathComponent C:\\APP At End", "InsertAtLine end X"},
     "PATH=C:\\DOS;C:\\APP\nFILES=8\nX\n"},
    {"LastLineWithoutBreakGetsOneWhenFollowed", "FILES=8", {"InsertAtLine end BUFFERS=20"}, "FILES=8\r\nBUFFERS=20\r\n"},
    {"ConfigSysSetPathWithBlank", "SET PATH = C:\\DOS\r\n", {"AddPathComponent C:\\APP At End"},
     "SET PATH = C:\\DOS;C:\\APP\r\n", 0, true},
};

class Subcommands : public ::testing::TestWithParam<EditCase> {};

// Bytes and error code are both compared, so an error row also proves which code came back. The
// changed flag is not looked at here but in CountOnlyRealChanges.
TEST_P(Subcommands, LeaveTheFileAsExpected) {
  const EditCase& c = GetParam();
  int error = 0;
  bool changed = false;
  EXPECT_EQ(Edited(c, error, changed), c.after);
  EXPECT_EQ(error, c.error);
}

// gtest uses the row names as parts of the test names, so they have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Subcommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Four lines ask for what the file already has: the component is in PATH, 40 is above 30, the
// mouse line is identical and C:\NONE is not there to delete. The flag starts as true, so the
// false expected below must come from Edited, which reads neither the name nor the after text.
TEST(Subcommands, CountOnlyRealChanges) {
  int error = 0;
  bool changed = true;
  Edited(EditCase{"", "PATH=C:\\DOS;C:\\APP\r\nFILES=40\r\nDEVICE=C:\\MOUSE.SYS\r\n",
               {"AddPathComponent C:\\APP At End", "SetFilesToAtLeast 30",
                "AddOrChangeLineWith (DEVICE, MOUSE) \"DEVICE=C:\\MOUSE.SYS\" At End", "DeletePathComponent C:\\NONE"},
               ""},
      error, changed);
  EXPECT_FALSE(changed);
  // Raising 20 to 30 is a real change and shows that the flag can be set at all.
  Edited(EditCase{"", "FILES=20\r\n", {"SetFilesToAtLeast 30"}, ""}, error, changed);
  EXPECT_TRUE(changed);
}

// A line keeps the break it came with, even when CR LF and LF are mixed, and a last line without a
// break stays without one. An unedited file therefore goes back byte for byte, blanks and tabs
// included.
TEST(LineList, KeepsEachLinesOwnEndAndBytesWithoutEdits) {
  for (const std::string bytes : {"a\r\nb\nc\r\n", "no break", "x\r\n\r\n\r\n", "", "tab\there \r\nend"}) {
    EXPECT_EQ(LineList::FromBytes(bytes).ToBytes(), bytes);
  }
  // The lineEnd value follows the first break in the file, whatever comes later.
  EXPECT_EQ(LineList::FromBytes("a\nb\r\n").lineEnd, "\n");
  EXPECT_EQ(LineList::FromBytes("a\r\nb\n").lineEnd, "\r\n");
}

}  // namespace
}  // namespace qm
