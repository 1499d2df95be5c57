#include "install/pending_target.h"

#include <vector>

#include "install/directory_path.h"

namespace qm {

DosResult<UniqueFile> CreatePendingFile(DosFileSystem& files, std::string_view directory) {
  const std::string pattern = PathIn(std::string(directory), "????????." + std::string(kPendingExtension));
  std::vector<std::string> stale;
  FindData found;
  for (DosError error = files.FindFirst(pattern, 0x07, found); error == DosError::kNone; error = files.FindNext(found)) {
    stale.push_back(found.entry.name);
  }
  for (const std::string& name : stale) {
    const std::string path = PathIn(std::string(directory), name);
    files.SetAttributes(path, 0);
    files.Delete(path);
  }
  return files.CreateUnique(directory, 0, kPendingExtension);
}

}  // namespace qm
