#include "script_input_check.h"

#include <algorithm>
#include <string_view>

#include "library/scramble.h"
#include "values/script_check.h"

namespace qm::fuzz {
namespace {

bool SameFindings(const ScriptCheckResult& a, const ScriptCheckResult& b) {
  if (a.stoppedEarly != b.stoppedEarly || a.findings.size() != b.findings.size()) return false;
  for (std::size_t i = 0; i < a.findings.size(); ++i) {
    const ScriptFinding& x = a.findings[i];
    const ScriptFinding& y = b.findings[i];
    if (x.code != y.code || x.line != y.line || x.statement != y.statement) return false;
  }
  return true;
}

int LineEnds(std::string_view bytes, std::uint8_t key) {
  return static_cast<int>(std::count_if(bytes.begin(), bytes.end(), [key](char c) {
    const char plain = static_cast<char>(c ^ static_cast<char>(key));
    return plain == '\r' || plain == '\n' || plain == '\x1A';
  }));
}

bool CheckUnderKey(std::string_view bytes, std::uint8_t key) {
  const ScriptCheckResult first = CheckScript(bytes, key);
  if (!SameFindings(first, CheckScript(bytes, key))) return false;
  // A line number never passes the script's last line: lines end at CR, LF
  // or the end-of-file mark, in the text as it is or as unscrambled, and a
  // line cut short by the end of the file counts too.
  const int lines = std::max(LineEnds(bytes, 0), LineEnds(bytes, key)) + 1;
  for (const ScriptFinding& f : first.findings) {
    if (f.code == 0 || f.line < 0 || f.line > lines) return false;
  }
  return true;
}

}  // namespace

bool CheckScriptInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!CheckUnderKey(bytes, kDefaultScrambleKey)) return false;
  // The last byte picks a second key, so that scrambled files under any key
  // are reached.
  const std::uint8_t key = size > 0 ? static_cast<std::uint8_t>(data[size - 1] ^ 0x5A) : 0;
  return key == kDefaultScrambleKey || CheckUnderKey(bytes, key);
}

}  // namespace qm::fuzz
