// What kind of file a found program is. DOS programs (.COM and .EXE images)
// and batch files run in the DOS emulator; a host executable or script that
// lies on a DOS drive (an ELF binary, a "#!" script) is a different thing
// and runs on the host only when the user allows it.
#pragma once

#include <string_view>

#include "machine/dos_files.h"

namespace qm {

enum class ProgramKind { kDosProgram, kBatchFile, kHostExecutable };

// By the file's extension (.BAT) and its first bytes.
ProgramKind KindOfProgram(DosFileSystem& files, std::string_view dosPath);

}  // namespace qm
