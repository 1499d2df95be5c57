/*
 * Resolves the root, walks the tree below it and returns the first link whose resolved target is
 * not under that root.
 */
#include "machine/host_links.h"

#include <algorithm>
#include <system_error>

namespace qm {
namespace {

// Compares whole path components, so with root /a/b the path /a/bc is outside, while /a/b itself
// and /a/b/c are within.
bool Within(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

}  // namespace

std::optional<std::filesystem::path> LinkLeadingOutside(const std::filesystem::path& root) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::canonical(root, error);
  if (error) return std::nullopt;
  std::filesystem::recursive_directory_iterator walk(
      base, std::filesystem::directory_options::skip_permission_denied, error);
  for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
    std::error_code status;
    if (!walk->is_symlink(status)) continue;
    // The link's own text, so that a dangling link counts by where it points.
    std::filesystem::path target = std::filesystem::read_symlink(walk->path(), status);
    // A relative link text counts from the folder that holds the link, not from the current
    // directory.
    if (!status && target.is_relative()) target = walk->path().parent_path() / target;
    if (!status) target = std::filesystem::weakly_canonical(target, status);
    // A link that cannot be read or resolved is reported as well.
    if (status || !Within(target, base)) return walk->path();
  }
  return std::nullopt;
}

}  // namespace qm
