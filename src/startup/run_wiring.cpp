#include "startup/run_wiring.h"

#include "run/installer.h"
#include "statements/control_flow.h"
#include "statements/settings_statements.h"
#include "statements/statement_registry.h"
#include "statements/value_statements.h"
#include "startup/startup_exit.h"
#include "startup/startup_windows.h"
#include "values/script_hooks.h"
#include "values/boot_drive_probe.h"
#include "values/text_expansion.h"

namespace qm {

void WireSubsystems(Installer& installer) {
  installer.catalog.SetMissingArgumentHandler([&installer](bool fromGetMessage) {
    if (installer.reportingMissingArgument) return;  // the placeholder stays empty
    struct Guard {
      bool& flag;
      explicit Guard(bool& f) : flag(f) { flag = true; }
      ~Guard() { flag = false; }
    } guard(installer.reportingMissingArgument);
    installer.reporter.ReportError(report_code::kMissingPlaceholderArgument,
                                   fromGetMessage ? installer.interpreterState.currentLine : 0);
  });
  ValueContext& values = installer.values;
  values.files = &installer.machine.Files();
  values.pathSearch.installerDirectory = [&installer] { return installer.sources.installFromDirectory; };
  values.pathSearch.pathVariable = [&installer] {
    return installer.machine.Environment().Get("PATH").value_or(std::string());
  };

  ReporterHooks reporterHooks;
  reporterHooks.upperCase = [&installer](char c) { return installer.upperCase.Upper(c); };
  reporterHooks.expandText = [&installer](std::string_view text) {
    std::string expanded(text);
    installer.values.line = installer.ReportLine();
    ExpandText(installer.values, expanded);
    return expanded;
  };
  reporterHooks.endCurrentRun = [&installer] { EndCurrentRun(installer); };
  installer.reporter.SetHooks(std::move(reporterHooks));
  InterpreterHooks interpreterHooks;
  interpreterHooks.traceHook = [&installer](const ScriptLine& statement) { TraceStatement(installer, statement); };
  interpreterHooks.expandText = [&installer](std::string& text) {
    installer.values.line = installer.ReportLine();
    return ExpandText(installer.values, text) == ExpandStatus::kOk;
  };
  interpreterHooks.expandSegment = MakeSegmentExpander(installer.values);
  interpreterHooks.startRun = [&installer] { ProbeBootDrive(installer.surveyPort, installer.survey.profile); };
  installer.interpreter.SetHooks(std::move(interpreterHooks));
  RegisterBuiltHandlers(installer.statements);
  installer.statements.Register(kClearScreenOpcode, ClearScreenStatement);
  ConnectSettings(installer);
  ConnectArithmetic(installer);
  installer.ui.runProcedure = [&installer](const std::string& procedure) { RunBoundProcedure(installer, procedure); };
}
}  // namespace qm
