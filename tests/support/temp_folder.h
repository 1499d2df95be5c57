// A fresh folder under the host's temporary directory, removed with all it
// holds when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace qm::test_support {

class TempFolder {
 public:
  // Makes <temp>/<prefix>-XXXXXX; Path() is empty when that failed.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool Made() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

}  // namespace qm::test_support
