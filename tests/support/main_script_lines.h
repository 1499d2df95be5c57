// Lines of a test script made the installer's main script as the start-up
// makes it: numbered variables collected by the reader's scan, then
// compiled with the installer's compile state, LetButton's table emptied.
#pragma once

#include <string>
#include <vector>

#include "compile_lines.h"
#include "run/installer.h"

namespace qm::test_support {

// The compiler's result; script holds the compiled lines.
inline CompileResult LoadMainScript(Installer& in, const std::vector<std::string>& lines, StatementList& script) {
  script = ScriptLines(lines);
  for (const ScriptLine& line : script) {
    if (line.text) in.variables.ScanLine(*line.text, line.line + 1, in.valueReporter);
  }
  CompileHooks hooks;
  hooks.resetKeyBindings = [&in] { in.keyBindings.Reset(); };
  QuietCompileReporter reporter;
  return CompileScript(script, in.compileState, {}, reporter, hooks);
}

}  // namespace qm::test_support
