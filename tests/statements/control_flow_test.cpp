// If/Else/EndIf, While, GoTo and labels, InCase, procedures, LetButton,
// further scripts and EndScript/SoLong, run as main scripts on a test machine.
#include <gtest/gtest.h>

#include "control_flow_test_support.h"
#include "library/scramble.h"

namespace qm::test {
namespace {

using Flow = ControlFlowTest;

// Numbers start at 0, so the first If is false and the second, after the assignment, is true.
// RunScript gives std::nullopt when the script reaches its end and the exit code when the run is
// ended early.
TEST_F(Flow, FalseIfRunsTheElsePartAndTrueIfSkipsIt) {
  EXPECT_EQ(RunScript({"If [Number1] = 1", "[Number2] := 10", "Else", "[Number2] := 20", "EndIf",
                       "[Number1] := 1", "If [Number1] = 1", "[Number3] := 30", "Else", "[Number3] := 40", "EndIf"}),
            std::nullopt);
  EXPECT_EQ(Number(2), 20);
  EXPECT_EQ(Number(3), 30);
  EXPECT_TRUE(popups_.empty()) << PopupText();
}

TEST_F(Flow, IfInsideASkippedIfPartIsNeverEvaluated) {
  // The inner condition would be a malformed one; its Else and EndIf do not
  // stop the outer skip because the skip compares If depths.
  EXPECT_EQ(RunScript({"If [Number1] = 5", "If Q", "[Number2] := 1", "Else", "[Number2] := 2", "EndIf",
                       "[Number2] := 3", "Else", "[Number3] := 7", "EndIf"}),
            std::nullopt);
  // Had the skip stopped at the inner Else, the lines after it would have left 3 here.
  EXPECT_EQ(Number(2), 0);
  EXPECT_EQ(Number(3), 7);
  EXPECT_TRUE(popups_.empty()) << PopupText();
}

TEST_F(Flow, WhileRunsItsBodyUntilTheConditionTurnsFalse) {
  EXPECT_EQ(RunScript({"While [Number1] < 3", "IncrementNumber [Number1]", "IncrementNumber [Number2]", "EndWhile"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 3);
  EXPECT_EQ(Number(2), 3);
  EXPECT_TRUE(In().controlFlow.whileStack.empty());
}

TEST_F(Flow, NestedWhileLoopsRunEveryPass) {
  EXPECT_EQ(RunScript({"While [Number1] < 2", "IncrementNumber [Number1]", "[Number2] := 0",
                       "While [Number2] < 3", "IncrementNumber [Number2]", "IncrementNumber [Number3]", "EndWhile",
                       "EndWhile"}),
            std::nullopt);
  // The inner counter is set back to 0 on each outer pass, so the inner loop is entered afresh:
  // two outer passes times three inner ones.
  EXPECT_EQ(Number(3), 6);
  EXPECT_TRUE(In().controlFlow.whileStack.empty());
}

// The skip has to pair each EndWhile with its While. Stopping at the first EndWhile would run the
// line that sets [Number2] to 2.
TEST_F(Flow, FalseWhileSkipsItsBodyWithANestedLoop) {
  EXPECT_EQ(RunScript({"While [Number1] > 0", "While Y", "[Number2] := 1", "EndWhile", "[Number2] := 2", "EndWhile",
                       "[Number3] := 9"}),
            std::nullopt);
  EXPECT_EQ(Number(2), 0);
  EXPECT_EQ(Number(3), 9);
}

// A report outside a nested run ends the script with 31. The popup shows the script error code
// plus 2000, so 116 appears as 2116.
TEST_F(Flow, WhileWithoutAConditionIs116) {
  EXPECT_EQ(RunScript({"While", "EndWhile"}), 31);
  EXPECT_NE(PopupText().find("Error Code 2116"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 1 we had a problem:"), std::string::npos) << PopupText();
}

TEST_F(Flow, FiftiethActiveLoopIsRefused) {
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i) lines.push_back("While Y");
  lines.push_back("[Number1] := 1");
  for (int i = 0; i < 50; ++i) lines.push_back("EndWhile");
  EXPECT_EQ(RunScript(lines), 31);
  EXPECT_NE(PopupText().find("Error Code 2248"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 50 "), std::string::npos) << PopupText();
  EXPECT_EQ(Number(1), 0);
}

// The loop is entered 60 times, more than the 49 loops that may be active at once. If a jump out
// left its entry behind, the 50th pass would be refused with 2248. At 60 the If is false and the
// second GoTo leaves for good.
TEST_F(Flow, LoopLeftByGoToAndEnteredAgainKeepsOneEntry) {
  // Each pass leaves the loop by GoTo; its entry goes with the jump.
  EXPECT_EQ(RunScript({":again", "IncrementNumber [Number1]", "While Y", "If [Number1] < 60", "GoTo again", "EndIf",
                       "GoTo done", "EndWhile", ":done"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 60);
  EXPECT_TRUE(popups_.empty()) << PopupText();
  EXPECT_TRUE(In().controlFlow.whileStack.empty());
}

// The jump lands behind the While line, so no loop is recorded and EndWhile falls through. Going
// back to the "While Y" instead would never end.
TEST_F(Flow, EndWhileWithoutActiveLoopDoesNothing) {
  EXPECT_EQ(RunScript({"GoTo inside", "While Y", ":inside", "[Number1] := 4", "EndWhile", "[Number2] := 5"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 4);
  EXPECT_EQ(Number(2), 5);
}

// Labels match in any case, "Start" with ":start" and "[POINT3]" with "[Point3]". The zeros prove
// that the lines between each jump and its label were passed over.
TEST_F(Flow, GoToFindsColonAndPointLabels) {
  EXPECT_EQ(RunScript({"GoTo Start", "[Number1] := 1", ":start", "[Number2] := 2", "GoTo [POINT3]",
                       "[Number3] := 3", "[Point3]", "[Number4] := 4"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 0);
  EXPECT_EQ(Number(2), 2);
  EXPECT_EQ(Number(3), 0);
  EXPECT_EQ(Number(4), 4);
}

struct GoToFailure {
  const char* line;
  const char* shown;
};

class GoToFailureTest : public ControlFlowTest, public ::testing::WithParamInterface<GoToFailure> {};

// [Number1] stays 1, so the line before the GoTo ran and the one after it did not.
TEST_P(GoToFailureTest, IsReportedOnTheGoToLine) {
  EXPECT_EQ(RunScript({"[Number1] := 1", GetParam().line, "[Number1] := 2"}), 31);
  EXPECT_NE(PopupText().find(GetParam().shown), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 2 "), std::string::npos) << PopupText();
  EXPECT_EQ(Number(1), 1);
}

// A GoTo without a name has its own code, 2157. A label that is not found gives 2158 for both
// kinds of label.
INSTANTIATE_TEST_SUITE_P(Labels, GoToFailureTest,
                         ::testing::Values(GoToFailure{"GoTo", "Error Code 2157"},
                                           GoToFailure{"GoTo Nowhere", "Error Code 2158"},
                                           GoToFailure{"GoTo [POINT9]", "Error Code 2158"}));

// Load and Run are called separately so that the selector can be set between them. Only selector 2
// is nonzero, so the lines of =1: and =3: are skipped.
TEST_F(Flow, InCaseRunsTheLinesOfActiveSelectors) {
  Load({"InCase choice is", "=1: [Number1] := 1", "=2: [Number2] := 2", "[Number3] := 3", "=3: [Number4] := 4",
        "EndInCase", "[Number5] := 5"});
  In().interpreterState.selectorTable[2] = 1;
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Number(1), 0);
  EXPECT_EQ(Number(2), 2);
  EXPECT_EQ(Number(3), 3);  // the line after =2: belongs to its branch
  EXPECT_EQ(Number(4), 0);
  EXPECT_EQ(Number(5), 5);
}

class BadInCaseTest : public ControlFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadInCaseTest, Is8) {
  EXPECT_EQ(RunScript({GetParam(), "=1: [Number1] := 1", "EndInCase"}), 31);
  EXPECT_NE(PopupText().find("Error Code 2008"), std::string::npos) << PopupText();
}

// The line needs the word "choice" first and "is" last, as separate words. The cases drop one or
// both, replace either of them, or join the two.
INSTANTIATE_TEST_SUITE_P(Words, BadInCaseTest,
                         ::testing::Values("InCase", "InCase choice", "InCase selection is", "InCase choice was",
                                           "InCase choiceis"));

// Other words may stand between "choice" and "is". No selector is set, so only the acceptance of
// the line is tested.
TEST_F(Flow, InCaseWordsInAnyCaseAreAccepted) {
  EXPECT_EQ(RunScript({"InCase CHOICE of the menu IS", "=1: [Number1] := 1", "EndInCase"}), std::nullopt);
  EXPECT_TRUE(popups_.empty()) << PopupText();
}

// Two calls add 2. If normal flow ran the body as well, [Number1] would be 3. The calls also show
// that a procedure name matches in any case.
TEST_F(Flow, ProcedureIsSkippedInNormalFlowAndRunsWhenCalled) {
  EXPECT_EQ(RunScript({"Procedure Add", "IncrementNumber [Number1]", "EndProcedure", "[Number2] := 1", "Do add",
                       "Do ADD", "[Number3] := [Number1]"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 2);
  EXPECT_EQ(Number(2), 1);
  EXPECT_EQ(Number(3), 2);
  EXPECT_TRUE(In().controlFlow.calls.empty());
  EXPECT_FALSE(In().controlFlow.callInProgress);
}

// Exit goes back to the line after the Do, so the second assignment is skipped and the main script
// carries on.
TEST_F(Flow, ExitReturnsAtOnce) {
  EXPECT_EQ(RunScript({"Procedure Early", "[Number1] := 1", "Exit", "[Number1] := 2", "EndProcedure", "Do Early",
                       "[Number2] := 3"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 3);
}

// Exit jumps over the EndWhile, so the return itself has to drop the loop entry made inside the
// call. Otherwise each call would leave one more entry, until the loop limit refused a correct
// script.
TEST_F(Flow, LoopLeftByExitEndsWithTheCall) {
  EXPECT_EQ(RunScript({"Procedure Find", "While Y", "IncrementNumber [Number1]", "Exit", "EndWhile", "EndProcedure",
                       "Do Find", "Do Find", "Do Find"}),
            std::nullopt);
  EXPECT_EQ(Number(1), 3);
  EXPECT_TRUE(In().controlFlow.whileStack.empty());
}

TEST_F(Flow, CallsRestoreTheSelectorsAndIfResults) {
  Load({"Procedure Change", "[Number1] := 1", "EndProcedure", "Do Change", "[Number2] := 2"});
  In().interpreterState.selectorTable[7] = 1;
  In().interpreterState.selectorTable[9] = 0;
  In().controlFlow.ifResults[3] = 1;
  // The procedure changes them; the return gives back what the call saved.
  EXPECT_TRUE(CallProcedure(In(), 0));
  In().interpreterState.selectorTable[7] = 0;
  In().interpreterState.selectorTable[9] = 1;
  In().controlFlow.ifResults[3] = 0;
  EXPECT_TRUE(ReturnFromProcedure(In()));
  EXPECT_EQ(In().interpreterState.selectorTable[7], 1);
  EXPECT_EQ(In().interpreterState.selectorTable[9], 0);
  EXPECT_EQ(In().controlFlow.ifResults[3], 1);
  // The return also puts back the script position from before the call.
  EXPECT_EQ(In().interpreterState.current, 0u);
}

TEST_F(Flow, FiftyFirstNestedCallIs45) {
  EXPECT_EQ(RunScript({"Procedure Deeper", "IncrementNumber [Number1]", "Do Deeper", "EndProcedure", "Do Deeper"}), 31);
  EXPECT_NE(PopupText().find("Error Code 2045"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 3 "), std::string::npos) << PopupText();
  EXPECT_EQ(Number(1), 50);
  EXPECT_EQ(In().controlFlow.calls.size(), 50u);
}

TEST_F(Flow, ProcedureCallsFollowTheVariableCallLevel) {
  int seen = -1;
  Load({"Procedure Look", "Beep", "EndProcedure", "Do Look"});
  // The handler captures nothing and reaches the local variable through this pointer. It is a
  // static inside a function because a local class in C++ cannot have static data members. The
  // pointer refers to this test's stack, so the handler must not run after the test ends.
  struct Probe {
    static int*& Seen() {
      static int* seen = nullptr;
      return seen;
    }
  };
  Probe::Seen() = &seen;
  In().statements.Register(9, [](Installer& in) { *Probe::Seen() = in.variables.CallLevel(); });
  EXPECT_EQ(Run(), std::nullopt);
  // The level is 1 inside the procedure and back to 0 after its return.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(In().variables.CallLevel(), 0);
}

// The GoTo enters the body past the Procedure line, so there is no call to return to. EndProcedure
// reports this instead of going on to the next line.
TEST_F(Flow, EndProcedureWithoutCallIs46) {
  EXPECT_EQ(RunScript({"GoTo inside", "Procedure Body", ":inside", "[Number1] := 1", "EndProcedure", "[Number2] := 2"}),
            31);
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 0);
  EXPECT_NE(PopupText().find("Error Code 2046"), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 5 "), std::string::npos) << PopupText();
}

// The script is a parameter of its own here, because the failures depend on which procedures exist
// and in what order.
struct DoFailure {
  std::vector<std::string> lines;
  const char* shown;
};

class DoFailureTest : public ControlFlowTest, public ::testing::WithParamInterface<DoFailure> {};

TEST_P(DoFailureTest, IsReported) {
  EXPECT_EQ(RunScript(GetParam().lines), 31);
  EXPECT_NE(PopupText().find(GetParam().shown), std::string::npos) << PopupText();
}

// "Add" must not match "Adder", so names are compared whole. In the last case the search for A
// meets a Procedure line without a name first and reports that, although A exists further down.
INSTANTIATE_TEST_SUITE_P(
    Calls, DoFailureTest,
    ::testing::Values(DoFailure{{"Do", "Procedure A", "EndProcedure"}, "Error Code 2149"},
                      DoFailure{{"Do Missing", "Procedure A", "EndProcedure"}, "Error Code 2165"},
                      DoFailure{{"Do Add", "Procedure Adder", "EndProcedure"}, "Error Code 2165"},
                      DoFailure{{"Do A", "Procedure", "EndProcedure", "Procedure A", "EndProcedure"}, "Error Code 2164"}));

// Return counts as reaching the end of the script, so there is no exit code and no report.
TEST_F(Flow, ReturnInTheMainScriptEndsItAsItsLastLine) {
  EXPECT_EQ(RunScript({"[Number1] := 1", "Return", "[Number1] := 2", "[Number2] := 2"}), std::nullopt);
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 0);
}

// Return differs from Exit: it does not go back to the line after the Do but ends the script that
// made the call.
TEST_F(Flow, ReturnInsideAProcedureEndsTheMainScriptToo) {
  EXPECT_EQ(RunScript({"Procedure Stop", "Return", "EndProcedure", "Do Stop", "[Number1] := 1"}), std::nullopt);
  EXPECT_EQ(Number(1), 0);
}

// ---- LetButton ----

TEST_F(Flow, LetButtonBindsAndFreesKeys) {
  EXPECT_EQ(RunScript({"Procedure Help", "EndProcedure", "LetButton <F2> Do Help", "LetButton <esc> do help",
                       "LetButton <CTRLX> Do Help"}),
            std::nullopt);
  // F2 is entry 1, Esc entry 10 and CTRLX entry 11. The procedure name is stored in upper case
  // however it was written, and an empty name marks a free key.
  EXPECT_EQ(In().keyBindings.entries[1].procedure, "HELP");
  EXPECT_EQ(In().keyBindings.entries[10].procedure, "HELP");
  EXPECT_EQ(In().keyBindings.entries[11].procedure, "HELP");
  EXPECT_TRUE(In().keyBindings.entries[0].procedure.empty());
}

// Binding a key that is already bound is an error, so the key has to be freed first. NOTHING is
// accepted although no procedure has that name.
TEST_F(Flow, LetButtonNothingFreesTheKeySoItCanBeBoundAgain) {
  EXPECT_EQ(RunScript({"Procedure Help", "EndProcedure", "Procedure Other", "EndProcedure", "LetButton <F2> Do Help",
                       "LetButton <F2> Do NOTHING", "LetButton <F2> Do Other"}),
            std::nullopt);
  EXPECT_EQ(In().keyBindings.entries[1].procedure, "OTHER");
}

struct LetButtonFailure {
  const char* line;
  const char* shown;
};

class LetButtonFailureTest : public ControlFlowTest, public ::testing::WithParamInterface<LetButtonFailure> {};

TEST_P(LetButtonFailureTest, IsReported) {
  EXPECT_EQ(RunScript({"Procedure Help", "EndProcedure", "LetButton <F3> Do Help", GetParam().line}), 31);
  EXPECT_NE(PopupText().find(GetParam().shown), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 4 "), std::string::npos) << PopupText();
}

// The codes follow the parts of the line: 2118 for its form, 2119 for the key name, 2120 for a
// procedure that does not exist and 2121 for a key already in use.
INSTANTIATE_TEST_SUITE_P(Bindings, LetButtonFailureTest,
                         ::testing::Values(LetButtonFailure{"LetButton", "Error Code 2118"},
                                           LetButtonFailure{"LetButton <F2> Do", "Error Code 2118"},
                                           LetButtonFailure{"LetButton <F2> Call Help", "Error Code 2118"},
                                           LetButtonFailure{"LetButton F2 Do Help", "Error Code 2119"},
                                           LetButtonFailure{"LetButton <F11> Do Help", "Error Code 2119"},
                                           LetButtonFailure{"LetButton <F2> Do Missing", "Error Code 2120"},
                                           LetButtonFailure{"LetButton <F3> Do Help", "Error Code 2121"}));

// A statement that stands for a prompt reading a bound key.
void ReadBoundKey(Installer& installer) { RunBoundProcedure(installer, "HELP"); }

// Help runs in the middle of the PressAnyKey statement and calls Inner itself. Inner's return must
// lead back into Help, and only the end of Help may hand control back to the waiting statement.
TEST_F(Flow, BoundProcedureRunsAndTheInterruptedStatementGoesOn) {
  Load({"Procedure Help", "IncrementNumber [Number1]", "Do Inner", "EndProcedure", "Procedure Inner",
        "IncrementNumber [Number2]", "EndProcedure", "PressAnyKey", "[Number3] := [Number1]"});
  In().statements.Register(113, ReadBoundKey);
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 1);
  EXPECT_EQ(Number(3), 1);
  EXPECT_TRUE(In().controlFlow.calls.empty());
}

// With the depth above 0, a report gives up the procedure instead of ending the whole run. The
// second increment is skipped, the main script goes on after the prompt, and the abandoned call is
// taken off the stack.
TEST_F(Flow, ErrorInsideABoundProcedureAbandonsIt) {
  Load({"Procedure Help", "IncrementNumber [Number1]", "GoTo Nowhere", "IncrementNumber [Number1]", "EndProcedure",
        "PressAnyKey", "[Number2] := 5"});
  In().statements.Register(113, [](Installer& in) {
    ++in.run.hotKeyDepth;  // as the key reader does around a bound procedure
    RunBoundProcedure(in, "HELP");
    --in.run.hotKeyDepth;
  });
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 5);
  EXPECT_EQ(In().run.scriptErrorCode, 158);
  EXPECT_TRUE(In().controlFlow.calls.empty());
  EXPECT_FALSE(In().controlFlow.callInProgress);
}

TEST_F(Flow, BoundKeyNamingNoProcedureIsReportedAndTheScriptGoesOn) {
  Load({"Procedure Other", "EndProcedure", "PressAnyKey", "[Number1] := 5"});
  In().statements.Register(113, [](Installer& in) {
    ++in.run.hotKeyDepth;  // as the key reader does around a bound procedure
    RunBoundProcedure(in, "HELP");
    --in.run.hotKeyDepth;
  });
  EXPECT_EQ(Run(), std::nullopt);
  EXPECT_EQ(In().run.scriptErrorCode, 165);
  EXPECT_EQ(Number(1), 5);
  EXPECT_NE(PopupText().find("On script line 3 "), std::string::npos) << PopupText();
}

// Deep calls itself until [Number1] is 50, when 50 calls are active, and only then reaches the
// prompt. Help would be call 51, so it is refused with 45 and never adds to [Number2]. All 50
// calls then return and the last line runs.
TEST_F(Flow, BoundProcedureBeyondFiftyCallsIsRefusedAndTheCallerGoesOn) {
  Load({"Procedure Help", "IncrementNumber [Number2]", "EndProcedure", "Procedure Deep", "IncrementNumber [Number1]",
        "If [Number1] < 50", "Do Deep", "Else", "PressAnyKey", "EndIf", "EndProcedure", "Do Deep", "[Number3] := 1"});
  In().statements.Register(113, [](Installer& in) {
    ++in.run.hotKeyDepth;
    RunBoundProcedure(in, "HELP");
    --in.run.hotKeyDepth;
  });
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(In().run.scriptErrorCode, 45);
  EXPECT_EQ(Number(1), 50);
  EXPECT_EQ(Number(2), 0);
  EXPECT_EQ(Number(3), 1);
  EXPECT_TRUE(In().controlFlow.calls.empty());
}

// ---- Further scripts ----

TEST_F(Flow, LoadedScriptRunsWhenExecutedAndItsSettingsRevert) {
  WriteDosFile('C', "SUB/PART2.INF", "IncrementNumber [Number1]\r\n");
  int depthSeen = -1;
  int saved = 0;
  int restored = 0;
  // The callback runs when a nested run starts and returns the function that undoes the setting
  // afterwards. The depth it sees is already 1, so the depth is raised before the settings are
  // saved.
  AddNestedRunSettings(In(), [&] {
    ++saved;
    depthSeen = In().run.hotKeyDepth;
    return [&restored] { ++restored; };
  });
  // The path holds a doubled backslash after the drive, which is accepted, and the script is found
  // by its file name in another case.
  Load({"[Number1] := 5", "LoadScript C:\\\\SUB\\PART2.INF", "ExecuteScript part2.inf", "[Number2] := [Number1]"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  // The executed script shares its caller's variables: 5 plus 1. Numbers set by the script are not
  // among the things that revert.
  EXPECT_EQ(Number(2), 6);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(depthSeen, 1);
  EXPECT_EQ(In().run.hotKeyDepth, 0);
  ASSERT_EQ(In().controlFlow.scripts.size(), 1u);
  EXPECT_EQ(In().controlFlow.scripts[0]->name, "PART2.INF");
}

// The handler switches the words on from inside the executed script, and the flag is off again
// once that script has ended.
TEST_F(Flow, ExecutedScriptRevertsThePositionWords) {
  WriteDosFile('C', "SUB/PART2.INF", "PressAnyKey\r\n");
  In().statements.Register(113, [](Installer& in) { in.interpreterState.positionWordsEnabled = true; });
  Load({"LoadScript C:\\SUB\\PART2.INF", "ExecuteScript PART2.INF"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_FALSE(In().interpreterState.positionWordsEnabled);
}

TEST_F(Flow, ExecutedScriptRevertsTheBuiltInValuesItChanged) {
  WriteDosFile('C', "SUB/PART2.INF", "[InstallationDirectory] := D:\\OTHER\r\n[AdditionalSpaceRequired] := 4096\r\n");
  Load({"[InstallationDirectory] := C:\\APP", "LoadScript C:\\SUB\\PART2.INF", "ExecuteScript PART2.INF"});
  In().survey.profile.bootDrive = 'C';
  std::string inside;
  // The undo function records the directory at the moment the run ends. It sees D:\OTHER, so it
  // runs before the built-in values are put back, and this proves that the script's change had
  // taken effect.
  AddNestedRunSettings(In(), [&] { return [&] { inside = In().builtIns.installationDirectory; }; });
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(inside, "D:\\OTHER");
  EXPECT_EQ(In().builtIns.installationDirectory, "C:\\APP");
  // The drive belongs to the directory and has to revert with it; otherwise the two would
  // disagree, D with C:\APP.
  EXPECT_EQ(In().builtIns.installationDrive, 'C');
  EXPECT_EQ(In().builtIns.additionalSpaceRequired, 0);
  EXPECT_EQ(In().survey.profile.bootDrive, 'C');
}

TEST_F(Flow, IfsOfAnExecutedScriptLeaveTheCallersIfAlone) {
  // The executed script's If has the same depth as the caller's; its false
  // result must not make the caller's Else part run after a true If.
  WriteDosFile('C', "SUB/PART2.INF", "If [Number1] = 5\r\n[Number3] := 1\r\nEndIf\r\n");
  Load({"[Number3] := 0", "LoadScript C:\\SUB\\PART2.INF", "If [Number1] = 0", "ExecuteScript PART2.INF", "Else",
        "[Number2] := 1", "EndIf"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(2), 0);
  EXPECT_EQ(Number(3), 0);
}

// Outer's call is active while the script runs. The EndProcedure reached by the jump must not use
// up that call, or Outer would lose its place; it counts only calls made within the executed
// script and finds none.
TEST_F(Flow, ExecutedScriptFromAProcedureSkipsItsOwnProceduresAndCannotReturnForItsCaller) {
  WriteDosFile('C', "SUB/PART2.INF",
               "Procedure Inner\r\nIncrementNumber [Number3]\r\nEndProcedure\r\nIncrementNumber [Number1]\r\n"
               "GoTo inside\r\nProcedure Jump\r\n:inside\r\nEndProcedure\r\nIncrementNumber [Number1]\r\n");
  Load({"[Number1] := 0", "[Number3] := 0", "LoadScript C:\\SUB\\PART2.INF", "Procedure Outer",
        "ExecuteScript PART2.INF", "IncrementNumber [Number2]", "EndProcedure", "Do Outer", "[Number4] := 4"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(3), 0);  // Inner's body was skipped
  EXPECT_EQ(Number(1), 1);  // its EndProcedure ended it with error 46
  EXPECT_EQ(In().run.scriptErrorCode, 46);
  EXPECT_EQ(Number(2), 1);  // Outer went on after ExecuteScript and returned normally
  EXPECT_EQ(Number(4), 4);
  EXPECT_TRUE(In().controlFlow.calls.empty());
}

TEST_F(Flow, ErrorInsideAnExecutedScriptAbandonsItAndTheCallerGoesOn) {
  WriteDosFile('C', "SUB/PART2.INF", "IncrementNumber [Number1]\r\nGoTo Nowhere\r\nIncrementNumber [Number1]\r\n");
  Load({"[Number1] := 0", "LoadScript C:\\SUB\\PART2.INF", "ExecuteScript PART2.INF", "[Number2] := 7"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 7);
  EXPECT_EQ(In().run.scriptErrorCode, 158);
  EXPECT_NE(PopupText().find("On script line 2 "), std::string::npos) << PopupText();
}

// Scripts are known by file name alone, without directory or case. The second load therefore
// counts as already done and keeps the first entry, although its path is different.
TEST_F(Flow, ExecuteScriptOfAnUnknownNameAndASecondLoadDoNothing) {
  WriteDosFile('C', "SUB/PART2.INF", "IncrementNumber [Number1]\r\n");
  Load({"[Number1] := 0", "ExecuteScript PART2.INF", "LoadScript C:\\SUB\\PART2.INF", "LoadScript C:\\OTHER\\part2.inf",
        "ExecuteScript PART2.INF"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(In().controlFlow.scripts.size(), 1u);
}

// Each run adds 1 and then starts the next. The tenth is refused with 249 inside the ninth, and
// the main script goes on with [Number2] at 9. The depth must come back to 0 after all of them.
TEST_F(Flow, ScriptExecutingItselfStopsAtNineNestedRuns) {
  WriteDosFile('C', "SUB/SELF.INF", "IncrementNumber [Number1]\r\nExecuteScript SELF.INF\r\n");
  Load({"LoadScript C:\\SUB\\SELF.INF", "ExecuteScript SELF.INF", "[Number2] := [Number1]"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(2), 9);
  EXPECT_EQ(In().run.scriptErrorCode, 249);
  EXPECT_EQ(In().run.hotKeyDepth, 0);
}

// The main script continues after ExecuteScript, since Return reaches no further than the script
// it stands in.
TEST_F(Flow, ReturnInsideAnExecutedScriptEndsOnlyThatScript) {
  WriteDosFile('C', "SUB/PART2.INF", "IncrementNumber [Number1]\r\nReturn\r\nIncrementNumber [Number1]\r\n");
  Load({"[Number1] := 0", "LoadScript C:\\SUB\\PART2.INF", "ExecuteScript PART2.INF", "[Number2] := 8"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 8);
  EXPECT_EQ(In().run.hotKeyDepth, 0);
}

// A procedure called by Do would end the main script here, but one run for a key ends alone.
// ReadBoundKey does not raise hotKeyDepth, so this does not depend on the handler doing so.
TEST_F(Flow, ReturnInsideABoundProcedureEndsOnlyThatProcedure) {
  Load({"Procedure Help", "IncrementNumber [Number1]", "Return", "IncrementNumber [Number1]", "EndProcedure",
        "PressAnyKey", "[Number2] := 8"});
  In().statements.Register(113, ReadBoundKey);
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(1), 1);
  EXPECT_EQ(Number(2), 8);
  EXPECT_TRUE(In().controlFlow.calls.empty());
}

struct BadLoadedFile {
  std::string text;
  const char* shown;
};

class BadLoadedFileTest : public ControlFlowTest, public ::testing::WithParamInterface<BadLoadedFile> {};

TEST_P(BadLoadedFileTest, IsReportedAndLeavesNoEntry) {
  WriteDosFile('C', "SUB/BAD.INF", GetParam().text);
  EXPECT_EQ(RunScript({"[Number1] := 1", "LoadScript C:\\SUB\\BAD.INF"}), 31);
  EXPECT_NE(PopupText().find(GetParam().shown), std::string::npos) << PopupText();
  EXPECT_NE(PopupText().find("On script line 2 "), std::string::npos) << PopupText();
  EXPECT_TRUE(In().controlFlow.scripts.empty());
}

// The first file has a line of 600 characters, which is too long. The second opens an InCase that
// is never closed.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLoadedFileTest,
    ::testing::Values(BadLoadedFile{"Beep\r\n" + std::string(600, 'x') + "\r\n", "Error Code 2189"},
                      BadLoadedFile{"InCase choice is\r\n=1: Beep\r\n", "Error Code 2242"}));

class BadLoadPathTest : public ControlFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadLoadPathTest, Is116) {
  EXPECT_EQ(RunScript({GetParam()}), 31);
  EXPECT_NE(PopupText().find("Error Code 2116"), std::string::npos) << PopupText();
  EXPECT_TRUE(In().controlFlow.scripts.empty());
}

// A path needs a drive, a backslash after it and an extension, and may hold no wildcards. Each
// case breaks one of these rules or leaves out the path or its directory.
INSTANTIATE_TEST_SUITE_P(Paths, BadLoadPathTest,
                         ::testing::Values("LoadScript", "LoadScript PART2.INF", "LoadScript C:PART2.INF",
                                           "LoadScript C:\\SUB\\PART2", "LoadScript C:\\SUB\\*.INF",
                                           "LoadScript C:\\SUB\\PART?.INF", "LoadScript \\SUB\\PART2.INF"));

// A file that cannot be opened leads to a question rather than a report. After a yes the script
// goes on, and executing the script that was not loaded does nothing.
TEST_F(Flow, UnreadableLoadScriptAsksWhetherToContinueAndLeavesNoEntry) {
  Load({"LoadScript C:\\SUB\\GONE.INF", "ExecuteScript GONE.INF", "[Number1] := 3"});
  EXPECT_EQ(Run(), std::nullopt);
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NE(questions_[0].find("unable to open script C:\\SUB\\GONE.INF"), std::string::npos) << questions_[0];
  EXPECT_NE(questions_[0].find("Continue installing?"), std::string::npos) << questions_[0];
  EXPECT_TRUE(In().controlFlow.scripts.empty());
  EXPECT_EQ(Number(1), 3);
}

TEST_F(Flow, UnreadableLoadScriptAnsweredNoEndsTheInstallation) {
  answerYes_ = false;
  Load({"LoadScript C:\\SUB\\GONE.INF", "[Number1] := 3"});
  // A no ends the run with the exit code set at that time, so a value other than the usual 31 is
  // put here to tell the two ends apart.
  In().run.exitCode = 12;
  EXPECT_EQ(Run(), 12);
  EXPECT_EQ(Number(1), 0);
}

TEST_F(Flow, ScrambledLoadedScriptIsRead) {
  const std::vector<std::uint8_t> plain = {'[', 'N', 'u', 'm', 'b', 'e', 'r', '1', ']', ' ', ':', '=', ' ', '4', '2', '\r', '\n'};
  // The file is written with the same key that the installer reads with; the two must match for
  // the text to come back.
  In().scrambleKey = kDefaultScrambleKey;
  const std::vector<std::uint8_t> file = MakeScrambledScriptFile(plain, In().scrambleKey);
  // The string is built from iterators because scrambled bytes may include zeros, at which a C
  // string would end.
  WriteDosFile('C', "SUB/HIDDEN.INF", std::string(file.begin(), file.end()));
  Load({"LoadScript C:\\SUB\\HIDDEN.INF", "ExecuteScript HIDDEN.INF", "[Number2] := [Number1]"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(2), 42);
}

TEST_F(Flow, UnLoadScriptRemovesTheNamedScriptButNeverTheMainOne) {
  WriteDosFile('C', "SUB/ONE.INF", "IncrementNumber [Number1]\r\n");
  WriteDosFile('C', "SUB/TWO.INF", "IncrementNumber [Number2]\r\n");
  Load({"[Number1] := 0", "[Number2] := 0", "LoadScript C:\\SUB\\ONE.INF", "LoadScript C:\\SUB\\TWO.INF", "UnLoadScript one.inf", "UnLoadScript INSTALL.INF",
        "ExecuteScript ONE.INF", "ExecuteScript TWO.INF"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(1), 0);
  EXPECT_EQ(Number(2), 1);
  ASSERT_EQ(In().controlFlow.scripts.size(), 1u);
  EXPECT_EQ(In().controlFlow.scripts[0]->name, "TWO.INF");
}

// The script leaves the list while its own lines are still being run, so those lines have to stay
// in memory until that run ends. The increment after the UnLoadScript proves it. The second
// ExecuteScript finds no script, so the count stays 1, and nothing is kept once the run is over.
TEST_F(Flow, ScriptUnloadingItselfWhileRunningFinishesSafely) {
  WriteDosFile('C', "SUB/ONCE.INF", "UnLoadScript ONCE.INF\r\nIncrementNumber [Number1]\r\n");
  Load({"LoadScript C:\\SUB\\ONCE.INF", "ExecuteScript ONCE.INF", "ExecuteScript ONCE.INF", "[Number2] := [Number1]"});
  EXPECT_EQ(Run(), std::nullopt) << PopupText();
  EXPECT_EQ(Number(2), 1);
  EXPECT_TRUE(In().controlFlow.scripts.empty());
  EXPECT_TRUE(In().controlFlow.retiredScripts.empty());
}

// ---- EndScript and SoLong ----

class EndTest : public ControlFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EndTest, QuietlyEndsAtOnceWithTheExitCode) {
  Load({"[QUILLMARExitCode] := 7", std::string(GetParam()) + " quietly", "[Number1] := 1"});
  // An unfinished installation would call for a closing notice, so the empty list of message boxes
  // shows that "quietly" held it back.
  In().run.completionStatus = CompletionStatus::kUnfinished;
  EXPECT_EQ(Run(), 7);
  EXPECT_TRUE(messageBoxes_.empty());
  EXPECT_EQ(Number(1), 0);
}

// The exit code is the same as for a quiet end; only the notice is added. In both forms the line
// after the statement never runs.
TEST_P(EndTest, OtherwiseShowsTheClosingNotices) {
  Load({"[QUILLMARExitCode] := 3", GetParam(), "[Number1] := 1"});
  In().run.completionStatus = CompletionStatus::kUnfinished;
  EXPECT_EQ(Run(), 3);
  ASSERT_EQ(messageBoxes_.size(), 1u);
  EXPECT_NE(messageBoxes_[0].find("The installation process is not complete."), std::string::npos) << messageBoxes_[0];
  EXPECT_EQ(Number(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Statements, EndTest, ::testing::Values("EndScript", "SoLong"));

}  // namespace
}  // namespace qm::test
