// The product library at run time: found (named on the command line,
// appended to the installer, or the first "*.001" or "*.PVL" of the source
// directory), its header, tables and member directory loaded once, the
// stored destinations kept, the current volume, and the file queue's
// figures. One per run; InstallSeries replaces what it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/install_context.h"
#include "install/member_directory.h"
#include "library/library_reader.h"

namespace qm {

namespace library_message {
inline constexpr int kNoLibrary = 187;      // "No library for queued files."
inline constexpr int kReadingAFile = 171;   // "reading a file %1"
}  // namespace library_message

namespace library_error {
inline constexpr int kBadMediaNumber = 11;
inline constexpr int kNoMembers = 49;
inline constexpr int kSwapFileNotCreated = 104;
inline constexpr int kNoDirectoryTag = 235;
inline constexpr int kBadDirectoryLength = 247;
}  // namespace library_error

// Where the start-up found the library's possible homes.
struct LibrarySource {
  std::string namedLibrary;  // a ".PVL" or ".001" word of the command line, or empty
  std::string programFile;   // the ProgramFile (DOS path)
  bool appended = false;     // the ProgramFile carries library data
};

// The queue's figures and "to" directories (the queue state of each member
// lives in its record).
struct FileQueueState {
  int count = 0;              // members whose state went from 0 to nonzero
  bool allQueued = false;     // QueAllFiles ran; QueFiles and QueFileGroup wait
  std::vector<std::string> toTexts;  // entry n - 1: the text after the n-th "to"
  int nextTo = 1;
};

class ProductLibrary {
 public:
  explicit ProductLibrary(DosFileSystem& files) : files_(files), directory_(files) {}

  // LocateLibrary: fills the path; whether a library was found.
  bool Locate(InstallContext& context, const LibrarySource& source);
  // LoadLibrary: header, directory and tables, once until Reset. The
  // one-moment notice shows except at interpreter start. False after an
  // error the reporter returned from (a nested run).
  bool Load(InstallContext& context, bool atInterpreterStart,
            const std::function<std::optional<std::string>()>& swapDirectory);
  // ResetLibrary: forgets the loaded library, the queue and the swap file,
  // takes path as the named library and loads it; false when it is not found.
  bool Reset(InstallContext& context, const std::string& path,
             const std::function<std::optional<std::string>()>& swapDirectory);
  // The directory and the swap file go; the path stays.
  void Release();

  bool Found() const { return found_; }
  bool Loaded() const { return loaded_; }
  bool Appended() const { return image_.form == LibraryForm::kAppended; }
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  const LibraryImage& Image() const { return image_; }
  const LibraryHeader& Header() const { return image_.header; }

  std::size_t Count() const { return directory_.Count(); }
  const MemberRecord& Member(std::size_t r) { return directory_.Get(r); }
  MemberRecord& EditMember(std::size_t r) { return directory_.Edit(r); }
  std::uint16_t StoredDestination(std::size_t r) const { return r < destinations_.size() ? destinations_[r] : 0; }
  const MemberDirectory& Directory() const { return directory_; }

  // The volume in the drive as far as the installer knows (SetCurrentMediaTo).
  unsigned currentVolume = 1;
  // A volume of an appended library was opened before: it needs no more checks.
  bool volumeOpened = false;
  FileQueueState queue;

 private:
  void WriteHeaderDump(InstallContext& context);

  DosFileSystem& files_;
  std::string path_;
  bool found_ = false;
  bool named_ = false;
  bool loaded_ = false;
  LibrarySource source_;
  LibraryImage image_;
  MemberDirectory directory_;
  std::vector<std::uint16_t> destinations_;
};

}  // namespace qm
