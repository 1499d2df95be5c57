// DefineVariables ... EndDefineVariables: the declarations of a call level,
// processed for level 0 when the script has been compiled and for deeper
// levels when the interpreter reaches a block; and the label and procedure
// name checks the compiler asks for.
#pragma once

#include <cstddef>
#include <string_view>

#include "script/script_line.h"
#include "values/value_services.h"

namespace qm {

enum class DefineStatus {
  kDone,   // go on at resume
  kEnded,  // a fatal report or the definition-error summary ended the run
};

struct DefineResult {
  DefineStatus status = DefineStatus::kDone;
  // Index of the first statement to run after the block (the whole list is
  // left to the interpreter when the script has no leading block).
  std::size_t resume = 0;
};

// The compile-time processing: level 0 gets its numbered variables and the
// declarations of the script's leading block, if its first statement is one.
DefineResult CompileDefineVariables(ValueContext& context, const StatementList& list);

// The DefineVariables statement at index, run at the store's call level: the
// block is skipped when this level was the last one processed, and otherwise
// gives the level new tables.
DefineResult RunDefineVariables(ValueContext& context, const StatementList& list, std::size_t index);

// The name checks of labels (96) and procedures (97) while the syntax check
// is on: false when the name's first word begins a variable's name and the
// report ended the run. line is 1-based.
bool CheckLabelName(ValueContext& context, std::string_view name, int line);
bool CheckProcedureName(ValueContext& context, std::string_view name, int line);

}  // namespace qm
