/*
 * Decides by the name's extension first and then by the file's opening bytes, so a .BAT name is
 * settled without opening the file.
 */
#include "exec/program_kind.h"

#include <array>
#include <cstdint>

#include "base/ascii_text.h"
#include "machine/scoped_handle.h"

namespace qm {

ProgramKind KindOfProgram(DosFileSystem& files, std::string_view dosPath) {
  if (EndsWithNoCase(dosPath, ".BAT")) return ProgramKind::kBatchFile;
  DosResult<DosHandle> opened = files.Open(dosPath, DosAccess::kRead);
  // A file that cannot be opened or read counts as a DOS program, since no signature can match.
  if (!opened) return ProgramKind::kDosProgram;
  ScopedHandle handle(files, *opened);
  std::array<std::uint8_t, 4> start{};
  DosResult<std::size_t> read = files.Read(handle.Get(), start);
  const std::size_t count = read ? *read : 0;
  const bool elf = count == 4 && start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F';
  const bool script = count >= 2 && start[0] == '#' && start[1] == '!';
  return elf || script ? ProgramKind::kHostExecutable : ProgramKind::kDosProgram;
}

}  // namespace qm
