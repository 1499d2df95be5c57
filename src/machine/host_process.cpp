/*
 * Reads the process's surroundings through /proc, the environment and plain file streams, and
 * reports failure by an empty result instead of an exception.
 */
#include "machine/host_process.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qm {

std::optional<std::filesystem::path> OwnExecutablePath() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return self;
}

const char* HostSetting(const std::string& name) { return std::getenv(name.c_str()); }

std::optional<std::vector<std::uint8_t>> ReadHostFileTail(const std::filesystem::path& file, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff length = in.tellg();
  // A failed seek or tell gives -1, so it ends here together with the empty file.
  if (length <= 0) return std::nullopt;
  // With size 100, a file of 250 bytes is read from offset 150, and one of 30 bytes from 0.
  const std::streamoff start = length > static_cast<std::streamoff>(size) ? length - static_cast<std::streamoff>(size) : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(length - start));
  in.seekg(start);
  in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  // Cuts the buffer to the bytes that really came, should the read end early.
  tail.resize(static_cast<std::size_t>(in.gcount()));
  return tail;
}

std::vector<std::uint8_t> InstalledDataFile(const std::string& name) {
  std::optional<std::filesystem::path> executable = OwnExecutablePath();
  if (!executable) return {};
  // The first parent_path drops the program's name, the second its folder: /opt/q/bin/tool leads
  // to /opt/q/share/quillmar/NAME.
  const std::filesystem::path file = executable->parent_path().parent_path() / "share" / "quillmar" / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {};
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qm
