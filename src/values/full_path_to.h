// FullPathTo: where a program file lies. The current directory, the
// installer's own directory and the PATH are searched, and on request whole
// drives, depth-first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "values/value_services.h"

namespace qm {

// Deepest directory level and longest path the drive search enters.
inline constexpr int kDriveSearchDepthLimit = 32;
inline constexpr std::size_t kDriveSearchPathLimit = 127;

struct FullPathOptions {
  bool pathOnly = false;         // PATHONLY
  bool quietly = false;          // QUIETLY
  bool searchAllFixed = false;   // SEARCH ALLFIXED
  bool disallowNetwork = false;  // DISALLOWNETWORK
  std::string origin;            // ORIGIN= path with a drive letter, "" when none
  std::string fileName;          // what is left, blanks removed
};

// Takes the option words out of an expanded, normalised, upper-cased argument.
FullPathOptions ParseFullPathOptions(std::string_view argument);

// The file's path, or the empty text when it was not found; nullopt after a
// reported error. argument is the text after "FullPathTo".
std::optional<std::string> FullPathTo(ValueContext& context, std::string_view argument);

}  // namespace qm
