// quillmar --uninstall RECORD [--dry-run]: reverses an install record
// (machine/install_record.h).
//
// Files the run created go when their SHA-256 still matches; replaced files
// and edited boot files come back from their backups when they are unchanged
// since the run (a changed boot file is left, with the diff the undoing would
// have reversed shown); files the run removed come back from their backups;
// directories the run made go when empty. A file that changed since is kept
// and reported. Every path is resolved again through the DOS file services
// on the record's drive folders, so nothing outside them is touched (links
// out of a drive are not followed); a record that names a path outside its
// drives is refused whole before anything is done.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qm {

inline constexpr int kUninstallDone = 0;        // everything reversed (or nothing left to do)
inline constexpr int kUninstallSomeKept = 1;    // some entries were kept and reported
inline constexpr int kUninstallRefused = 255;   // the record cannot be read or names paths outside its drives

// `say` gets one line per entry ("removed C:\APP\A.EXE", "kept ...: changed
// since the install"; "would ..." with dryRun, which changes nothing).
int Uninstall(const std::filesystem::path& record, bool dryRun, const std::function<void(const std::string&)>& say);

}  // namespace qm
