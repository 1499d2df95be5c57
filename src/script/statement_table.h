// The dispatch table: one handler per opcode (the 214 keywords and the user
// assignment). Handlers take the installation and nothing else; they read
// the current statement and its arguments from its interpreter state. The
// start-up registers the handlers of the subsystems that are built; an
// opcode without one is reported as not available yet when it is reached.
#pragma once

#include <array>
#include <cstdint>

#include "script/keyword_table.h"

namespace qm {

class Installer;

using StatementHandler = void (*)(Installer& installer);

class StatementTable {
 public:
  static constexpr int kSize = kKeywordCount + 1;  // keywords and kOpAssignment

  void Register(int opcode, StatementHandler handler);
  // The handler of an opcode; nullptr when none is registered or the opcode
  // is not in the table.
  StatementHandler Handler(int opcode) const;
  bool Has(int opcode) const { return Handler(opcode) != nullptr; }

 private:
  std::array<StatementHandler, kSize> handlers_{};
};

// Statements whose arguments are not expanded before dispatch: they expand
// what they need themselves. Any statement with ":=" in its text is
// not expanded either (see IsAssignmentText).
bool ExpandsOwnArguments(int opcode);

// Statements that are accepted and do nothing at run time (apart from an
// assignment in their text): block closers, markers, the no-action keywords.
bool HasNoRunTimeAction(int opcode);

}  // namespace qm
