// Bad manifests: every error names the manifest and the line, and nothing is
// left in the output folder.
#include <gtest/gtest.h>

#include "library_test_support.h"
#include "tool_test_support.h"

namespace qm {
namespace {

using test::FilesBelow;
using test::RunTool;
using test::ToolRun;
using test::TempFolder;
using test::WriteBytes;
using test::WriteText;

const char* kLibrary = "[library]\nname = \"BAD\"\ntitle = \"Bad Product\"\n";  // lines 1-3
const char* kMember = "[[member]]\nsource = \"A.TXT\"\n";

// The field what also becomes the test's name, so it has to be unique and may hold only letters,
// digits and underscores.
struct ErrorCase {
  const char* what;
  std::string manifest;
  int line;  // 0: the message names the file without a line
  const char* message;
};

class ManifestErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ManifestErrors, NameFileLineAndLeaveNothing) {
  const ErrorCase& c = GetParam();
  TempFolder dir;
  WriteBytes(dir / "A.TXT", test::Text(3000));
  WriteBytes(dir / "B.BIN", test::Pattern(20000, 1));
  WriteText(dir / "manifest.toml", c.manifest);
  ToolRun run = RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  std::string where = (dir / "manifest.toml").string() + (c.line ? ":" + std::to_string(c.line) + ": " : ": ");
  EXPECT_NE(run.output.find(where), std::string::npos) << "expected " << where << " in: " << run.output;
  // Only a part of the message is compared, so its wording around that part may change.
  EXPECT_NE(run.output.find(c.message), std::string::npos) << "expected " << c.message << " in: " << run.output;
  EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{});
}

// Returns a std::string so that the cases can add literals to it with +, which two plain literals
// do not allow.
std::string Lib(const std::string& extra = "") { return std::string(kLibrary) + extra; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestErrors,
    testing::Values(
        ErrorCase{"syntax", Lib("version = \n") + kMember, 4, "expected"},
        ErrorCase{"unknown_library_key", Lib("colour = \"red\"\n") + kMember, 4, "unknown key \"colour\" in [library]"},
        ErrorCase{"unknown_table", Lib() + "[extras]\nx = 1\n" + kMember, 4, "unknown key \"extras\""},
        ErrorCase{"no_library", std::string(kMember), 0, "no [library] table"},
        ErrorCase{"no_members", Lib(), 0, "no [[member]] entries"},
        ErrorCase{"no_title", "[library]\nname = \"BAD\"\n" + std::string(kMember), 1, "needs a title"},
        ErrorCase{"long_name", "[library]\nname = \"TOOLONGNAME\"\ntitle = \"T\"\n" + std::string(kMember), 2,
                  "not a DOS name"},
        ErrorCase{"long_title", "[library]\nname = \"BAD\"\ntitle = \"" + std::string(81, 'x') + "\"\n" + kMember, 3,
                  "at most 80 fit"},
        ErrorCase{"not_cp437", Lib("version = \"\xE2\x82\xAC 1\"\n") + kMember, 4, "code page 437"},
        ErrorCase{"missing_source", Lib() + "[[member]]\nsource = \"NOPE.TXT\"\n", 5, "no such file"},
        ErrorCase{"not_83", Lib() + "[[member]]\nsource = \"A.TXT\"\nname = \"LONGNAME1.TX\"\n", 6, "not an 8.3 name"},
        ErrorCase{"duplicate", Lib() + kMember + "[[member]]\nsource = \"B.BIN\"\nname = \"a.txt\"\n", 6,
                  "already used by the member on line 4"},
        ErrorCase{"group_range", Lib() + kMember + "groups = [70000]\n", 6, "out of range (1 to 65535)"},
        ErrorCase{"four_groups", Lib() + kMember + "groups = [1, 2, 3, 4]\n", 6, "at most 3 groups"},
        ErrorCase{"unknown_destination", Lib() + kMember + "destination = \"docs\"\n", 6, "no [[destination]] has the id"},
        ErrorCase{"bad_dictionary", Lib() + kMember + "dictionary = 8192\n", 6, "use 1024, 2048 or 4096"},
        ErrorCase{"bad_packing", Lib() + kMember + "packing = \"zip\"\n", 6, "use \"auto\", \"implode\" or \"stored\""},
        ErrorCase{"bad_attributes", Lib() + kMember + "attributes = \"RX\"\n", 6, "use the letters R, H, S and A"},
        ErrorCase{"old_date", Lib() + kMember + "date = 1979-12-31\n", 6, "from 1980 to 2107"},
        ErrorCase{"time_without_date", Lib() + kMember + "time = 10:00:00\n", 6, "give a date as well"},
        ErrorCase{"unknown_member_key", Lib() + kMember + "size = 5\n", 6, "unknown key \"size\" in [[member]]"},
        ErrorCase{"disk_id_without_volumes", Lib("disk-id = true\n") + kMember, 1, "disk-id needs [[volume]]"},
        ErrorCase{"bad_label", Lib() + "[[volume]]\nlabel = \"A.B\"\n" + kMember, 5, "cannot have"},
        ErrorCase{"long_label", Lib() + "[[volume]]\nlabel = \"ABCDEFGHIJKL\"\n" + kMember, 5, "at most 11 fit"},
        ErrorCase{"bad_size", Lib() + "[[volume]]\nsize = \"huge\"\n" + kMember, 5, "give a byte count"},
        ErrorCase{"does_not_fit",
                  Lib() + "[[volume]]\nsize = 4096\n[[volume]]\nsize = 4096\n[[member]]\nsource = \"B.BIN\"\n", 6,
                  "more than the volumes hold"},
        ErrorCase{"first_volume_too_small",
                  Lib() + "[[volume]]\nsize = 700\ncluster = 64\n[[volume]]\n" + kMember, 4, "for the directory and header alone"},
        ErrorCase{"disk_too_small_for_disk_id",
                  Lib("disk-id = true\n") + "[[volume]]\nsize = 512\n" + kMember, 5, "nothing is left"},
        ErrorCase{"wildcard_without_match", Lib() + "[[member]]\nsource = \"*.DOC\"\n", 5, "no file matches"},
        ErrorCase{"wildcard_with_name", Lib() + "[[member]]\nsource = \"*.*\"\nname = \"X.TXT\"\n", 6,
                  "names each member after its file"},
        ErrorCase{"pvl_with_two_volumes", Lib("form = \"pvl\"\n") + "[[volume]]\n[[volume]]\n" + kMember, 4,
                  "holds one volume"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.what); });

TEST(ManifestOutput, FailedWriteLeavesNoVolumeBehind) {
  TempFolder dir;
  WriteBytes(dir / "B.BIN", test::Pattern(20000, 1));
  // The 20000 bytes hardly compress and cannot fit into 8192, so the build needs the second
  // volume, which has no size limit here.
  WriteText(dir / "manifest.toml", Lib() + "[[volume]]\nsize = 8192\n[[volume]]\n[[member]]\nsource = \"B.BIN\"\n");
  // A plain file with the folder's name lets the manifest pass and the build fail only when it
  // writes the second disk.
  WriteText(dir / "out/DISK2", "a file where the second disk's folder should go");
  ToolRun run = RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string()});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // The manifest is not at fault, so the message has to name the path that could not be written.
  EXPECT_NE(run.output.find("DISK2"), std::string::npos) << run.output;
  // Output already written for the first disk has to be gone, while the file that was there before
  // the run must survive the cleanup.
  EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{"DISK2"});
}

}  // namespace
}  // namespace qm
