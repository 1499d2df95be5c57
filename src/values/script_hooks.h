// Connects the variable store to reading and compiling a script: the line
// scan for numbered variables, the compile-time DefineVariables block, the
// label and procedure name checks, and the segment expansion of the shared
// argument forms.
#pragma once

#include "script/argument_forms.h"
#include "script/compile_reporter.h"
#include "script/script_reader.h"
#include "values/value_services.h"

namespace qm {

// The context must outlive the hooks.
void ConnectReaderHooks(ValueContext& context, ScriptReaderHooks& hooks);
void ConnectCompileHooks(ValueContext& context, CompileHooks& hooks);
// Expands one segment as ParseOptionList and ParseSmallNumber want it; after
// a reported error the text comes back unexpanded.
SegmentExpander MakeSegmentExpander(ValueContext& context);

}  // namespace qm
