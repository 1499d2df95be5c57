/*
 * Checks how a path as typed becomes a full upper-case DOS path, and which DOS error a bad one
 * gives. A table of inputs runs through one parameterised test, with C: as the current drive and a
 * fixed callback supplying the current directories, so no result depends on a host folder.
 * Separate tests build the inputs that are awkward to put in the table, and the last one checks
 * device names.
 */
#include "machine/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// C: gets a directory two levels deep so that relative paths and ".." show their effect: "..\x"
// gives C:\TOOLS\X. Other letters answer the root.
std::string CurrentDir(char letter) { return letter == 'C' ? "\\TOOLS\\BIN" : "\\"; }

struct PathCase {
  const char* input;
  DosError error;         // kNone: parses
  const char* canonical;  // expected Text() when it parses
  // Passed on to the parser: C:\*.* expands to question marks when this is true and gives
  // kFileNotFound when it is false.
  bool wildcardLast = false;
};

class ParsePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ParsePath, GivesTheCanonicalFormOrTheDosError) {
  const PathCase& c = GetParam();
  auto parsed = ParseDosPath(c.input, 'C', CurrentDir, c.wildcardLast);
  if (c.error == DosError::kNone) {
    // Must be an ASSERT, because the next line reads the parsed value.
    ASSERT_TRUE(parsed.Ok()) << c.input << " gave " << DosErrorCode(parsed.Error());
    EXPECT_EQ(parsed->Text(), c.canonical) << c.input;
  } else {
    ASSERT_FALSE(parsed.Ok()) << c.input << " parsed as " << parsed->Text();
    EXPECT_EQ(parsed.Error(), c.error) << c.input;
  }
}

// A fault in the last component gives kFileNotFound, and one in an earlier component gives
// kPathNotFound. A wildcard in a directory is refused even when wildcardLast is true.
INSTANTIATE_TEST_SUITE_P(
    Table, ParsePath,
    ::testing::Values(
        PathCase{"C:\\", DosError::kNone, "C:\\"},
        PathCase{"c:\\Dos\\Readme.Txt", DosError::kNone, "C:\\DOS\\README.TXT"},
        PathCase{"c:/dos/readme.txt", DosError::kNone, "C:\\DOS\\README.TXT"},
        PathCase{"readme.txt", DosError::kNone, "C:\\TOOLS\\BIN\\README.TXT"},
        PathCase{"C:readme.txt", DosError::kNone, "C:\\TOOLS\\BIN\\README.TXT"},
        PathCase{"D:readme.txt", DosError::kNone, "D:\\README.TXT"},
        PathCase{"\\readme.txt", DosError::kNone, "C:\\README.TXT"},
        PathCase{"C:", DosError::kNone, "C:\\TOOLS\\BIN"},
        PathCase{"..\\x", DosError::kNone, "C:\\TOOLS\\X"},
        PathCase{".\\.\\x", DosError::kNone, "C:\\TOOLS\\BIN\\X"},
        // ".." never climbs above the root.
        PathCase{"..\\..\\..\\..\\etc\\passwd", DosError::kNone, "C:\\ETC\\PASSWD"},
        PathCase{"C:\\..\\..", DosError::kNone, "C:\\"},
        PathCase{"C:\\DIR\\", DosError::kNone, "C:\\DIR"},
        PathCase{"NAME.", DosError::kNone, "C:\\TOOLS\\BIN\\NAME"},
        PathCase{"C:\\*.*", DosError::kNone, "C:\\????????.???", true},
        PathCase{"C:\\A*.T?T", DosError::kNone, "C:\\A???????.T?T", true},
        PathCase{"C:\\*.*", DosError::kFileNotFound, "", false},
        PathCase{"C:\\D*\\X", DosError::kPathNotFound, "", true},
        PathCase{"C:\\DIR\\\\X", DosError::kPathNotFound, ""},
        PathCase{"C:\\LONGDIRNAME\\X", DosError::kPathNotFound, ""},
        PathCase{"C:\\DIR\\LONGFILENAME.TXT", DosError::kFileNotFound, ""},
        PathCase{"C:\\DIR\\FILE.TEXT", DosError::kFileNotFound, ""},
        PathCase{"C:\\A+B\\X", DosError::kPathNotFound, ""},
        PathCase{"C:\\...\\X", DosError::kPathNotFound, ""},
        PathCase{"1:\\X", DosError::kInvalidDrive, ""},
        PathCase{"C:\\BAD NAME", DosError::kFileNotFound, ""}));

// Each component is valid by itself, so length alone causes the refusal. The two lengths bracket
// the limit but do not pin it.
TEST(ParsePath, OverLongPathsAreRefused) {
  std::string path = "C:";
  for (int i = 0; i < 15; ++i) path += "\\ABCDEFGH";  // 137 characters
  EXPECT_EQ(ParseDosPath(path, 'C', CurrentDir, false).Error(), DosError::kPathNotFound);
  std::string fits = "C:";
  for (int i = 0; i < 13; ++i) fits += "\\ABCDEFGH";  // 119 characters
  EXPECT_TRUE(ParseDosPath(fits, 'C', CurrentDir, false).Ok());
}

TEST(ParsePath, EmbeddedNulIsRefused) {
  // The explicit length keeps the zero and the B; without it the string would end at "C:\A", which
  // is a valid path.
  std::string path("C:\\A\0B", 6);
  EXPECT_FALSE(ParseDosPath(path, 'C', CurrentDir, false).Ok());
}

// The whole name before the dot has to match, so CONFIG.SYS is not taken for CON.
TEST(DosDevice, NamesDevicesWithAnyExtension) {
  EXPECT_EQ(DosDeviceOf("NUL"), DosDevice::kNul);
  EXPECT_EQ(DosDeviceOf("nul.txt"), DosDevice::kNul);
  EXPECT_EQ(DosDeviceOf("CON"), DosDevice::kOther);
  EXPECT_EQ(DosDeviceOf("lpt1.x"), DosDevice::kOther);
  EXPECT_EQ(DosDeviceOf("NULL"), DosDevice::kNone);
  EXPECT_EQ(DosDeviceOf("CONFIG.SYS"), DosDevice::kNone);
}

}  // namespace
}  // namespace qm
