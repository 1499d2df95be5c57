// The text that a library load appends to the header dump file when its
// trace switch is on: a rule, the moment and the statement, and every
// member's name with its groups.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "library/member_record.h"

namespace qm {

inline constexpr std::string_view kHeaderDumpFileName = "DORVE.HDR";

struct HeaderDumpMoment {
  int year = 1980;  // full year
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::string HeaderDumpText(const HeaderDumpMoment& moment, int scriptLine, std::string_view statementText,
                           std::span<const MemberRecord> members);

}  // namespace qm
