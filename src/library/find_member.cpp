#include "library/find_member.h"

#include <string>

#include "base/ascii_text.h"

namespace qm {

namespace {

struct NameParts {
  std::string name;       // at most 8 characters
  std::string extension;  // from the "." on, at most 4 characters; "." when there is none
};

NameParts Split(std::string_view text, bool upperCase) {
  NameParts parts;
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    parts.name = text.substr(0, 8);
    parts.extension = ".";
  } else {
    parts.name = text.substr(0, std::min<std::size_t>(dot, 8));
    parts.extension = text.substr(dot, 4);
  }
  if (!upperCase) return parts;
  for (std::string* part : {&parts.name, &parts.extension}) {
    for (char& c : *part) c = AsciiUpper(c);
  }
  return parts;
}

bool PartMatches(std::string_view pattern, std::string_view part) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i == part.size()) {
      // The member's part ended first: trailing "?" are skipped, then the
      // pattern must be at its end or at a "*".
      while (i < pattern.size() && pattern[i] == '?') ++i;
      return i == pattern.size() || pattern[i] == '*';
    }
    if (pattern[i] != '?' && pattern[i] != part[i]) return false;
  }
  return i == part.size();
}

}  // namespace

bool MemberNameMatches(std::string_view pattern, std::string_view memberName) {
  // Only the pattern is upper-cased: the builder writes member names in upper case.
  NameParts want = Split(pattern, true);
  NameParts have = Split(memberName, false);
  return PartMatches(want.name, have.name) && PartMatches(want.extension, have.extension);
}

std::optional<std::size_t> FindMember(std::span<const MemberRecord> members, std::string_view pattern, std::size_t from) {
  for (std::size_t i = from; i < members.size(); ++i) {
    if (MemberNameMatches(pattern, members[i].name)) return i;
  }
  return std::nullopt;
}

}  // namespace qm
