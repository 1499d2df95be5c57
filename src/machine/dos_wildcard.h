// DOS 8.3 names in their eleven-character directory form, and wildcard
// matching the way DOS does it: the pattern is expanded into eleven positions
// ('*' fills the rest of its part with '?'), then every position must be equal
// or '?' in the pattern ('?' also matches the blank padding).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

using FcbName = std::array<char, 11>;  // name blank-padded to 8, extension to 3

// A character allowed in a DOS file name (ASCII letters, digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~). Lower-case letters count as allowed: they
// are upper-cased. Bytes 80h and above are not accepted.
bool IsDosNameChar(char c);

// Upper-cases the ASCII letters of a name.
std::string DosUpper(std::string_view text);

// A valid 8.3 name (1-8 name characters, optional '.' and 0-3 extension
// characters) in its eleven-character form, upper-cased; nullopt otherwise.
// With allowWildcards, '?' and '*' are accepted and '*' is expanded.
// "." and ".." are accepted as themselves.
std::optional<FcbName> ToFcbName(std::string_view name, bool allowWildcards);

// The eleven-character form back as "NAME.EXT" (no dot when the extension is blank).
std::string FromFcbName(const FcbName& fcb);

// Whether a name (its eleven-character form) matches a pattern (its expanded form).
bool FcbMatches(const FcbName& pattern, const FcbName& name);

// Convenience: pattern and name as text; false when either is not a valid name.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// Whether a pattern contains '?' or '*'.
bool HasWildcards(std::string_view text);

}  // namespace qm
