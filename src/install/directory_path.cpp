/*
 * Joins DOS paths and creates missing directories level by level, judging success by what exists
 * afterwards.
 */
#include "install/directory_path.h"

namespace qm {

std::string PathIn(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  while (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  return path + std::string(name);
}

bool IsDirectory(DosFileSystem& files, std::string_view path) {
  // A root has no directory entry whose attributes could be read, so it is accepted by its form;
  // 0x10 below is the directory attribute.
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
  if (path.size() == 2 && path[1] == ':') return true;
  DosResult<std::uint8_t> attributes = files.GetAttributes(path);
  return attributes && (*attributes & 0x10) != 0;
}

std::vector<std::string> MakeDirectoryLevels(DosFileSystem& files, std::string_view path) {
  std::vector<std::string> made;
  // For "C:\A\B" this tries "C:\A" and then "C:\A\B", and stops at the first level that cannot be
  // made.
  for (std::size_t at = 3; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '\\') continue;
    const std::string level(path.substr(0, at));
    if (IsDirectory(files, level)) continue;
    if (files.MakeDirectory(level) != DosError::kNone) break;
    made.push_back(level);
  }
  return made;
}

bool MakeDirectoryPath(DosFileSystem& files, std::string_view path) {
  MakeDirectoryLevels(files, path);
  // The list of levels made is no test, being empty when all existed already.
  return IsDirectory(files, path);
}

}  // namespace qm
