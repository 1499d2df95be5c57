/*
 * Turns a program name into the canonical path of an existing file. FindProgram builds the
 * candidates, TryName supplies a missing extension, FileExists asks the directory, and Canonical
 * resolves what was found. The name is tried as given first; the PATH directories follow in order,
 * and only for a bare name.
 */
#include "exec/program_search.h"

#include "base/ascii_text.h"
#include "machine/dos_attributes.h"
#include "machine/dos_find.h"

namespace qm {
namespace {

constexpr std::uint8_t kProgramSearchAttributes = kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem | kDosAttrArchive;

bool FileExists(DosFileSystem& files, const std::string& path) {
  FindData found;
  if (files.FindFirst(path, kProgramSearchAttributes, found) != DosError::kNone) return false;
  return (found.entry.attribute & kDosAttrDirectory) == 0;
}

// The name itself with an extension, else with .COM, then .EXE.
std::optional<std::string> TryName(DosFileSystem& files, const std::string& name) {
  if (HasExtension(name)) {
    if (FileExists(files, name)) return name;
    return std::nullopt;
  }
  for (const char* extension : {".COM", ".EXE"}) {
    std::string candidate = name + extension;
    if (FileExists(files, candidate)) return candidate;
  }
  return std::nullopt;
}

// Passes an absent path through, so it can wrap TryName directly. A match whose true name cannot
// be resolved counts as not found, and the search goes on.
std::optional<std::string> Canonical(DosFileSystem& files, const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  DosResult<std::string> canonical = files.TrueName(*path);
  if (!canonical) return std::nullopt;
  return *canonical;
}

}  // namespace

bool HasExtension(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/:");
  const std::string_view last = separator == std::string_view::npos ? name : name.substr(separator + 1);
  const std::size_t dot = last.rfind('.');
  // The dot of ".." is at index 1 and would pass the position test, hence its own check. "RUN."
  // counts as having an extension, so .COM and .EXE are not tried for it.
  return dot != std::string_view::npos && dot > 0 && last != "..";
}

std::optional<std::string> FindProgram(DosFileSystem& files, std::string_view name, std::string_view pathVariable) {
  const std::string program(TrimBlanksAndTabs(name));
  if (program.empty() || program.find_first_of("*?") != std::string::npos) return std::nullopt;
  if (auto found = Canonical(files, TryName(files, program))) return found;
  if (program.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  while (!pathVariable.empty()) {
    const std::size_t semicolon = pathVariable.find(';');
    const std::string_view directory = TrimBlanksAndTabs(pathVariable.substr(0, semicolon));
    // The last entry empties the variable explicitly: npos + 1 wraps to 0, which would keep the
    // whole text and loop forever.
    pathVariable = semicolon == std::string_view::npos ? std::string_view() : pathVariable.substr(semicolon + 1);
    if (directory.empty()) continue;
    std::string candidate(directory);
    if (candidate.back() != '\\' && candidate.back() != '/') candidate += '\\';
    candidate += program;
    if (auto found = Canonical(files, TryName(files, candidate))) return found;
  }
  return std::nullopt;
}

}  // namespace qm
