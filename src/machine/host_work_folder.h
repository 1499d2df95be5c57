// A private folder on the host for the files a child program's emulator
// reads and writes (its configuration, the batch file it runs, the exit code
// and console output it leaves): made with a unique name only this user can
// enter, removed with everything in it when the object goes. One a run
// killed with SIGKILL left is removed when the next one is made
// (stale_work_folders.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

class HostWorkFolder {
 public:
  // Under $TMPDIR (or /tmp); nothing when it cannot be made.
  static std::optional<HostWorkFolder> Make();
  ~HostWorkFolder();
  HostWorkFolder(HostWorkFolder&& other) noexcept;
  HostWorkFolder& operator=(HostWorkFolder&&) = delete;
  HostWorkFolder(const HostWorkFolder&) = delete;
  HostWorkFolder& operator=(const HostWorkFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(std::string_view name) const { return path_ / name; }
  // Writes bytes as the whole of a file of the folder.
  bool Write(std::string_view name, std::string_view bytes) const;
  // Copies a host file into the folder under that name.
  bool CopyIn(const std::filesystem::path& from, std::string_view name) const;
  // The bytes of a file of the folder, at most `limit` of them; nothing when it is missing.
  std::optional<std::string> Read(std::string_view name, std::size_t limit) const;

 private:
  explicit HostWorkFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace qm
