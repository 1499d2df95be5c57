/*
 * Fills the hook objects with lambdas that pass calls from the reader and the compiler on to the
 * variable store and the definition checks. When both get the same context, what the line scan
 * leaves in its store is there for the compile hooks.
 */
#include "values/script_hooks.h"

#include <string>

#include "values/define_variables.h"
#include "values/text_expansion.h"
#include "values/variable_store.h"

namespace qm {

void ConnectReaderHooks(ValueContext& context, ScriptReaderHooks& hooks) {
  hooks.scanLine = [&context](int lineNumber, std::string_view text) {
    context.store.ScanLine(text, lineNumber, context.reporter);
  };
}

void ConnectCompileHooks(ValueContext& context, CompileHooks& hooks) {
  hooks.compileDefineVariables = [&context](StatementList& list) {
    return CompileDefineVariables(context, list).status == DefineStatus::kDone;
  };
  hooks.checkLabelName = [&context](std::string_view name, int line) { return CheckLabelName(context, name, line); };
  hooks.checkProcedureName = [&context](std::string_view name, int line) {
    return CheckProcedureName(context, name, line);
  };
}

SegmentExpander MakeSegmentExpander(ValueContext& context) {
  return [&context](std::string_view text) {
    std::string expanded(text);
    // A failed expansion can leave the copy partly replaced, so the answer is built again from the
    // original.
    if (ExpandSegment(context, expanded) != ExpandStatus::kOk) return std::string(text);
    return expanded;
  };
}

}  // namespace qm
