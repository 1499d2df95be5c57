/*
 * Converts host text for the machine, all or nothing, and resolves a leading tilde in host paths.
 */
#include "machine/machine_text.h"

#include <cstdlib>

#include "machine/cp437.h"

namespace qm {

std::optional<std::string> Cp437FromUtf8Text(std::string_view utf8) {
  Utf8ToCp437Result converted = Utf8ToCp437(utf8);
  if (!converted.ok()) return std::nullopt;
  return std::move(converted.text);
}

std::filesystem::path ExpandHomeDirectory(std::string_view path) {
  if (path == "~" || path.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    // "~/dos" leaves "dos" to append, a bare "~" leaves nothing.
    if (home && *home) return std::filesystem::path(home) / std::string(path.substr(path.size() > 1 ? 2 : 1));
  }
  return std::filesystem::path(std::string(path));
}

}  // namespace qm
