// Lines of a test script compiled as the main script, each record keeping
// its text; compile errors fail the test instead of being shown.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/compiler.h"

namespace qm::test_support {

inline StatementList CompileLinesQuietly(const std::vector<std::string>& lines) {
  StatementList list;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ScriptLine line;
    if (!lines[i].empty()) line.text = lines[i];
    line.line = static_cast<std::int16_t>(i);
    list.push_back(line);
  }
  struct Quiet : CompileReporter {
    void ReportStatementCompileError(int, int) override { ++errors; }
    void ShowBlockKeywordNotice() override {}
    void EndErrorReport() override {}
    void DrawProgress(std::uint32_t, std::uint32_t) override {}
    int errors = 0;
  } reporter;
  CompileState state;
  EXPECT_EQ(CompileScript(list, state, {}, reporter, {}), CompileResult::kCompiled);
  EXPECT_EQ(reporter.errors, 0);
  return list;
}

}  // namespace qm::test_support
