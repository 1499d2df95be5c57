// The assignment statement "name := value" to a user variable or a TextArray
// element, and the text setter the dialogs and counters use.
#pragma once

#include <cstddef>
#include <string_view>

#include "values/value_services.h"

namespace qm {

// The largest TextArray index an assignment may create; a larger one is
// refused like index 0.
inline constexpr std::size_t kTextArrayIndexLimit = 4096;

enum class AssignStatus {
  kDone,
  kFailed,  // an error was reported and the reporter returned
};

// Runs the assignment of a statement's stored (unexpanded) text.
AssignStatus AssignStatement(ValueContext& context, std::string_view statementText);

// Stores a value given as text: Number (optional "-" then digits, else 84),
// Directory (checked while DirectoryAssignmentChecking is on, else 87),
// String, YesOrNo (the Yes or No letter, else 88). An unknown name is 99.
AssignStatus SetVariableFromText(ValueContext& context, std::string_view name, std::string_view value);

}  // namespace qm
