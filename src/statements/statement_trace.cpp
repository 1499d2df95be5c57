/*
 * Does the tracing due before a statement, in a fixed order: free memory on the screen, a line in
 * the log, then the trace view. TraceStatement picks the first two from the command line's flags,
 * while the view checks its own setting. The log is opened and closed again for each statement, so
 * no handle stays open between calls.
 */
#include "statements/statement_trace.h"

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "run/installer.h"
#include "statements/trace_view.h"

namespace qm {
namespace {

// Creates the log only when opening fails because the file, path or drive was not found; another
// open error is reported at once. Failures end in QueryContinue with the statement's line.
void AppendStatementLog(Installer& installer, const ScriptLine& statement) {
  DosFileSystem& files = installer.machine.Files();
  const std::string& path = installer.commandLine.statementLogPath;
  const int line = statement.line + 1;
  char failure[200];
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kWrite);
  if (!opened) {
    const DosError error = opened.Error();
    if (error == DosError::kFileNotFound || error == DosError::kPathNotFound || error == DosError::kInvalidDrive) {
      opened = files.Create(path);
      if (!opened) {
        std::snprintf(failure, sizeof failure, "Unable to create %s", path.c_str());
        installer.reporter.QueryContinue(failure, line);
        return;
      }
    } else {
      std::snprintf(failure, sizeof failure, "Unable to open %s", path.c_str());
      installer.reporter.QueryContinue(failure, line);
      return;
    }
  }
  DosHandle handle = *opened;
  // A statement without text is logged as its number alone. The const reference keeps the
  // temporary string alive to the end of the function.
  const std::string& text = statement.text ? *statement.text : std::string();
  // The 32 spare bytes cover the number, the punctuation, the line end and the closing zero, so
  // the text is not cut.
  std::vector<char> entry(text.size() + 32);
  int length = std::snprintf(entry.data(), entry.size(), "%i. %s\r\n", line, text.c_str());
  bool written = false;
  // Without this seek the write would start at the beginning of an existing log and overwrite it.
  if (files.Seek(handle, 0, DosSeek::kFromEnd) && length > 0) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(entry.data()),
                                        static_cast<std::size_t>(length));
    DosResult<std::size_t> wrote = files.Write(handle, bytes);
    // A short write counts as a failure too: DOS reports a full disk that way.
    written = wrote && *wrote == bytes.size();
  }
  files.Close(handle);
  if (!written) {
    std::snprintf(failure, sizeof failure, "Unable to write to %s", path.c_str());
    installer.reporter.QueryContinue(failure, line);
  }
}

void ShowFreeMemory(Installer& installer) {
  char text[32];
  // A DOS paragraph is 16 bytes, so 40000 free paragraphs show as 640000.
  long freeBytes = static_cast<long>(installer.machine.LargestFreeParagraphs()) * 16;
  std::snprintf(text, sizeof text, "%6ld", freeBytes);
  installer.machine.PutText(0, 0, text, 0x07);
  installer.machine.Present();
}

}  // namespace

void TraceStatement(Installer& installer, const ScriptLine& statement) {
  const TraceFlags trace = installer.commandLine.trace;
  if (trace.Has(trace_flag::kMemoryDisplay)) ShowFreeMemory(installer);
  if (trace.Has(trace_flag::kStatementLog) && !installer.commandLine.statementLogPath.empty()) {
    AppendStatementLog(installer, statement);
  }
  ShowScriptView(installer, statement);
}

}  // namespace qm
