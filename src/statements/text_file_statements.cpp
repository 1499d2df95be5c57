/*
 * Keeps the path of the text file under examination in the shared boot file state and runs queries
 * against it. One statement sets the path and another clears it; RunTextFileQuery hands it to the
 * query code together with the machine's files. The path is optional, so a query can also arrive
 * with no file examined.
 */
#include "statements/text_file_statements.h"

#include <array>
#include <optional>

#include "base/ascii_text.h"
#include "run/installer.h"
#include "statements/boot_file_statements.h"
#include "sysfiles/text_file_query.h"
#include "values/value_text.h"

namespace qm {
namespace {

void ExamineTextFileStatement(Installer& installer) {
  BootFileState& boot = installer.systemValues.runState.bootFiles;
  // Cleared first, so that a statement without a file leaves nothing examined instead of the
  // previous file.
  boot.examinedFile.reset();
  // The path is kept in capitals, which also lets the search for the boot file names below ignore
  // case.
  const std::string path = ReduceBackslashes(AsciiUpperCopy(TrimWhiteSpace(installer.interpreterState.Argument(1))));
  if (path.empty()) {
    installer.reporter.ReportError(text_file_error::kMissingFile, installer.ReportLine());
    return;
  }
  constexpr std::array<std::pair<std::string_view, BootFile>, 3> kBootFiles = {{
      {"CONFIG.SYS", BootFile::kConfig},
      {"AUTOEXEC.BAT", BootFile::kAutoexec},
      {"STARTUP.CMD", BootFile::kStartup},
  }};
  for (const auto& [name, file] : kBootFiles) {
    // A match anywhere in the path counts: C:\CONFIG.SYS selects kConfig, and the examined file
    // becomes what BootFileName gives, not the path as written.
    if (path.find(name) == std::string::npos) continue;
    ConfirmBootFileLocations(installer, file);
    boot.examinedFile = BootFileName(installer, file);
    return;
  }
  boot.examinedFile = path;
}

void ForgetTextFileStatement(Installer& installer) { installer.systemValues.runState.bootFiles.examinedFile.reset(); }

}  // namespace

bool RunTextFileQuery(Installer& installer, std::string& value) {
  const std::optional<OptionList> words = installer.interpreter.ParseOptions(value, true, true);
  if (!words) return false;
  const std::optional<TextQueryRequest> request = ReadTextQuery(*words);
  if (!request) return false;
  const int line = installer.ReportLine();
  const TextQueryOutcome outcome =
      RunTextQuery(installer.machine.Files(), installer.systemValues.runState.bootFiles.examinedFile, *request,
                   [&installer, line](std::string_view path) {
                     installer.reporter.QueryContinue(
                         installer.catalog.GetMessage(boot_file_message::kReadingFile, {std::string(path)}), line);
                   });
  // A reported error still returns true, because the text was a query and its result takes the
  // place of the value.
  if (outcome.error != 0) installer.reporter.ReportError(outcome.error, line);
  value = outcome.result;
  return true;
}

void RegisterTextFileStatements(StatementTable& table) {
  table.Register(op::kExamineTextFile, ExamineTextFileStatement);
  table.Register(op::kForgetTextFile, ForgetTextFileStatement);
}

}  // namespace qm
