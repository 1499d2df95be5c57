// Writing an edited text file back: the backup first, then the new text
// into a temporary file beside the old one, renamed over it only once it is
// completely written. A failure at any step leaves the old file as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace qm {

// What the write-back of one file did.
struct WriteBackResult {
  bool written = false;     // the new text is in place
  bool backedUp = false;    // the backup copy was made
};

// Copies the old bytes to backupName (when given and the file existed),
// then replaces path by text, keeping its attributes (archive added). The
// drive must have room for both; otherwise nothing is written.
WriteBackResult WriteBack(DosFileSystem& files, std::string_view path, const std::optional<std::string>& oldBytes,
                          const std::optional<std::string>& backupName, std::string_view text);

// The backup name a Modify block gives path now: empty for an example file
// (AUTOEXEC, CONFIG, STARTUP or WIN with ".EXM"); otherwise ".BAK" or the
// first free ".01" to ".99" (empty when all are taken).
std::string BackupNameFor(DosFileSystem& files, std::string_view path, bool bak);

}  // namespace qm
