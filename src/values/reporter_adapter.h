// The installer's error reporter as the values layer sees it.
#pragma once

#include "machine/machine.h"
#include "messages/error_reporter.h"
#include "values/value_services.h"

namespace qm {

class ReporterForValues : public ValueReporter {
 public:
  ReporterForValues(ErrorReporter& reporter, ReporterState& state, Machine& machine)
      : reporter_(reporter), state_(state), machine_(machine) {}

  void ReportError(int code, int line) override { reporter_.ReportError(code, line); }
  void ReportCompileError(int code, std::string_view text, int line) override {
    reporter_.ReportCompileError(code, text, line);
  }
  void ReportDefinitionError(int code, std::string_view text, int line) override {
    reporter_.ReportDefinitionError(code, text, line);
  }
  void ReportTypeError(int code, std::string_view text, int line) override {
    reporter_.ReportTypeError(code, text, line);
  }
  int DefinitionErrorCount() const override { return state_.definitionErrorCount; }
  // Prints the summary on the console and ends the run with exit code 31.
  void EndAfterDefinitionErrors(std::string_view summary) override;

 private:
  ErrorReporter& reporter_;
  ReporterState& state_;
  Machine& machine_;
};

}  // namespace qm
