/*
 * Turns 8.3 names into blank-padded arrays of eleven characters and compares those position by
 * position. ToFcbName splits the text at its dot and has FillPart check, upper-case and expand
 * each half, so FcbMatches needs to know nothing of dots or stars. DosWildcardMatch chains the two
 * for callers that hold plain text.
 */
#include "machine/dos_wildcard.h"

#include <cstring>

#include "base/ascii_text.h"

namespace qm {

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the NUL that ends its string, so '\0' has to be ruled out first or it would
  // pass as a name character.
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string DosUpper(std::string_view text) { return AsciiUpperCopy(text); }

namespace {

// Fills one part (name or extension) of the eleven-character form.
bool FillPart(std::string_view part, char* out, std::size_t width, bool allowWildcards) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < part.size(); ++i) {
    char c = part[i];
    if (allowWildcards && c == '*') {
      while (pos < width) out[pos++] = '?';
      return true;  // DOS ignores whatever follows the star in this part
    }
    // Tested after the star, so "ABCDEFGH*" is accepted although its part is already full, while a
    // ninth plain character is refused.
    if (pos >= width) return false;
    if (allowWildcards && c == '?') {
      out[pos++] = '?';
      continue;
    }
    if (!IsDosNameChar(c)) return false;
    out[pos++] = AsciiUpper(c);
  }
  return true;
}

}  // namespace

std::optional<FcbName> ToFcbName(std::string_view name, bool allowWildcards) {
  FcbName fcb;
  fcb.fill(' ');
  // Both names start with a dot and would fail the empty-base test below.
  if (name == "." || name == "..") {
    std::memcpy(fcb.data(), name.data(), name.size());
    return fcb;
  }
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  if (!FillPart(base, fcb.data(), 8, allowWildcards)) return std::nullopt;
  if (!FillPart(ext, fcb.data() + 8, 3, allowWildcards)) return std::nullopt;
  return fcb;
}

std::string FromFcbName(const FcbName& fcb) {
  std::string base(fcb.data(), 8);
  std::string ext(fcb.data() + 8, 3);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

bool FcbMatches(const FcbName& pattern, const FcbName& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  auto p = ToFcbName(pattern, true);
  auto n = ToFcbName(name, false);
  return p && n && FcbMatches(*p, *n);
}

bool HasWildcards(std::string_view text) {
  return text.find_first_of("?*") != std::string_view::npos;
}

}  // namespace qm
