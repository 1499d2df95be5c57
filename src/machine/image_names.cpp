/*
 * Checks the names found in disk images before they become host paths. ImageMemberPath splits one
 * name into parts or refuses it with a reason. ImageNameSet then takes the parts of one member
 * after another and refuses those that would collide where case does not count. Problem texts show
 * names through ShownName, so control characters do not reach the terminal.
 */
#include "machine/image_names.h"

#include "base/ascii_text.h"

namespace qm {

std::optional<std::vector<std::string>> ImageMemberPath(std::string_view name, std::string& problem) {
  auto refuse = [&](std::string why) -> std::optional<std::vector<std::string>> {
    problem = "the member name \"" + ShownName(name) + "\" " + why;
    return std::nullopt;
  };
  if (name.empty()) return refuse("is empty");
  if (name.front() == '/' || name.front() == '\\') return refuse("is absolute");
  std::vector<std::string> components;
  std::string current;
  // Runs one step past the end, where a made-up slash closes the last part: "A/B" yields B at i =
  // 3.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    char c = i < name.size() ? name[i] : '/';
    if (c == '/' || c == '\\') {
      if (current.empty()) {
        // "DIR/" ends here with DIR already stored, while "DIR//X" is refused.
        if (i == name.size() || i + 1 == name.size()) break;  // the trailing separator of a directory
        return refuse("has an empty part");
      }
      if (current == "." || current == "..") return refuse("leads out of its folder");
      components.push_back(std::move(current));
      current.clear();
      continue;
    }
    if (c == ':') return refuse("names a drive");
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return refuse("has a control character");
    current += c;
  }
  if (components.empty()) return refuse("is empty");
  return components;
}

bool ImageNameSet::Add(const std::vector<std::string>& components, bool isDirectory, std::string& problem) {
  std::string exact;
  // Enters each leading path too: A/B/C adds A, A/B and A/B/C, all but the last as directories
  // whatever isDirectory says.
  for (std::size_t i = 0; i < components.size(); ++i) {
    exact += (i ? "/" : "") + components[i];
    bool directory = isDirectory || i + 1 < components.size();
    std::string key = AsciiUpperCopy(exact);
    auto [at, inserted] = seen_.emplace(key, Seen{exact, directory});
    if (inserted) continue;
    // Docs/X followed by DOCS/Y fails at the first part: both have the key DOCS but are spelled
    // differently.
    if (at->second.exact != exact) {
      problem = "the names \"" + ShownName(at->second.exact) + "\" and \"" + ShownName(exact) + "\" differ only in case";
      return false;
    }
    // Only a directory may come again, as the shared parent of several members. A file A followed
    // by A/B is refused.
    if (!directory || !at->second.directory) {
      problem = "the name \"" + ShownName(exact) + "\" is there twice";
      return false;
    }
  }
  return true;
}

std::string ShownName(std::string_view name) {
  constexpr std::size_t kLongestShown = 200;
  std::string out;
  // The limit counts bytes of the name, not of the result: a byte 0x1B becomes the four characters
  // \x1B.
  for (char c : name.substr(0, kLongestShown)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    } else {
      out += c;
    }
  }
  if (name.size() > kLongestShown) out += "...";
  return out;
}

std::string JoinMemberPath(const std::vector<std::string>& components) {
  std::string out;
  // Parts are joined with a slash whichever separator the name had, so DIR\X comes out as DIR/X.
  for (const std::string& c : components) out += (out.empty() ? "" : "/") + c;
  return out;
}

}  // namespace qm
