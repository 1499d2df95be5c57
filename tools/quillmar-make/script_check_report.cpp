/*
 * Picks the key byte for a script and prints what the script check finds. A non-empty option wins
 * over the environment, and a key that does not parse stops the command with an error naming where
 * it came from. Each finding becomes one line on standard error.
 */
#include "script_check_report.h"

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "library/scramble.h"
#include "messages/error_index_file.h"
#include "script/compile_error_line.h"
#include "values/script_check.h"

namespace qm::tool {

std::uint8_t ResolveScrambleKey(const std::string& keyOption) {
  if (!keyOption.empty()) {
    ScrambleKeyParse parsed = ParseScrambleKey(keyOption);
    if (!parsed.key) throw ToolError("--key: " + parsed.error);
    return *parsed.key;
  }
  // getenv needs a null-terminated name, which the string guarantees.
  std::string variable(kScrambleKeyVariable);
  ScrambleKeyParse parsed = ScrambleKeyFromSetting(std::getenv(variable.c_str()));
  if (!parsed.key) throw ToolError(variable + ": " + parsed.error);
  return *parsed.key;
}

bool ReportScriptCheck(const std::string& scriptPath, std::span<const std::uint8_t> script, std::uint8_t key,
                       std::span<const std::uint8_t> errorIndex) {
  const ScriptCheckResult result =
      CheckScript(std::string_view(reinterpret_cast<const char*>(script.data()), script.size()), key);
  for (const ScriptFinding& finding : result.findings) {
    // A code the index does not explain still gets its line, with an empty explanation.
    const std::string explanation = ReadErrorExplanation(errorIndex, finding.code).value_or("");
    const std::string line =
        CompileErrorSourceLine(scriptPath, finding.line, finding.code, finding.statement, explanation);
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  return result.findings.empty();
}

}  // namespace qm::tool
