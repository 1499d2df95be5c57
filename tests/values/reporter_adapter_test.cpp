/*
 * Checks how reports from the values layer reach the console and end a run. The adapter sits
 * between the variable store and an ErrorReporter. Definition errors are gathered until the block
 * has been compiled, whereas a compile error throws RunEnd from the call that found it. Both
 * routes leave with exit code 31.
 */
#include "values/reporter_adapter.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "machine/test_machine.h"
#include "value_test_support.h"
#include "values/define_variables.h"

namespace qm {
namespace {

TEST(ReporterForValues, DefinitionErrorsAreCountedAndTheSummaryEndsTheRunWith31) {
  TestMachine machine;
  ASSERT_TRUE(machine.Ok()) << machine.Error();
  MessageCatalog catalog;
  ReporterState state;
  // A starting code other than 31 shows that the code in RunEnd is not simply the earlier state.
  state.exitCode = 7;
  ErrorReporter reporter(machine.Get(), catalog, state);
  ReporterForValues values(reporter, state, machine.Get());
  VariableStore store;
  ValueContext context(store, values);

  const StatementList list =
      test::Lines({"DefineVariables", "Number [N] := 1x", "Logical [L] := maybe", "EndDefineVariables"});
  std::optional<int> exitCode;
  try {
    CompileDefineVariables(context, list);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 31);
  EXPECT_EQ(values.DefinitionErrorCount(), 2);
  EXPECT_EQ(machine.ConsoleText(),
            "\n(1x): 2084 on line 2"
            "\n([L]): 2088 on line 3"
            "\n     2 Variable definition error(s) during compile\n");
}

TEST(ReporterForValues, CompileErrorsEndTheRunAtOnce) {
  TestMachine machine;
  ASSERT_TRUE(machine.Ok()) << machine.Error();
  MessageCatalog catalog;
  ReporterState state;
  ErrorReporter reporter(machine.Get(), catalog, state);
  ReporterForValues values(reporter, state, machine.Get());
  VariableStore store;
  std::optional<int> exitCode;
  try {
    // ScanLine itself throws here, so no summary line follows the error text.
    store.ScanLine("PopUp [Number99]", 4, values);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 31);
  EXPECT_EQ(machine.ConsoleText(), "\nError line 4: (*): 2090");
}

}  // namespace
}  // namespace qm
