/*
 * Checks two tests for DOS style paths, a strict one for complete paths and a looser one for
 * directory values. Both suites run tables of the same case type, and a failing row prints its
 * path.
 */
#include "values/full_path.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The text is a C++ literal, so each pair of backslashes in a row stands for one in the path.
struct PathCase {
  const char* text;
  bool valid;
};

class FullPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FullPath, Test) { EXPECT_EQ(IsValidFullPath(GetParam().text), GetParam().valid) << GetParam().text; }

// A valid path needs a letter, a colon and a backslash, then parts of one to eight characters with
// at most one dot and three characters after it. One closing backslash is allowed, two are not.
// 12345678.123 just fits, while 123456789 is one character too long.
INSTANTIATE_TEST_SUITE_P(
    Values, FullPath,
    ::testing::Values(PathCase{"C:\\", true}, PathCase{"c:\\", true}, PathCase{"C:\\APP", true},
                      PathCase{"C:\\APP\\", true}, PathCase{"D:\\GAMES\\README.TXT", true},
                      PathCase{"C:\\12345678\\12345678.123", true}, PathCase{"C:\\A.B\\C", true},
                      PathCase{"C:\\NAME.", true}, PathCase{"C:\\_$~!@#%", true}, PathCase{"", false},
                      PathCase{"C:", false}, PathCase{"C:APP", false}, PathCase{"1:\\APP", false},
                      PathCase{"\\APP", false}, PathCase{"C:/APP", false}, PathCase{"C:\\\\", false},
                      PathCase{"C:\\APP\\\\", false}, PathCase{"C:\\A\\\\B", false}, PathCase{"C:\\123456789", false},
                      PathCase{"C:\\123456789.TX", false}, PathCase{"C:\\NAME.TEXT", false},
                      PathCase{"C:\\A.B.C", false}, PathCase{"C:\\.HIDDEN", false}, PathCase{"C:\\..", false},
                      PathCase{"C:\\MY APP", false}, PathCase{"C:\\A*", false}, PathCase{"C:\\A+B", false},
                      PathCase{"C:\\A=B", false}, PathCase{"C:\\A[B", false}, PathCase{"C:\\A]B", false},
                      PathCase{"C:\\A\"B", false}, PathCase{"C:\\A:B", false}, PathCase{"C:\\A;B", false},
                      PathCase{"C:\\A?B", false}, PathCase{"C:\\A/B", false}, PathCase{"C:\\A,B", false},
                      PathCase{"C:\\A<B", false}, PathCase{"C:\\A>B", false}, PathCase{"C:\\A|B", false}));

class DirectoryCheck : public ::testing::TestWithParam<PathCase> {};

TEST_P(DirectoryCheck, Test) { EXPECT_EQ(PassesDirectoryCheck(GetParam().text), GetParam().valid) << GetParam().text; }

// An empty text, a missing drive and a relative path pass here, though the strict test refuses
// them. The limits on each part still hold: blanks, doubled backslashes, long names and a second
// dot fail.
INSTANTIATE_TEST_SUITE_P(Values, DirectoryCheck,
                         ::testing::Values(PathCase{"", true}, PathCase{"C:\\APP", true}, PathCase{"APP", true},
                                           PathCase{"APP\\BIN", true}, PathCase{"\\APP\\BIN", true},
                                           PathCase{"APP\\", true}, PathCase{"TOO LONG", false},
                                           PathCase{"\\\\APP", false}, PathCase{"C:\\VERYLONGNAME", false},
                                           PathCase{"A.B.C", false}));

}  // namespace
}  // namespace qm
