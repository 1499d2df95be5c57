// ExamineTextFile and ForgetTextFile, and the text-file queries that values
// use (Line, LineWith, LineNumberWith, PathLineNumber, SettingFor,
// TextLineCount) on the examined file.
#pragma once

#include <string>

#include "script/statement_table.h"

namespace qm {

class Installer;

namespace text_file_error {
inline constexpr int kMissingFile = 11;  // ExamineTextFile without a file
}  // namespace text_file_error

// False when the value holds no query word; otherwise the value becomes the
// query's result (empty after a reported error).
bool RunTextFileQuery(Installer& installer, std::string& value);

void RegisterTextFileStatements(StatementTable& table);

}  // namespace qm
