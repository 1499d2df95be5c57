// The full-path test of installation directories and directory variables:
// a drive letter, ":\" and 8.3 components.
#pragma once

#include <string_view>

namespace qm {

// "C:\" alone, or a drive letter, ":\" and components of 1 to 12 characters
// (8.3, at most one ".", not beginning with one, none of * + = [ ] " : ; ? / ,
// < > | and blank), with one trailing backslash allowed.
bool IsValidFullPath(std::string_view text);

// The check of values assigned to directory variables: empty passes, a full
// path passes, and any other text is judged by its components as if it stood
// on "A:\".
bool PassesDirectoryCheck(std::string_view text);

}  // namespace qm
