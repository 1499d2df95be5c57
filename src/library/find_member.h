// Member lookup by name pattern: "?" matches one character, "*" the rest,
// name and extension matched separately ("*" alone matches only names
// without an extension, "*.*" every name).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "library/member_record.h"

namespace qm {

bool MemberNameMatches(std::string_view pattern, std::string_view memberName);

// The number (0-based) of the first record from `from` on whose name matches.
std::optional<std::size_t> FindMember(std::span<const MemberRecord> members, std::string_view pattern,
                                      std::size_t from = 0);

}  // namespace qm
