/*
 * Checks how a compiled script is run statement by statement. Compile turns source lines into
 * records, Run passes them to the interpreter, and handlers registered for single opcodes write
 * what they saw into a shared Seen object. Before a handler is called, the interpreter checks the
 * selector, expands the text through a hook and works out where the arguments start. Later tests
 * cover option lists, the table of handlers and the script built for extraction. Handlers may be
 * registered before or after compiling, but before Run.
 */
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "run/installer.h"
#include "script/compiler.h"
#include "spine_test_support.h"

namespace qm {
namespace {

// Handlers record what they saw; the test reaches them through the installer.
struct Seen {
  // Grows in step with arguments: entry i of both belongs to the same handler call.
  std::vector<std::string> keywords;
  std::vector<std::vector<std::string>> arguments;
};

Seen* g_seen = nullptr;  // set by the fixture for the duration of one test

// Copies the arguments, because the interpreter state is used again for the next statement. It
// reads Current(), so it has to be called while a statement is running.
void Record(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  std::vector<std::string> arguments;
  for (int n = 1; n <= 10; ++n) {
    if (state.HasArgument(n)) arguments.emplace_back(state.Argument(n));
  }
  g_seen->keywords.emplace_back(KeywordText(state.Current()->opcode));
  g_seen->arguments.push_back(arguments);
}

// Takes the current statement away, so the loop finds nothing to go on with once the handler
// returns.
void JumpToEnd(Installer& installer) { installer.interpreterState.current = kNoStatement; }

class InterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.Ok()) << machine_.Error();
    installer_ = std::make_unique<Installer>(machine_.Get());
    installer_->catalog = testing::EnglishCatalog();
    g_seen = &seen_;
    InterpreterHooks hooks;
    // A record without text is noted as an empty string, so it would still show in the trace.
    hooks.traceHook = [this](const ScriptLine& line) { traced_.push_back(line.text.value_or("")); };
    installer_->interpreter.SetHooks(hooks);
  }
  void TearDown() override { g_seen = nullptr; }

  // Compiles the lines as the main script; the records keep their texts.
  StatementList Compile(std::vector<std::string> lines) {
    StatementList list;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ScriptLine line;
      if (!lines[i].empty()) line.text = lines[i];
      line.line = static_cast<std::int32_t>(i);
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
    // A script that does not compile fails the test at this point, before any statement runs.
    EXPECT_EQ(CompileScript(list, state, {}, reporter, {}), CompileResult::kCompiled);
    return list;
  }

  std::optional<int> Run(StatementList& list) {
    // Gives the exit code when a statement ends the run, and nullopt when the script runs through.
    try {
      installer_->interpreter.RunScript(list, *installer_);
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }

  // One Enter, enough for the key wait of a single error report.
  TestMachine machine_{testing::MachineWithKeys("Enter")};
  // Declared after the machine it is built on, so it is destroyed first.
  std::unique_ptr<Installer> installer_;
  Seen seen_;
  std::vector<std::string> traced_;
};

TEST_F(InterpreterTest, ArgumentsAreTheWordsAfterTheKeywordToTheEndOfTheLine) {
  installer_->statements.Register(op::kBeep, Record);
  StatementList list = Compile({"Beep  one two   three"});
  EXPECT_EQ(Run(list), std::nullopt);
  ASSERT_EQ(seen_.arguments.size(), 1u);
  // An argument starts at its word and runs to the end of the line, so they overlap. The spaces
  // inside are kept and those before the word are skipped.
  EXPECT_EQ(seen_.arguments[0], (std::vector<std::string>{"one two   three", "two   three", "three"}));
}

TEST_F(InterpreterTest, TenOffsetsAtMostAndTheTenthRunsToTheEnd) {
  installer_->statements.Register(op::kBeep, Record);
  StatementList list = Compile({"Beep 1 2 3 4 5 6 7 8 9 10 11 12"});
  EXPECT_EQ(Run(list), std::nullopt);
  ASSERT_EQ(seen_.arguments[0].size(), 10u);
  // Twelve words give ten arguments, and words 11 and 12 are reached only as part of the tenth.
  EXPECT_EQ(seen_.arguments[0][9], "10 11 12");
  EXPECT_FALSE(installer_->interpreterState.HasArgument(11));
}

TEST_F(InterpreterTest, SelectorPrefixIsSkippedWhenItsBranchIsActive) {
  installer_->statements.Register(op::kDelay, Record);
  StatementList list = Compile({"InCase [X]", "=F5: Delay 100", "EndInCase"});
  installer_->statements.Register(op::kInCase, [](Installer&) {});
  installer_->statements.Register(op::kEndInCase, [](Installer&) {});
  // Entry 250 is the selector of "=F5:". The handler for InCase is empty, so the value set here is
  // still in place when the Delay line is reached.
  installer_->interpreterState.selectorTable[250] = 1;
  EXPECT_EQ(Run(list), std::nullopt);
  ASSERT_EQ(seen_.arguments.size(), 1u);
  // The prefix and the keyword are both skipped before arguments are counted, leaving "100" as the
  // first.
  EXPECT_EQ(seen_.arguments[0], (std::vector<std::string>{"100"}));
}

TEST_F(InterpreterTest, InactiveSelectorDoesNothingNotEvenTheTraceHook) {
  installer_->statements.Register(op::kBeep, Record);
  installer_->statements.Register(op::kInCase, [](Installer&) {});
  installer_->statements.Register(op::kEndInCase, [](Installer&) {});
  // No entry is set for selector 2, so its branch is inactive and the Beep line is passed over
  // before the trace hook.
  StatementList list = Compile({"InCase [X]", "=2: Beep", "EndInCase"});
  EXPECT_EQ(Run(list), std::nullopt);
  EXPECT_TRUE(seen_.keywords.empty());
  // EndInCase belongs to the branch still open before it, so it is skipped too.
  EXPECT_EQ(list[2].caseSelector, 2);
  EXPECT_EQ(traced_, (std::vector<std::string>{"InCase [X]"}));
}

TEST_F(InterpreterTest, BareSelectorHasNoArguments) {
  installer_->statements.Register(op::kBeep, Record);
  installer_->interpreterState.selectorTable[3] = 1;
  ScriptLine line;
  // The record is made by hand, with nothing but blanks after the prefix. PrepareArguments must
  // not take those blanks, or the prefix itself, for an argument.
  line.text = "=3:   ";
  line.opcode = op::kBeep;
  line.caseSelector = 3;
  installer_->interpreter.PrepareArguments(line);
  EXPECT_FALSE(installer_->interpreterState.HasArgument(1));
}

TEST_F(InterpreterTest, EmptyLinesBlockContentAndNoActionStatementsRunNothing) {
  StatementList list = Compile({"", "", "QueFiles", "  file.txt", "EndQueFiles", "TestMode",
                                "DelayScreenDraw", "AddFiles"});
  // QueFiles has no handler in this test: it must be reported, so take it out.
  list[2].opcode = kOpNoStatement;
  EXPECT_EQ(Run(list), std::nullopt);
  EXPECT_EQ(machine_.ConsoleText(), "");
  // The four traced statements have no handler in this test and still raise no error. The blank
  // lines and the line inside the block do not even reach the trace hook.
  EXPECT_EQ(traced_, (std::vector<std::string>{"EndQueFiles", "TestMode", "DelayScreenDraw", "AddFiles"}));
}

TEST_F(InterpreterTest, AssignmentsGoToTheAssignmentHandlerWithoutTrace) {
  installer_->statements.Register(kOpAssignment, Record);
  // The second line starts with a keyword but counts as an assignment, because of the := that
  // follows.
  StatementList list = Compile({"Count := 5", "TestMode := 1", "[WorkingDirectory] := C:\\X"});
  EXPECT_EQ(Run(list), std::nullopt);
  ASSERT_EQ(seen_.arguments.size(), 3u);
  // The target is treated like a keyword, so argument 1 starts at the := and the value is argument
  // 2.
  EXPECT_EQ(seen_.arguments[0], (std::vector<std::string>{":= 5", "5"}));
  EXPECT_TRUE(traced_.empty());
}

TEST_F(InterpreterTest, AssignmentIsNotExpandedButOtherStatementsAre) {
  installer_->statements.Register(kOpAssignment, Record);
  installer_->statements.Register(op::kBeep, Record);
  installer_->statements.Register(op::kIf, Record);
  InterpreterHooks hooks;
  hooks.expandText = [](std::string& text) {
    // Replaces until nothing is found, so the new text must not contain "[V]" itself.
    for (std::size_t at; (at = text.find("[V]")) != std::string::npos;) text.replace(at, 3, "value");
    return true;
  };
  installer_->interpreter.SetHooks(hooks);
  StatementList list = Compile({"Count := [V]", "Beep [V]", "If [V]", "EndIf"});
  installer_->statements.Register(op::kEndIf, [](Installer&) {});
  EXPECT_EQ(Run(list), std::nullopt);
  ASSERT_EQ(seen_.arguments.size(), 3u);
  // Argument 1 of an assignment is ":= [V]", so the value is looked up at index 1.
  EXPECT_EQ(seen_.arguments[0][1], "[V]");
  EXPECT_EQ(seen_.arguments[1][0], "value");
  // If expands its own arguments, so its handler gets the text as written.
  EXPECT_EQ(seen_.arguments[2][0], "[V]");
}

TEST_F(InterpreterTest, DialogExpandsOnlyAfterItsName) {
  InterpreterHooks hooks;
  hooks.expandText = [](std::string& text) {
    for (std::size_t at; (at = text.find("[V]")) != std::string::npos;) text.replace(at, 3, "x");
    return true;
  };
  installer_->interpreter.SetHooks(hooks);
  ScriptLine line;
  line.text = "Dialog [V] Title [V]";
  line.opcode = op::kDialog;
  installer_->interpreter.PrepareArguments(line);
  // The first [V] is the name of the dialog and must reach the handler unchanged. Only the text
  // after it goes through the hook.
  EXPECT_EQ(installer_->interpreterState.workText, "Dialog [V] Title x");
  EXPECT_EQ(installer_->interpreterState.Argument(1), "[V] Title x");
}

TEST_F(InterpreterTest, FailedExpansionSkipsTheStatement) {
  installer_->statements.Register(op::kBeep, Record);
  InterpreterHooks hooks;
  // Returning false means that the expansion failed. The handler is then not called for that
  // statement, and the loop goes on with the next.
  hooks.expandText = [](std::string& text) { return text.find("[Bad]") == std::string::npos; };
  installer_->interpreter.SetHooks(hooks);
  StatementList list = Compile({"Beep [Bad]", "Beep good"});
  EXPECT_EQ(Run(list), std::nullopt);
  ASSERT_EQ(seen_.arguments.size(), 1u);
  EXPECT_EQ(seen_.arguments[0][0], "good");
}

TEST_F(InterpreterTest, UnavailableStatementIsError134) {
  StatementList list = Compile({"Ellipse 1 2 3"});
  // The run ends at the default 31, after the one Enter of the machine has answered the report.
  EXPECT_EQ(Run(list), 31);
  EXPECT_NE(machine_.ConsoleText().find("On script line 1 we had a problem:\n \nError Code 2134\n"),
            std::string::npos);
}

TEST_F(InterpreterTest, StatementWithoutAHandlerIsReportedAsNotAvailableYet) {
  StatementList list = Compile({"TestMode", "Beep"});
  // Set on the installer's run state, which is where the reporter takes the exit code from.
  installer_->run.exitCode = 44;
  EXPECT_EQ(Run(list), 44);
  EXPECT_NE(machine_.ConsoleText().find("On script line 2 we had a problem:\n \nError Code 2134\n"
                                        "The statement Beep is not available in this version yet.\n"),
            std::string::npos);
}

TEST_F(InterpreterTest, HandlersMayEndTheLoop) {
  installer_->statements.Register(op::kBeep, JumpToEnd);
  // Ellipse would be reported as error 134 if it were reached, so a clean return proves that the
  // loop stopped after Beep.
  StatementList list = Compile({"Beep", "Ellipse"});
  EXPECT_EQ(Run(list), std::nullopt);
  EXPECT_EQ(traced_, (std::vector<std::string>{"Beep"}));
}

TEST_F(InterpreterTest, CurrentLineFollowsTheStatement) {
  std::vector<int> lines;
  // A static pointer lets the handler reach the local vector without capturing it. It is cleared
  // at the end because the vector goes away.
  static std::vector<int>* s_lines = nullptr;
  s_lines = &lines;
  installer_->statements.Register(op::kBeep, [](Installer& in) { s_lines->push_back(in.interpreterState.currentLine); });
  StatementList list = Compile({"Beep", "", "Beep"});
  EXPECT_EQ(Run(list), std::nullopt);
  // Line numbers count from 0, and the blank line in between has a number but runs no handler.
  EXPECT_EQ(lines, (std::vector<int>{0, 2}));
  s_lines = nullptr;
}

TEST_F(InterpreterTest, OptionListsOfTheStatementText) {
  ScriptLine line;
  line.text = "PopUp a b \"c d\" (e f) g";
  line.opcode = op::kPopUp;
  installer_->interpreter.PrepareArguments(line);
  std::optional<OptionList> words =
      installer_->interpreter.ParseOptions(installer_->interpreterState.Argument(1), false, false);
  ASSERT_TRUE(words);
  // Quotes are removed and parentheses kept, and both hold words with spaces together as one
  // option.
  EXPECT_EQ(*words, (OptionList{"a", "b", "c d", "(e f)", "g"}));
  // A closing quote ends the option even when no space follows it.
  std::optional<OptionList> split = installer_->interpreter.ParseOptions("\"abc\"def", false, true);
  ASSERT_TRUE(split);
  EXPECT_EQ(*split, (OptionList{"abc", "def"}));
}

TEST_F(InterpreterTest, OptionListOfAStatementWithoutArgumentsIsEmptyUnlessForced) {
  ScriptLine line;
  line.text = "PopUp";
  line.opcode = op::kPopUp;
  installer_->interpreter.PrepareArguments(line);
  // With the third argument false, a prepared statement that has no arguments gives an empty list
  // whatever text is passed in. True makes the text be read anyway.
  EXPECT_EQ(installer_->interpreter.ParseOptions("x y", false, false), std::optional<OptionList>(OptionList{}));
  EXPECT_EQ(installer_->interpreter.ParseOptions("x y", false, true), std::optional<OptionList>(OptionList{"x", "y"}));
}

TEST_F(InterpreterTest, OptionListsAreExpandedWhenAsked) {
  InterpreterHooks hooks;
  hooks.expandSegment = [](std::string_view text) {
    std::string out(text);
    for (std::size_t at; (at = out.find("[V]")) != std::string::npos;) out.replace(at, 3, "one two");
    return out;
  };
  installer_->interpreter.SetHooks(hooks);
  // Expansion comes before splitting, so one reference can turn into two options. With false as
  // the second argument, as below, the reference stays as it is.
  EXPECT_EQ(installer_->interpreter.ParseOptions("[V] three", true, true),
            std::optional<OptionList>(OptionList{"one", "two", "three"}));
  EXPECT_EQ(installer_->interpreter.ParseOptions("[V]", false, true), std::optional<OptionList>(OptionList{"[V]"}));
}

struct BadOptions {
  const char* text;
  int shownCode;
};

class BadOptionListTest : public InterpreterTest, public ::testing::WithParamInterface<BadOptions> {};

TEST_P(BadOptionListTest, IsReportedOnTheCurrentLine) {
  installer_->interpreterState.currentLine = 6;
  std::optional<int> ended;
  try {
    installer_->interpreter.ParseOptions(GetParam().text, false, true);
  } catch (const RunEnd& end) {
    ended = end.exitCode;
  }
  EXPECT_EQ(ended, 31);
  EXPECT_NE(machine_.ConsoleText().find("On script line 7 we had a problem:\n \nError Code " +
                                        std::to_string(GetParam().shownCode) + "\n"),
            std::string::npos);
}

// A quote left open gives 2015. A parenthesis without its partner gives 2244, whichever of the two
// is missing.
INSTANTIATE_TEST_SUITE_P(Texts, BadOptionListTest,
                         ::testing::Values(BadOptions{"a \"b c", 2015}, BadOptions{"a (b c", 2244},
                                           BadOptions{"a b) c", 2244}));

TEST_F(InterpreterTest, StartRunIsCalledOnceBeforeTheFirstStatement) {
  static int s_started = 0;
  static int s_seenAtFirst = -1;
  s_started = 0;
  InterpreterHooks hooks;
  hooks.startRun = [] { ++s_started; };
  installer_->interpreter.SetHooks(hooks);
  installer_->statements.Register(op::kBeep, [](Installer&) {
    // Notes the count at the first Beep alone, which shows that the hook ran before it and not
    // after.
    if (s_seenAtFirst < 0) s_seenAtFirst = s_started;
  });
  StatementList list = Compile({"Beep", "Beep"});
  EXPECT_EQ(Run(list), std::nullopt);
  EXPECT_EQ(s_started, 1);
  EXPECT_EQ(s_seenAtFirst, 1);
}

TEST(StatementTable, ExpandsOwnArgumentsForTheCountersConditionsAndDialog) {
  for (const char* keyword : {"DecrementNumber", "DecrementString", "DecryptString", "EncryptString", "If",
                              "IncrementNumber", "IncrementString", "Dialog", "While"}) {
    EXPECT_TRUE(ExpandsOwnArguments(FindKeyword(keyword))) << keyword;
  }
  EXPECT_FALSE(ExpandsOwnArguments(FindKeyword("Beep")));
  // Assignments are not in this set although their text is left unexpanded too; that rule does not
  // come from this function.
  EXPECT_FALSE(ExpandsOwnArguments(kOpAssignment));
}

TEST(StatementTable, RegisterAndLookUp) {
  StatementTable table;
  EXPECT_FALSE(table.Has(op::kBeep));
  table.Register(op::kBeep, [](Installer&) {});
  EXPECT_TRUE(table.Has(op::kBeep));
  EXPECT_FALSE(table.Has(-1));
  EXPECT_FALSE(table.Has(215));
  // Registering a number outside the table must leave no entry, and looking one up, as with -1
  // above, answers false instead of failing.
  table.Register(400, [](Installer&) {});  // outside the table: ignored
  EXPECT_FALSE(table.Has(400));
}

TEST(ExtractionScript, QueuesTheCommandLineWordsExceptTheSwitchAndTheNames) {
  // Nine words, as many as there are slots for them. The switch goes, the library name goes
  // although its case differs, SPEAK goes together with the word after it, and empty slots are
  // skipped. That leaves "*.EXE" and "README.TXT".
  std::vector<std::string> words = {"-x", "c:\\prod.pvl", "*.EXE", "SPEAK", "german", "README.TXT", "", "", ""};
  StatementList list = BuildExtractionScript(words, "C:\\PROD.PVL");
  // The two file words plus QueFiles before them and EndQueFiles and GetQuedFiles after them.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].text, "QueFiles");
  EXPECT_EQ(list[0].opcode, FindKeyword("QueFiles"));
  EXPECT_EQ(list[1].text, "*.EXE");
  EXPECT_EQ(list[1].opcode, kOpBlockContent);
  EXPECT_EQ(list[2].text, "README.TXT");
  EXPECT_EQ(list[3].opcode, FindKeyword("EndQueFiles"));
  EXPECT_EQ(list[4].opcode, FindKeyword("GetQuedFiles"));
}

}  // namespace
}  // namespace qm
