/*
 * Ends a run over definition errors: the summary goes out first, then a RunEnd exception.
 */
#include "values/reporter_adapter.h"

#include "base/run_end.h"

namespace qm {

void ReporterForValues::EndAfterDefinitionErrors(std::string_view summary) {
  machine_.ConsoleWrite(summary);
  throw RunEnd{kCompileErrorExitCode};
}

}  // namespace qm
