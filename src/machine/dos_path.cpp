/*
 * Turns DOS path text into a drive letter and a list of normalized components, without touching
 * the disk. Relative paths are first put behind the components of the drive's current directory,
 * so one loop resolves dots, checks names and builds the result for both kinds. Device names are
 * recognized separately, from a single component.
 */
#include "machine/dos_path.h"

#include "machine/dos_wildcard.h"

namespace qm {

std::string DosPath::Text() const {
  std::string out{drive, ':'};
  out += DirectoryText();
  return out;
}

std::string DosPath::DirectoryText() const {
  if (components.empty()) return "\\";
  std::string out;
  for (const std::string& c : components) {
    out += '\\';
    out += c;
  }
  return out;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The loop runs one step past the end to close the last part, so empty text gives one empty part
// and "A\" gives "A" and "". The views point into the caller's text.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

DosResult<DosPath> ParseDosPath(std::string_view path, char currentDrive,
                                const std::function<std::string(char)>& currentDirectoryOf,
                                bool lastMayBeWildcard) {
  DosPath out;
  out.drive = currentDrive;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = DosUpper(path.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') return DosError::kInvalidDrive;
    out.drive = letter;
    path.remove_prefix(2);
  }
  if (path.find('\0') != std::string_view::npos) return DosError::kPathNotFound;

  std::vector<std::string_view> parts;
  std::string base;  // keeps the current directory text alive while parsed
  if (path.empty() || !IsSeparator(path.front())) {
    // With current directory "\TOOLS\BIN", "..\X" becomes TOOLS, BIN, .., X and resolves to
    // "\TOOLS\X".
    base = currentDirectoryOf ? currentDirectoryOf(out.drive) : std::string("\\");
    for (std::string_view p : Split(base)) {
      if (!p.empty()) parts.push_back(p);
    }
    if (path.empty()) {
      // "C:" alone names the current directory of C:.
    } else {
      for (std::string_view p : Split(path)) parts.push_back(p);
    }
  } else {
    std::vector<std::string_view> split = Split(path.substr(1));
    // Without this, a lone "\" would be taken for an empty name with a trailing separator.
    if (split.size() == 1 && split[0].empty()) split.clear();  // the root itself
    parts = std::move(split);
  }
  if (!parts.empty() && parts.back().empty()) {
    out.trailingSeparator = true;
    parts.pop_back();
  }

  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    bool last = i + 1 == parts.size();
    // The one allowed trailing empty part is already gone, so an empty part here means doubled
    // separators.
    if (part.empty()) return DosError::kPathNotFound;
    if (part == ".") continue;
    if (part == "..") {
      if (!out.components.empty()) out.components.pop_back();
      continue;
    }
    bool wildOk = last && lastMayBeWildcard && !out.trailingSeparator;
    auto fcb = ToFcbName(part, wildOk);
    // A bad final name reads as a missing file; a bad name earlier, or one followed by a
    // separator, reads as a missing directory.
    if (!fcb) return last && !out.trailingSeparator ? DosError::kFileNotFound : DosError::kPathNotFound;
    out.components.push_back(FromFcbName(*fcb));
  }
  // The limit applies to the resolved text with its drive, so a longer input that shrinks through
  // ".." can still pass.
  if (out.Text().size() > kDosMaxPath) return DosError::kPathNotFound;
  return out;
}

DosDevice DosDeviceOf(std::string_view component) {
  // Only the text before the first dot counts, so "nul.txt" is still NUL.
  std::string base = DosUpper(component.substr(0, component.find('.')));
  if (base == "NUL") return DosDevice::kNul;
  static constexpr std::string_view kDevices[] = {"CON",  "PRN",  "AUX",  "CLOCK$", "COM1",
                                                  "COM2", "COM3", "COM4", "LPT1",   "LPT2",
                                                  "LPT3"};
  for (std::string_view d : kDevices) {
    if (base == d) return DosDevice::kOther;
  }
  return DosDevice::kNone;
}

}  // namespace qm
