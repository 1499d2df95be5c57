// The file queue's statements: QueFiles ... EndQueFiles, QueFileGroup,
// QueAllFiles, UnQueFiles ... EndUnQueFiles, UnQueFileGroup, UnQueAllFiles,
// and GetQuedFiles, which installs the queue.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/statement_table.h"

namespace qm {

class Installer;

// The option words of GetQuedFiles as copy option bits; nullopt with the
// error code in error (116 for an unknown word, 134 for the words this
// installer does not offer).
std::optional<std::uint8_t> ReadCopyOptions(std::string_view text, int& error);

void QueFilesStatement(Installer& installer);
void QueFileGroupStatement(Installer& installer);
void QueAllFilesStatement(Installer& installer);
void UnQueFilesStatement(Installer& installer);
void UnQueFileGroupStatement(Installer& installer);
void UnQueAllFilesStatement(Installer& installer);
void GetQuedFilesStatement(Installer& installer);

void RegisterQueueStatements(StatementTable& table);

}  // namespace qm
