// The install record: a JSON file of what a run changed on the host, for
// `quillmar --uninstall` (machine/uninstall.h) to reverse.
//
// The recorder watches the DOS file services (DosChangeObserver). For every
// name it touches it knows whether something was there before the run and
// where the bytes that were there went: a file the copy engine replaced was
// renamed to its backup name, a boot file's backup was written as a copy, so
// the record can say "replaced, its old bytes are in C:\APP\A.01". A file's
// SHA-256 is taken when its last writing handle closes.
//
// The record is kept ready as one JSON piece per entry, so that it can be
// written at any moment: at the end of the run (WriteFinal), and from the
// handler of SIGTERM, SIGHUP, SIGINT and SIGQUIT, which writes what was done
// up to then (marked "complete": false) and then lets the signal go on to the
// handler that was there before (the terminal guard's) or its default action.
// The pieces only change while those signals are blocked, and the handler
// only reads them and calls write() and rename(). Both writes go to a
// temporary file beside the record, renamed over it.
//
// Record fields: "drives" (letter: host folder), "files" (created or
// replaced: dosPath, hostPath, size, sha256, replaced, backup {dosPath,
// hostPath, size, sha256} or null), "bootFiles" (edited text files: the same
// fields plus "diff", a unified diff of the edit), "removedFiles" (files that
// were there before and are gone: dosPath, hostPath, backup), "directories"
// (created: dosPath, hostPath), "programs" (program, commandTail, outcome,
// exitCode), "exitCode", "complete", "endedBy".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos_change_observer.h"
#include "machine/dos_files.h"
#include "machine/sha256.h"

namespace qm {

inline constexpr int kInstallRecordFormat = 1;

class InstallRecorder : public DosChangeObserver {
 public:
  // Watches `files` (set as its change observer) and writes to recordPath.
  // Fails (nullptr, error set) when the record's folder cannot take it.
  static std::unique_ptr<InstallRecorder> Start(DosFileSystem& files, const std::filesystem::path& recordPath,
                                                std::string& error);
  ~InstallRecorder() override;
  InstallRecorder(const InstallRecorder&) = delete;
  InstallRecorder& operator=(const InstallRecorder&) = delete;

  // The run is over with this exit code: the files are hashed once more
  // where a program ran since (it may have changed them unseen) and the
  // record is written. False with a line in `error` when it cannot be.
  bool WriteFinal(int exitCode, std::string& error);

  // The program runner's seam: Machine::RunProgram reports every run here.
  void ProgramRan(const std::string& dosProgram, const std::string& commandTail, const ProgramResult& result) override;

  void BeforeChange(const std::string& dosPath, bool exists) override;
  void OpenedForWriting(std::uint16_t handle, const std::string& dosPath, const std::filesystem::path& hostPath,
                        bool truncated) override;
  void Written(std::uint16_t handle) override;
  void Closing(std::uint16_t handle, int fd) override;
  void Deleted(const std::string& dosPath) override;
  void Renamed(const std::string& from, const std::string& to, const std::filesystem::path& hostTo,
               bool directory) override;
  void DirectoryMade(const std::string& dosPath, const std::filesystem::path& hostPath) override;
  void DirectoryRemoved(const std::string& dosPath) override;
  void ContentCopied(const std::string& original, const std::string& copy) override;
  void TextEdited(const std::string& dosPath, const std::optional<std::string>& oldBytes) override;

  // The whole record as it would be written now (tests).
  std::string Text(bool complete, int exitCode) const;

 private:
  enum class Section : std::uint8_t { kNone, kFiles, kBootFiles, kRemoved };
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

  // One DOS name the run touched.
  struct Name {
    std::string dosPath;
    std::filesystem::path hostPath;
    bool existedBefore = false;
    bool present = false;
    bool directory = false;
    // Whose pre-run bytes this name holds: its own index, another name's
    // (a backup), or kNobody (bytes the run wrote).
    std::size_t bytesOf = kNobody;
    std::vector<std::size_t> originalHeldBy;  // the names holding this name's pre-run bytes
    std::optional<FileDigest> digest;
    bool textEdited = false;
    std::optional<std::string> textBefore;  // at the first edit
    std::string diff;
    Section section = Section::kNone;
    std::string piece;  // its JSON entry, or empty
  };
  struct OpenWriter {
    std::size_t name = 0;
    bool written = false;
  };
  struct Directory {
    std::string dosPath;
    std::filesystem::path hostPath;
    std::string piece;
  };

  InstallRecorder(DosFileSystem& files, std::filesystem::path recordPath);
  std::size_t NameIndex(const std::string& dosPath, std::optional<bool> exists);
  void HoldBytes(std::size_t name, std::size_t bytesOf);
  void Rebuild(std::size_t name);
  void RebuildWithOwner(std::size_t name);
  std::string FilePiece(const Name& name) const;
  std::string BackupPiece(const Name& name) const;
  void RebuildHeader();
  void ArmSignals();
  template <typename Sink>
  void Emit(Sink& sink, bool complete, const char* endedBy, const char* exitCode) const;
  friend void WriteRecordFromSignal(int signalNumber);

  DosFileSystem& files_;
  std::filesystem::path recordPath_;
  std::filesystem::path temporaryPath_;
  std::vector<Name> names_;
  std::map<std::string, std::size_t> byPath_;
  std::map<std::uint16_t, OpenWriter> writers_;
  std::vector<Directory> directories_;
  std::vector<std::string> programs_;
  std::string drivesPiece_;  // "drives": {...}
  bool programRanSinceHashing_ = false;
};

}  // namespace qm
