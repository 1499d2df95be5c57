/*
 * Builds the text of a compile error line piece by piece, leaving out what is empty or zero, and
 * takes a script's short name from its own path or else from the program file.
 */
#include "script/compile_error_line.h"

#include "messages/error_index_file.h"

namespace qm {
namespace {

constexpr std::size_t kStatementShown = 60;

std::string_view LastPathPart(std::string_view path) {
  // The colon separates too, so "C:SETUP.INF" gives "SETUP.INF".
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string CompileErrorSourceLine(std::string_view file, int line, int code, std::string_view statement,
                                   std::string_view explanation) {
  std::string text(file);
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!statement.empty()) {
    std::string_view shown = statement.substr(0, kStatementShown);
    // The dots appear only when something was cut; a statement of exactly 60 characters has none.
    text += "\"" + std::string(shown) + (shown.size() < statement.size() ? "...\"" : "\"") + ": ";
  }
  const std::string number = "error " + std::to_string(ShownErrorNumber(code));
  text += explanation.empty() ? number : std::string(explanation) + " (" + number + ")";
  return text;
}

std::string ScriptFileName(const ScriptSources& sources) {
  if (!sources.scriptName.empty()) return std::string(LastPathPart(sources.scriptName));
  return std::string(LastPathPart(sources.programFile));
}

}  // namespace qm
