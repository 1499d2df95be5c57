// A script read and compiled as the installer's start-up does it (the line
// reader, the numbered-variable scan, the DefineVariables blocks, the label
// and procedure names, the statement compiler with its block checks),
// without running it: every error it finds, with where it stands. The
// maker's tool reports them as "FILE:LINE: message".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ScriptFinding {
  int code = 0;            // as raised; ShownErrorNumber gives the number the user sees
  int line = 0;            // 1-based line of the script, 0 when no line is concerned
  std::string statement;   // the statement or name concerned; may be empty
};

struct ScriptCheckResult {
  std::vector<ScriptFinding> findings;  // in the order the installer meets them
  // Whether the installer would stop at the first finding (reading errors,
  // the fatal definition errors) rather than report more.
  bool stoppedEarly = false;
};

// The script file's bytes, plain or scrambled with the key ("Encrypted"
// marker).
ScriptCheckResult CheckScript(std::string_view fileBytes, std::uint8_t scrambleKey);

}  // namespace qm
