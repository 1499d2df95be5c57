// Symbolic links that lead out of a host folder. The installer's own file
// services never follow such a link, but a program that is handed the
// folder as a drive (DOSBox) would; before that, the folder is checked.
#pragma once

#include <filesystem>
#include <optional>

namespace qm {

// The first symbolic link below root (links are not followed while walking)
// whose target, or whose dangling target's place, lies outside root;
// nothing when there is none. A folder that cannot be read is passed over:
// nobody can reach through it either.
std::optional<std::filesystem::path> LinkLeadingOutside(const std::filesystem::path& root);

}  // namespace qm
