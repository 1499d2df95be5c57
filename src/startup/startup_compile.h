// The compile reports of the installer: the statement compiler's reporter
// interface served by the error reporter and the console.
#pragma once

#include "run/installer.h"
#include "script/compile_reporter.h"

namespace qm {

class InstallerCompileReporter : public CompileReporter {
 public:
  explicit InstallerCompileReporter(Installer& installer) : installer_(installer) {}

  void ReportStatementCompileError(int code, int line) override;
  void LocateCompileError(int code, int sourceLine, std::string_view statement) override;
  void ShowBlockKeywordNotice() override;
  void EndErrorReport() override;
  void DrawProgress(std::uint32_t done, std::uint32_t total) override;

 private:
  Installer& installer_;
};

// Compiles the main script with every check. Returns only when it compiled;
// otherwise the run ends with the ExitCode (RunEnd).
void CompileMainScript(Installer& installer);

}  // namespace qm
