/*
 * Checks path text by its form alone, without asking DOS whether the directory exists.
 * IsValidFullPath cuts the text at backslashes and gives each piece to IsValidComponent;
 * PassesDirectoryCheck adds a drive prefix where a first attempt fails.
 */
#include "values/full_path.h"

#include <string>

#include "values/value_text.h"

namespace qm {
namespace {

constexpr std::string_view kForbiddenInComponent = "*+=[]\":;?/,<>| ";

bool IsValidComponent(std::string_view component) {
  if (component.empty() || component.size() > 12) return false;
  if (component.find_first_of(kForbiddenInComponent) != std::string_view::npos) return false;
  if (component.front() == '.') return false;
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return component.size() <= 8;
  if (component.find('.', dot + 1) != std::string_view::npos) return false;
  // "CONFIG.SYS" has its dot at 6 and 10 - 6 - 1 = 3 characters after it, so it passes.
  return dot <= 8 && component.size() - dot - 1 <= 3;
}

}  // namespace

bool IsValidFullPath(std::string_view text) {
  if (text.size() < 3 || !IsAsciiLetter(text[0]) || text[1] != ':' || text[2] != '\\') return false;
  if (text.size() == 3) return true;
  std::string_view rest = text.substr(3);
  // A second trailing backslash would leave an empty component, which is refused.
  if (rest.back() == '\\') rest.remove_suffix(1);  // one trailing backslash
  while (true) {
    const std::size_t slash = rest.find('\\');
    if (!IsValidComponent(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

bool PassesDirectoryCheck(std::string_view text) {
  if (text.empty() || IsValidFullPath(text)) return true;
  // Prevents a doubled backslash after the prefix: "\DOS" is tested as "A:\DOS".
  if (text.front() == '\\') text.remove_prefix(1);
  return IsValidFullPath(std::string("A:\\") + std::string(text));
}

}  // namespace qm
