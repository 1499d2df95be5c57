// The header dump text, printf formats included.
#include <gtest/gtest.h>

#include <vector>

#include "library/header_dump.h"

namespace qm {
namespace {

// Compares the header dump with literal text, so that column widths, blank zeros and line breaks
// are all pinned down. Group 0 marks an unused slot and is left out, while a member without groups
// still gets its Groups line.
TEST(HeaderDump, RuleMomentStatementAndGroups) {
  std::vector<MemberRecord> members(2);
  members[0].name = "README.TXT";
  members[0].groups = {1, 0, 250};
  members[1].name = "SETUP.EXE";
  HeaderDumpMoment moment{1994, 3, 15, 9, 5, 0};
  std::string text = HeaderDumpText(moment, 12, "QueFiles", members);
  EXPECT_EQ(text,
            "\n=============================="
            "\nDate:  3/15/94  Time:  9: 5:  "
            "\n  12  QueFiles"
            "\n=============================="
            "\nREADME.TXT \nGroups:   1 250 \n"
            "\nSETUP.EXE \nGroups: \n");
}

TEST(HeaderDump, ZeroPrintsAsBlanksAndLaterYearsAsThreeDigits) {
  HeaderDumpMoment moment{2026, 12, 1, 0, 0, 30};
  std::string text = HeaderDumpText(moment, 1234, "", {});
  // The year prints as years since 1900, so 2026 gives 126; hour and minute 0 leave two blanks.
  EXPECT_NE(text.find("Date: 12/ 1/126  Time:   :  :30"), std::string::npos) << text;
  EXPECT_NE(text.find("\n1234  \n"), std::string::npos) << text;
}

}  // namespace
}  // namespace qm
