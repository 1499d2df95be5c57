// Member lookup by name pattern.
#include <gtest/gtest.h>

#include <vector>

#include "library/find_member.h"

namespace qm {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class PatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatch, AsTheRulesSay) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MemberNameMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatternMatch,
    testing::Values(
        // exact names, any case in the pattern
        MatchCase{"README.TXT", "README.TXT", true}, MatchCase{"readme.txt", "README.TXT", true},
        MatchCase{"README.TXT", "README.TX", false}, MatchCase{"README.TX", "README.TXT", false},
        MatchCase{"README", "README.TXT", false}, MatchCase{"README", "README", true},
        // "*.*" every member, "*" only those without extension
        MatchCase{"*.*", "README.TXT", true}, MatchCase{"*.*", "README", true}, MatchCase{"*", "README", true},
        MatchCase{"*", "README.TXT", false}, MatchCase{"*.", "README", true}, MatchCase{"*.", "README.TXT", false},
        // "?" is one character; trailing "?" may go unused
        MatchCase{"A?.TXT", "A.TXT", true}, MatchCase{"A?.TXT", "AB.TXT", true}, MatchCase{"A?.TXT", "ABC.TXT", false},
        MatchCase{"??????.TXT", "AB.TXT", true}, MatchCase{"?", "A", true}, MatchCase{"?", "AB", false},
        MatchCase{"A.T??", "A.T", true}, MatchCase{"A.T??", "A.TXT", true}, MatchCase{"A.?", "A", true},
        // "*" matches the rest, whatever the pattern holds after it
        MatchCase{"A*", "ABCDEFGH", true}, MatchCase{"A*", "B", false}, MatchCase{"A*B.TXT", "AXYZ.TXT", true},
        MatchCase{"*.T*", "X.TXT", true}, MatchCase{"*.T*", "X.EXE", false}, MatchCase{"A?*", "A", true},
        MatchCase{"A?*", "AB", true}, MatchCase{"*.*", "A.B", true},
        // the member part ended: the pattern must be at its end or at "*"
        MatchCase{"AB", "A", false}, MatchCase{"A?B", "A", false}, MatchCase{"A??*", "A", true},
        // parts are cut at 8 and 4 characters (the dot included)
        MatchCase{"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true}, MatchCase{"ABCDEFGH.TXTX", "ABCDEFGH.TXT", true},
        MatchCase{"ABCDEFGHIJ", "ABCDEFGH", true},
        // the split is at the first dot
        MatchCase{"A.B.C", "A.B", false}, MatchCase{"A.B", "A.B.C", false}, MatchCase{"A.B.C", "A.B.C", true},
        // an empty pattern or an empty extension pattern
        MatchCase{"", "A", false}, MatchCase{"", "A.TXT", false}, MatchCase{".TXT", "A.TXT", false},
        MatchCase{"*.TXT", ".TXT", true},
        // member names are not upper-cased
        MatchCase{"A.TXT", "a.txt", false}));

TEST(FindMember, FirstMatchFromAStart) {
  std::vector<MemberRecord> members(4);
  members[0].name = "SETUP.EXE";
  members[1].name = "README.TXT";
  members[2].name = "LICENSE";
  members[3].name = "NOTES.TXT";
  EXPECT_EQ(FindMember(members, "*.TXT"), 1u);
  EXPECT_EQ(FindMember(members, "*.TXT", 2), 3u);
  EXPECT_EQ(FindMember(members, "*"), 2u);
  EXPECT_EQ(FindMember(members, "*.*"), 0u);
  EXPECT_EQ(FindMember(members, "*.DOC"), std::nullopt);
  EXPECT_EQ(FindMember(members, "*.*", 4), std::nullopt);
}

}  // namespace
}  // namespace qm
