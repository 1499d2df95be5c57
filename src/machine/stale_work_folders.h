// The private folders a run makes under $TMPDIR (the image cache, the
// emulator's work folder) carry the run's process number in their names:
// "quillmar-KIND-PID-XXXXXX". A run that ends normally or by a catchable
// signal removes its own; one killed with SIGKILL cannot, so the next run
// that makes a folder of the kind removes those whose process is gone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

// The mkdtemp pattern of a new folder of the kind for this process, in base.
std::string WorkFolderPattern(const std::filesystem::path& base, std::string_view kind);

// Removes, in base, every folder of the kind that a run which is no longer
// running left: only an entry whose name is exactly the pattern's form, that
// is a directory itself (a symbolic link is never followed or removed),
// owned by this user, whose process number names no live process. Its
// contents go without following any link in them. The count removed.
int RemoveStaleWorkFolders(const std::filesystem::path& base, std::string_view kind);

// Removes everything inside the open directory `dir`, depth first, with
// system calls only (a signal handler may run it); entries are opened with
// O_NOFOLLOW, so a link is removed as a link and its target is left alone.
void EmptyDirectoryTree(int dir);

}  // namespace qm
