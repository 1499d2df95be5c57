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

// Lines as the reader leaves them, each its own source line; an empty line
// has no text.
inline StatementList ScriptLines(const std::vector<std::string>& lines) {
  StatementList list;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ScriptLine line;
    if (!lines[i].empty()) line.text = lines[i];
    line.line = static_cast<std::int32_t>(i);
    list.push_back(line);
  }
  return list;
}

// A compile reporter that shows nothing and counts the statement errors.
struct QuietCompileReporter : CompileReporter {
  void ReportStatementCompileError(int, int) override { ++errors; }
  void ShowBlockKeywordNotice() override {}
  void EndErrorReport() override {}
  void DrawProgress(std::uint32_t, std::uint32_t) override {}
  int errors = 0;
};

inline StatementList CompileLinesQuietly(const std::vector<std::string>& lines) {
  StatementList list = ScriptLines(lines);
  CompileState state;
  QuietCompileReporter reporter;
  EXPECT_EQ(CompileScript(list, state, {}, reporter, {}), CompileResult::kCompiled);
  EXPECT_EQ(reporter.errors, 0);
  return list;
}

}  // namespace qm::test_support
