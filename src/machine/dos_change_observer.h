// What the DOS file services tell an observer about the changes they make on
// the host, so that one place (the install record) sees every writer: the
// copy engine, plain copies, the boot-file editor and the file statements.
//
// Paths are canonical DOS paths ("C:\GAMES\READ.ME"); host paths are the real
// host names inside the drive's directory. Each change is announced once it
// has succeeded; BeforeChange comes first, while the name still shows what
// was there before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/program_runner.h"

namespace qm {

class DosChangeObserver {
 public:
  virtual ~DosChangeObserver() = default;

  // A name is about to be created, written, renamed or removed; `exists` is
  // whether something has that name now.
  virtual void BeforeChange(const std::string& dosPath, bool exists) = 0;
  // A file handle that may write: `truncated` when its bytes were replaced
  // by an empty file (creation), else the file keeps its bytes until written.
  virtual void OpenedForWriting(std::uint16_t handle, const std::string& dosPath,
                                const std::filesystem::path& hostPath, bool truncated) = 0;
  virtual void Written(std::uint16_t handle) = 0;
  // The handle's descriptor is still open: its bytes can be read once more.
  virtual void Closing(std::uint16_t handle, int fd) = 0;
  virtual void Deleted(const std::string& dosPath) = 0;
  virtual void Renamed(const std::string& from, const std::string& to, const std::filesystem::path& hostTo,
                       bool directory) = 0;
  virtual void DirectoryMade(const std::string& dosPath, const std::filesystem::path& hostPath) = 0;
  virtual void DirectoryRemoved(const std::string& dosPath) = 0;

  // Told by writers that copy a file's bytes themselves (a backup written as
  // a new file): `copy` now holds what `original` holds.
  virtual void ContentCopied(const std::string& original, const std::string& copy) = 0;
  // Told by the text-file editor before it writes an edited file back:
  // its bytes before the edit (nullopt: the file did not exist).
  virtual void TextEdited(const std::string& dosPath, const std::optional<std::string>& oldBytes) = 0;

  // A program the machine ran and how it ended.
  virtual void ProgramRan(const std::string& dosProgram, const std::string& commandTail,
                          const ProgramResult& result) = 0;
};

}  // namespace qm
