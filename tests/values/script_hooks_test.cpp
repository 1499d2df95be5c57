/*
 * Runs whole scripts through the reader and the compiler with the hooks that connect them to a
 * ValueContext, then inspects the variable store and its reports. Reading comes first because the
 * compiler works on the statement list that it fills. The hooks of both stages share the fixture's
 * context, so they build up one store. Problems with variables arrive at the fixture's reporter,
 * while the compile reporter must stay empty.
 */
#include "values/script_hooks.h"

#include <gtest/gtest.h>

#include "script/compiler.h"
#include "value_test_support.h"

namespace qm {
namespace {

using test::Report;
using test::ReportKind;
using test::ValuesFixture;

// Keeps statement errors apart from those of the values layer, so that ReadAndCompile can demand
// that there are none.
class SilentCompileReporter : public CompileReporter {
 public:
  void ReportStatementCompileError(int code, int) override { codes.push_back(code); }
  void ShowBlockKeywordNotice() override {}
  void EndErrorReport() override {}
  void DrawProgress(std::uint32_t, std::uint32_t) override {}
  std::vector<int> codes;
};

// Reads and compiles a script with the store's hooks.
CompileResult ReadAndCompile(ValuesFixture& f, std::string_view script) {
  StatementList list;
  ScriptReaderHooks readerHooks;
  ConnectReaderHooks(f.context, readerHooks);
  ScriptReader reader(list, static_cast<std::uint32_t>(script.size()), readerHooks);
  EXPECT_EQ(ReadScriptText(reader, script, false), ReadStatus::kOk);
  CompileHooks hooks;
  ConnectCompileHooks(f.context, hooks);
  CompileState state;
  SilentCompileReporter reporter;
  const CompileResult result = CompileScript(list, state, {}, reporter, hooks);
  // Must hold even when a hook ends the compilation, since that error goes to f.reporter instead.
  EXPECT_TRUE(reporter.codes.empty());
  return result;
}

TEST(ScriptHooks, ReadingAndCompilingBuildLevelZero) {
  ValuesFixture f;
  const CompileResult result = ReadAndCompile(f,
                                              "DefineVariables\r\n"
                                              "  Text [Greeting] := \"Hello\" ;; a comment\r\n"
                                              "EndDefineVariables\r\n"
                                              ":Start\r\n"
                                              "PopUp [Greeting] [Number12] [number3]\r\n"
                                              "[Number3] := 5\r\n"
                                              "EndScript\r\n");
  EXPECT_EQ(result, CompileResult::kCompiled);
  EXPECT_TRUE(f.reporter.reports.empty());
  EXPECT_EQ(f.store.GetVariableText("[Greeting]"), "Hello");
  // [number3] and [Number3] are one variable, kept under the spelling [Number3], so three mentions
  // give two entries. The count is asserted first because both indexes are read below.
  ASSERT_EQ(f.store.VariableCount(0, VariableKind::kNumber), 2u);
  EXPECT_EQ(f.store.VariableAt(0, VariableKind::kNumber, 0).name, "[Number12]");
  EXPECT_EQ(f.store.VariableAt(0, VariableKind::kNumber, 1).name, "[Number3]");
}

TEST(ScriptHooks, LabelNamedLikeAVariableEndsTheCompilation) {
  ValuesFixture f;
  const CompileResult result = ReadAndCompile(f,
                                              "DefineVariables\n"
                                              "Text [Greeting]\n"
                                              "EndDefineVariables\n"
                                              "PopUp x\n"
                                              ":[Greeting]\n"
                                              "EndScript\n");
  EXPECT_EQ(result, CompileResult::kEndedByHook);
  EXPECT_EQ(f.reporter.reports, (std::vector<Report>{{ReportKind::kCompile, 96, "[Greeting]", 5}}));
}

TEST(ScriptHooks, MalformedNumberedVariableIsReportedWithItsLine) {
  ValuesFixture f;
  ReadAndCompile(f, "PopUp one\nPopUp [NumberOfFiles]\nEndScript\n");
  // Guards the access to element 0; further reports may follow and are not examined.
  ASSERT_FALSE(f.reporter.reports.empty());
  EXPECT_EQ(f.reporter.reports[0], (Report{ReportKind::kCompile, 90, "*", 2}));
}

TEST(ScriptHooks, SegmentExpanderForTheArgumentForms) {
  ValuesFixture f;
  f.store.StartLevel(0);
  f.store.AddVariable(0, VariableKind::kString, "[Opt]").text = "Quietly";
  // The blank separates the options and [Opt] turns into its value, but the bar does not split the
  // second word.
  const OptionListResult options =
      ParseOptionList("[Opt] NoThermometer|x", true, false, MakeSegmentExpander(f.context));
  EXPECT_EQ(options.words, (OptionList{"Quietly", "NoThermometer|x"}));
}

}  // namespace
}  // namespace qm
