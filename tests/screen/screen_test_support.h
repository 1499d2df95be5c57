// Helpers shared by the screen tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/video_memory.h"

namespace qm::test {

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-screen-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs this writable string; on
    // failure path_ stays empty.
    char* made = mkdtemp(pattern.data());
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, not an error.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Nothing is clipped or wrapped, so the text must fit in the row. The generation goes up once per
// call, after all cells are written.
inline void WriteText(VideoMemory& video, int row, int column, const std::string& cp437, std::uint8_t attribute = 0x1F) {
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    Cell& cell = video.At(row, column + static_cast<int>(i));
    cell.character = static_cast<std::uint8_t>(cp437[i]);
    cell.attribute = attribute;
  }
  ++video.generation;
}

}  // namespace qm::test
