#include "library/header_dump.h"

#include <cstdio>

namespace qm {

namespace {

constexpr std::string_view kRule = "\n==============================";

}  // namespace

std::string HeaderDumpText(const HeaderDumpMoment& moment, int scriptLine, std::string_view statementText,
                           std::span<const MemberRecord> members) {
  // "%02.0i" is kept exactly as the dump has always been written: with a
  // precision the 0 flag is ignored, so 5 prints as " 5" and 0 as two blanks.
  char date[40];
  char time[40];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
  std::snprintf(date, sizeof date, "%02.0i/%02.0i/%02.0i", moment.month, moment.day, moment.year - 1900);
  std::snprintf(time, sizeof time, "%02.0i:%02.0i:%02.0i", moment.hour, moment.minute, moment.second);
#pragma GCC diagnostic pop
  std::string text(kRule);
  char line[96];
  std::snprintf(line, sizeof line, "\nDate: %s  Time: %s", date, time);
  text += line;
  std::snprintf(line, sizeof line, "\n%4d  ", scriptLine);
  text += line;
  text += statementText;
  text += kRule;
  for (const MemberRecord& member : members) {
    text += "\n";
    text += member.name;
    text += " \nGroups: ";
    for (std::uint16_t group : member.groups) {
      if (group == 0) continue;
      std::snprintf(line, sizeof line, "%3d ", group);
      text += line;
    }
    text += "\n";
  }
  return text;
}

}  // namespace qm
