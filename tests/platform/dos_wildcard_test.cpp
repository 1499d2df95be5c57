/*
 * Checks DOS wildcard matching and the fixed eleven-character name form, eight for the name and
 * three for the extension, padded with blanks. One table runs patterns against names, another runs
 * single names through ToFcbName to see which are accepted, and two plain tests cover the
 * conversion both ways and the detection of wildcards. The padding explains many of the matching
 * results.
 */
#include "machine/dos_wildcard.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardMatch : public ::testing::TestWithParam<MatchCase> {};

// The message prints both strings, since a failing table entry is otherwise known by its index
// alone.
TEST_P(WildcardMatch, MatchesTheWayDosDoes) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

// With blank padding, "A?.TXT" matches A.TXT because '?' meets a blank, but not ABC.TXT because
// the blank in the pattern's third place meets a C. The name must itself be a valid DOS name, so
// even "*.*" rejects "NOT VALID".
INSTANTIATE_TEST_SUITE_P(
    Table, WildcardMatch,
    ::testing::Values(
        MatchCase{"*.*", "README.TXT", true}, MatchCase{"*.*", "README", true},
        MatchCase{"*.*", ".", true}, MatchCase{"*.*", "..", true},
        // A star without a dot matches only names without an extension.
        MatchCase{"*", "README", true}, MatchCase{"*", "README.TXT", false},
        MatchCase{"*.TXT", "readme.txt", true}, MatchCase{"*.TXT", "README.TX", false},
        MatchCase{"*.TX?", "README.TX", true},  // '?' also matches the blank padding
        MatchCase{"A?.TXT", "A.TXT", true}, MatchCase{"A?.TXT", "AB.TXT", true},
        MatchCase{"A?.TXT", "ABC.TXT", false}, MatchCase{"????????.???", "X", true},
        // Whatever follows a star in its part is ignored.
        MatchCase{"SET*XYZ.EXE", "SETUP.EXE", true}, MatchCase{"S*.E*Z", "SETUP.EXE", true},
        MatchCase{"SETUP.EXE", "setup.exe", true}, MatchCase{"SETUP.EXE", "SETUP.EX", false},
        MatchCase{"SETUP", "SETUP.EXE", false}, MatchCase{"SETUP.", "SETUP", true},
        MatchCase{"*.", "SETUP", true}, MatchCase{"*.", "SETUP.EXE", false},
        MatchCase{"DISK?.*", "DISK1.LIB", true}, MatchCase{"DISK?.*", "DISK12.LIB", false},
        MatchCase{"*.*", "NOT VALID", false}, MatchCase{"*.*", "TOOLONGNAME.TXT", false}));

// The second argument allows wildcards. A star fills the rest of its own part with '?': "a*"
// becomes A and seven '?', while "t?" becomes "T?" and one blank.
TEST(FcbName, ExpandsStarsAndPadsWithBlanks) {
  auto fcb = ToFcbName("a*.t?", true);
  ASSERT_TRUE(fcb.has_value());
  EXPECT_EQ(std::string(fcb->data(), 11), "A???????T? ");
  EXPECT_EQ(FromFcbName(*ToFcbName("readme.txt", false)), "README.TXT");
  EXPECT_EQ(FromFcbName(*ToFcbName("name.", false)), "NAME");
}

struct NameCase {
  const char* name;
  bool valid;
};

class NameValidity : public ::testing::TestWithParam<NameCase> {};

// Wildcards are passed as not allowed, which is why "A*" and "A?" count as invalid here.
TEST_P(NameValidity, AcceptsOnlyDosNames) {
  EXPECT_EQ(ToFcbName(GetParam().name, false).has_value(), GetParam().valid) << GetParam().name;
}

// The literal "\x81" "BC" is split because B and C are hex digits and would otherwise be read as
// part of the escape. The directory entries "." and ".." are accepted as special names, although
// ".TXT" and "..." are not.
INSTANTIATE_TEST_SUITE_P(
    Table, NameValidity,
    ::testing::Values(NameCase{"A", true}, NameCase{"ABCDEFGH.IJK", true},
                      NameCase{"ABCDEFGHI", false}, NameCase{"A.BCDE", false},
                      NameCase{"A.B.C", false}, NameCase{".TXT", false}, NameCase{"", false},
                      NameCase{"A B", false}, NameCase{"A+B", false}, NameCase{"A,B", false},
                      NameCase{"A;B", false}, NameCase{"A=B", false}, NameCase{"A[B]", false},
                      NameCase{"A|B", false}, NameCase{"A\"B", false}, NameCase{"A<B>", false},
                      NameCase{"A*", false}, NameCase{"A?", false}, NameCase{"\x81" "BC", false},
                      NameCase{"$#&!%'()", true}, NameCase{"-@^_`{}~", true},
                      NameCase{".", true}, NameCase{"..", true}, NameCase{"...", false}));

TEST(Wildcards, DetectsPatterns) {
  EXPECT_TRUE(HasWildcards("*.TXT"));
  EXPECT_TRUE(HasWildcards("A?B"));
  EXPECT_FALSE(HasWildcards("C:\\DIR\\FILE.TXT"));
}

}  // namespace
}  // namespace qm
