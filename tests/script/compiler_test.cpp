/*
 * Feeds small scripts to the compiler and compares what comes out: the opcode, case selector and
 * If depth of the line records, the final state and the sequence of reports. ReadLines turns text
 * into a StatementList, and Compile runs CompileScript on it with a new CompileState and
 * RecordingReporter, then hands all of them back. The classifier tests skip the pass and call
 * ClassifyStatement on one text. Tests that need one state across two scripts, or a pass without
 * its preparation, call CompilePass directly.
 */
#include "script/compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/keyword_table.h"
#include "script/script_reader.h"

namespace qm {
namespace {

// Records what the compiler shows, in order: "E<code>@<line>" for a compile
// error, "notice" for the -L notice, "break" for the closing line break and
// "bar <done>/<total>" for a progress bar redraw.
class RecordingReporter : public CompileReporter {
 public:
  void ReportStatementCompileError(int code, int line) override {
    events.push_back("E" + std::to_string(code) + "@" + std::to_string(line));
  }
  void ShowBlockKeywordNotice() override { events.push_back("notice"); }
  void EndErrorReport() override { events.push_back("break"); }
  void DrawProgress(std::uint32_t done, std::uint32_t total) override {
    events.push_back("bar " + std::to_string(done) + "/" + std::to_string(total));
  }

  // The compile errors only.
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const std::string& e : events) {
      // Tells errors by their capital E. No other event text here starts with one, and a new kind
      // must not either.
      if (e.front() == 'E') errors.push_back(e);
    }
    return errors;
  }

  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

StatementList ReadLines(const std::string& script) {
  StatementList list;
  ScriptReader reader(list, static_cast<std::uint32_t>(script.size()), {});
  // EXPECT is used because an ASSERT macro returns without a value and so cannot stand in a
  // function that returns a list.
  EXPECT_EQ(ReadScriptText(reader, script, false), ReadStatus::kOk);
  return list;
}

// Joins lines with CR LF.
std::string Script(std::initializer_list<const char*> lines) {
  std::string script;
  for (const char* line : lines) script += std::string(line) + "\r\n";
  return script;
}

// Holds everything by value, so a test can look at it after the compile is over. Compile fills the
// members by position, so their order matters there.
struct Compiled {
  CompileResult result;
  StatementList list;
  CompileState state;
  RecordingReporter reporter;
};

Compiled Compile(const std::string& script, CompileOptions options = {}, const CompileHooks& hooks = {}) {
  Compiled c{CompileResult::kCompiled, ReadLines(script), {}, {}};
  c.result = CompileScript(c.list, c.state, options, c.reporter, hooks);
  return c;
}

// Lines that the pass never reached show up as kOpUnknown, the same opcode a bad statement gets,
// so the reported events are needed to tell the two apart.
std::vector<int> Opcodes(const StatementList& list) {
  std::vector<int> opcodes;
  for (const ScriptLine& line : list) opcodes.push_back(line.opcode);
  return opcodes;
}

using Ops = std::vector<int>;

// One line classified on its own, with a fresh state.
int ClassifyAlone(std::string_view text) {
  CompileState state;
  ScriptLine record;
  RecordingReporter reporter;
  return ClassifyStatement(text, record, state, {}, reporter);
}

TEST(ClassifyStatement, EveryKeywordGivesItsOpcode) {
  for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
    const std::string keyword(KeywordText(opcode));
    SCOPED_TRACE(keyword);
    std::string upper = keyword;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ClassifyAlone(keyword), opcode);
    EXPECT_EQ(ClassifyAlone(upper), opcode);
    EXPECT_EQ(ClassifyAlone(keyword + " some argument"), opcode);
  }
}

TEST(ClassifyStatement, BlockOpenersOpenTheirBlock) {
  for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
    const char code = BlockCodeOf(opcode);
    CompileState state;
    ScriptLine record;
    RecordingReporter reporter;
    ClassifyStatement(KeywordText(opcode), record, state, {}, reporter);
    // Only a capital block code opens a block: CopyFiles with code 'B' leaves 'B' pending, while
    // its closer with 'b', or a keyword with a blank code, leaves ' '.
    EXPECT_EQ(state.pendingBlock, (code >= 'A' && code <= 'Z') ? code : ' ') << KeywordText(opcode);
  }
}

// The keyword lookup comes first and the search for ":=" only after it, so "Count := 5" is an
// assignment but "Count = 5" is nothing known.
TEST(ClassifyStatement, AssignmentsAndUnknownStatements) {
  EXPECT_EQ(ClassifyAlone("Count := 5"), kOpAssignment);
  EXPECT_EQ(ClassifyAlone("[MyVar]:=[Other]"), kOpAssignment);
  EXPECT_EQ(ClassifyAlone("Count = 5"), kOpUnknown);
  EXPECT_EQ(ClassifyAlone("Count"), kOpUnknown);
  // A keyword wins over ":=": built-in values are keywords of their own.
  EXPECT_EQ(ClassifyAlone("[QUILLMARExitCode] := 44"), 208);
  EXPECT_EQ(ClassifyAlone("[InstallationDirectory] := C:\\APP"), 207);
  EXPECT_EQ(ClassifyAlone("Beep := 1"), 9);
}

TEST(ClassifyStatement, FirstWordRules) {
  // A leading "." takes two characters as the word.
  EXPECT_EQ(ClassifyAlone(".CHello"), 1);
  EXPECT_EQ(ClassifyAlone(".lLeft text"), 3);
  EXPECT_EQ(ClassifyAlone(".X text"), kOpUnknown);
  // "[POINT" with any suffix is a label.
  EXPECT_EQ(ClassifyAlone("[POINT7]"), op::kPoint);
  EXPECT_EQ(ClassifyAlone("[point_start]"), op::kPoint);
  // One character short of the "[POINT" prefix, so neither the label rule nor the keyword table
  // matches.
  EXPECT_EQ(ClassifyAlone("[POIN"), kOpUnknown);
  // EndScript is a prefix comparison.
  EXPECT_EQ(ClassifyAlone("EndScriptNow"), op::kEndScript);
  EXPECT_EQ(ClassifyAlone("endscript Quietly"), op::kEndScript);
  // Words are cut at 40 characters.
  EXPECT_EQ(ClassifyAlone(std::string(45, 'x') + " := 1"), kOpAssignment);
  // Only blanks separate the keyword.
  EXPECT_EQ(ClassifyAlone("Beep,"), kOpUnknown);
  EXPECT_EQ(ClassifyAlone("   Beep"), 9);
}

TEST(ClassifyStatement, MarkerLinesSetTheirFlags) {
  CompileState state;
  ScriptLine record;
  RecordingReporter reporter;
  // This marker is not in the keyword table. It sets its flag while being classified and then
  // counts as an empty line.
  EXPECT_EQ(ClassifyStatement("DirectoryAssignmentChecking", record, state, {}, reporter), kOpNoStatement);
  EXPECT_TRUE(state.flags.directoryAssignmentChecking);
  EXPECT_FALSE(state.flags.testMode);
  EXPECT_EQ(ClassifyStatement("testmode", record, state, {}, reporter), op::kTestMode);
  EXPECT_TRUE(state.flags.testMode);
  EXPECT_FALSE(state.flags.delayScreenDraw);
  EXPECT_EQ(ClassifyStatement("DelayScreenDraw", record, state, {}, reporter), op::kDelayScreenDraw);
  EXPECT_TRUE(state.flags.delayScreenDraw);

  // A second state shows how the markers treat a longer word. DelayScreenDraw and
  // DirectoryAssignmentChecking are matched as prefixes and still set their flags; TestMode needs
  // the whole word. DelayScreenDrawing sets its flag even though its opcode is kOpUnknown.
  CompileState other;
  EXPECT_EQ(ClassifyStatement("DelayScreenDrawing", record, other, {}, reporter), kOpUnknown);
  EXPECT_TRUE(other.flags.delayScreenDraw);
  EXPECT_EQ(ClassifyStatement("TestModeX", record, other, {}, reporter), kOpUnknown);
  EXPECT_FALSE(other.flags.testMode);
  EXPECT_EQ(ClassifyStatement("directoryassignmentcheckingPlease", record, other, {}, reporter), kOpNoStatement);
  EXPECT_TRUE(other.flags.directoryAssignmentChecking);
  // Two of the lines above were unknown, yet nothing was reported: error 25 comes from the pass,
  // not from the classifier.
  EXPECT_TRUE(reporter.events.empty());
}

// Outside a block, blank text is no statement; with a block pending it is data like the lines
// around it.
TEST(ClassifyStatement, EmptyRestDependsOnTheOpenBlock) {
  CompileState state;
  ScriptLine record;
  RecordingReporter reporter;
  EXPECT_EQ(ClassifyStatement("   ", record, state, {}, reporter), kOpNoStatement);
  state.pendingBlock = 'B';
  EXPECT_EQ(ClassifyStatement("   ", record, state, {}, reporter), kOpBlockContent);
}

struct SelectorCase {
  const char* text;
  // 0 means that no valid selector was found, so 0 is not usable as a case number.
  int selector;
};

// Accepted are numbers from 1 to 255, ESC as 246 and F2 to F10 as 245 plus the key number, so F5
// gives 250. Keys and numbers share one range: "=255:" and "=F10:" both give 255. Blanks may stand
// around the value but not inside a key name, and the colon is required.
TEST(ParseCaseSelector, Table) {
  const SelectorCase cases[] = {
      {"=3:", 3},       {"= 3 :", 3},     {"=3: Beep", 3},  {"=1:", 1},     {"=255:", 255},  {"=256:", 0},
      {"=0:", 0},       {"=007:", 7},     {"=3", 0},        {"=3 x:", 0},   {"=x:", 0},      {"=", 0},
      {"=   ", 0},      {"=ESC:", 246},   {"=esc :", 246},  {"= Esc:", 246}, {"=ESC1:", 0},   {"=ES:", 0},
      {"=F2:", 247},    {"=f5:", 250},    {"=F10:", 255},   {"=F 5:", 0},   {"=F1:", 0},     {"=F0:", 0},
      {"=F11:", 0},     {"=F:", 0},       {"=F300:", 0},    {"3:", 0},      {"", 0},         {"=-1:", 0},
  };
  for (const SelectorCase& c : cases) EXPECT_EQ(ParseCaseSelector(c.text), c.selector) << c.text;
}

TEST(CompileScript, BlockContentUpToTheCloser) {
  Compiled c = Compile(Script({"copyfiles A:\\ C:\\APP", "  Beep", "EndIf", "README.TXT", "EndCopyFiles", "Beep"}));
  EXPECT_EQ(c.result, CompileResult::kCompiled);
  EXPECT_EQ(Opcodes(c.list), (Ops{18, kOpBlockContent, kOpBlockContent, kOpBlockContent, 46, 9}));
  // The EndIf inside the block is data: no If depth changes, no error.
  EXPECT_TRUE(c.reporter.Errors().empty());
  EXPECT_EQ(c.state.ifDepth, 0);
  EXPECT_EQ(c.state.pendingBlock, ' ');
}

// Only the closer with the block's own letter ends it. QueFiles opens 'K', so EndCopyFiles with
// 'b' is data and EndQueFiles with 'k' closes.
TEST(CompileScript, OtherClosersAreBlockContent) {
  Compiled c = Compile(Script({"QueFiles", "EndCopyFiles", "EndQueFiles"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{117, kOpBlockContent, 60}));
  EXPECT_EQ(c.result, CompileResult::kCompiled);
}

TEST(CompileScript, EveryBlockPairCloses) {
  for (int opener = 0; opener < kKeywordCount; ++opener) {
    const char code = BlockCodeOf(opener);
    if (code < 'A' || code > 'Z') continue;
    const std::string closer = "End" + std::string(KeywordText(opener));
    Compiled c = Compile(std::string(KeywordText(opener)) + "\r\nsome data\r\n" + closer + "\r\n");
    EXPECT_EQ(c.result, CompileResult::kCompiled) << closer;
    EXPECT_EQ(Opcodes(c.list), (Ops{opener, kOpBlockContent, FindKeyword(closer)})) << closer;
  }
}

TEST(CompileScript, LabelsAndTheirNames) {
  std::vector<std::pair<std::string, int>> checked;
  CompileHooks hooks;
  hooks.checkLabelName = [&](std::string_view name, int line) {
    checked.emplace_back(std::string(name), line);
    return true;
  };
  Compiled c = Compile(Script({"[POINT7]", ":Start here", "GoTo Start"}), {}, hooks);
  EXPECT_EQ(Opcodes(c.list), (Ops{op::kPoint, op::kPoint, op::kGoTo}));
  // Only the ":" form is passed to the hook, with its first word and its line; "[POINT7]" gets the
  // label opcode unchecked.
  EXPECT_EQ(checked, (std::vector<std::pair<std::string, int>>{{"Start", 2}}));
}

// The ":" is tested before the open block, so a data line that starts with a colon is taken as a
// label.
TEST(CompileScript, LabelInsideABlockIsStillALabel) {
  Compiled c = Compile(Script({"CopyFiles", ":Here", "EndCopyFiles"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{18, op::kPoint, 46}));
}

TEST(CompileScript, NameChecksThatEndTheRun) {
  CompileHooks hooks;
  std::vector<std::pair<std::string, int>> procedures;
  hooks.checkProcedureName = [&](std::string_view name, int line) {
    procedures.emplace_back(std::string(name), line);
    return name != "Bad";
  };
  Compiled fine = Compile(Script({"Procedure   Setup  now", "EndProcedure"}), {}, hooks);
  EXPECT_EQ(fine.result, CompileResult::kCompiled);
  Compiled bad = Compile(Script({"Beep", "Procedure Bad", "Bogus", "EndProcedure"}), {}, hooks);
  EXPECT_EQ(bad.result, CompileResult::kEndedByHook);
  // Both runs add to the same list. The name is the first word after Procedure, whatever the
  // number of blanks, so "Setup" comes without "now".
  EXPECT_EQ(procedures, (std::vector<std::pair<std::string, int>>{{"Setup", 1}, {"Bad", 2}}));
  // The pass stopped at once: the unknown line after it was never reported.
  EXPECT_TRUE(bad.reporter.events.empty());
  EXPECT_EQ(bad.list[2].opcode, kOpUnknown);

  CompileHooks labelHooks;
  labelHooks.checkLabelName = [](std::string_view, int) { return false; };
  Compiled label = Compile(Script({":Number1", "Bogus"}), {}, labelHooks);
  EXPECT_EQ(label.result, CompileResult::kEndedByHook);
  EXPECT_TRUE(label.reporter.events.empty());
}

// The selector has to be taken off before the name is read; otherwise the second word of the line
// would be "Procedure" and not "Inner".
TEST(CompileScript, ProcedureNameAfterAnInCaseSelector) {
  CompileHooks hooks;
  std::string seen;
  hooks.checkProcedureName = [&](std::string_view name, int) {
    seen = name;
    return true;
  };
  Compile(Script({"InCase choice is", "=1: Procedure Inner", "EndProcedure", "EndInCase"}), {}, hooks);
  EXPECT_EQ(seen, "Inner");
}

TEST(CompileScript, AssignmentAndUnknownLine) {
  Compiled c = Compile(Script({"Count := 5", "Count = 5"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{kOpAssignment, kOpUnknown}));
  EXPECT_EQ(c.reporter.events, (Events{"E25@2", "break"}));
  EXPECT_EQ(c.result, CompileResult::kErrorsReported);
}

// "=ESC:" with nothing after it starts a branch and is no statement itself, so the Beep below it
// belongs to 246. "=F1:" is no valid selector, which makes the whole line unknown although Beep
// follows.
TEST(CompileScript, InCaseSelectors) {
  Compiled c = Compile(Script({"InCase choice is", "=3: Beep", "Delay 5", "=ESC:", "Beep", "=F1: Beep", "EndInCase",
                               "Beep"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{op::kInCase, 9, 27, kOpNoStatement, 9, kOpUnknown, op::kEndInCase, 9}));
  std::vector<int> selectors;
  for (const ScriptLine& line : c.list) selectors.push_back(line.caseSelector);
  // A rejected selector leaves the record with the current one; EndInCase
  // belongs to the last branch; lines after it to none.
  EXPECT_EQ(selectors, (std::vector<int>{0, 3, 3, 246, 246, 246, 246, 0}));
  EXPECT_EQ(c.reporter.events, (Events{"E25@6", "break"}));
}

// After InCase the first line must carry a selector, and EndInCase is no exception. It is not
// taken as a closer, so the depth stays at 1; error 155 does not follow because the pass has
// already reported an error.
TEST(CompileScript, InCaseLineWithoutSelectorIsUnknown) {
  Compiled c = Compile(Script({"InCase choice is", "EndInCase"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{op::kInCase, kOpUnknown}));
  EXPECT_EQ(c.reporter.events, (Events{"E25@2", "break"}));
  EXPECT_EQ(c.state.inCaseDepth, 1);
}

TEST(CompileScript, SelectorWithAssignment) {
  Compiled c = Compile(Script({"InCase choice is", "=2: Count := 1", "EndInCase"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{op::kInCase, kOpAssignment, op::kEndInCase}));
  EXPECT_EQ(c.list[1].caseSelector, 2);
  EXPECT_EQ(c.result, CompileResult::kCompiled);
}

TEST(CompileScript, IfDepthsOfTheRecords) {
  Compiled c = Compile(Script({"Beep", "If A", "If B", "Else", "EndIf", "EndIf", "Beep"}));
  std::vector<int> depths;
  for (const ScriptLine& line : c.list) depths.push_back(line.ifDepth);
  // The depth rises before an If is recorded and falls only after its EndIf is, so both carry the
  // depth of the lines they enclose.
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 2, 2, 1, 0}));
  EXPECT_EQ(c.result, CompileResult::kCompiled);
}

// Nothing after EndScript is looked at, so the unknown word, the open If and the open block raise
// neither errors nor end checks.
TEST(CompileScript, EndScriptStopsThePass) {
  Compiled c = Compile(Script({"Beep", "EndScriptNow", "Bogus", "If X", "CopyFiles"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{9, op::kEndScript, kOpUnknown, kOpUnknown, kOpUnknown}));
  EXPECT_EQ(c.result, CompileResult::kCompiled);
  EXPECT_TRUE(c.reporter.events.empty());
}

TEST(CompileScript, EndScriptInsideABlockStopsToo) {
  Compiled c = Compile(Script({"CopyFiles", "a.txt", "EndScript"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{18, kOpBlockContent, op::kEndScript}));
  // The last classified line before EndScript was block content.
  EXPECT_EQ(c.reporter.events, (Events{"E219@1"}));
}

TEST(CompileScript, EmptyLinesAndComments) {
  Compiled c = Compile(Script({"", ";; comment", "Beep", "DirectoryAssignmentChecking"}));
  EXPECT_EQ(Opcodes(c.list), (Ops{kOpNoStatement, kOpNoStatement, 9, kOpNoStatement}));
  // Beep is the third line of the script but its record holds 2, while reported line numbers count
  // from 1.
  EXPECT_EQ(c.list[2].line, 2);
  EXPECT_TRUE(c.state.flags.directoryAssignmentChecking);
}

TEST(CompileScript, BootFileBits) {
  Compiled c = Compile(Script({"ModifyConfigSys", "FILES=30", "EndModifyConfigSys", "ModifyStartupCmd",
                               "EndModifyStartupCmd"}));
  EXPECT_EQ(c.state.flags.bootFiles, kModifiesConfigSys | kModifiesStartupCmd);
  Compiled all = Compile(Script({"ModifyAutoexecBat", "EndModifyAutoexecBat", "ModifyConfigSys",
                                 "EndModifyConfigSys", "ModifyStartupCmd", "EndModifyStartupCmd"}));
  EXPECT_EQ(all.state.flags.bootFiles, 7);
  // The bit is set by the closer, so an opener alone leaves 0.
  EXPECT_EQ(Compile(Script({"ModifyAutoexecBat"})).state.flags.bootFiles, 0);
}

struct ErrorCase {
  const char* name;
  std::vector<const char*> lines;
  Events events;
  CompileResult result;
};

// Errors found during the pass are followed by "break" and give kErrorsReported. End checks run
// only when there were none, report one error without a break and give kEndCheckFailed. Blocks and
// InCase name a line, here the latest InCase at 4; If and Procedure use 0.
TEST(CompileScript, EveryCompileErrorWithItsLine) {
  const ErrorCase cases[] = {
      {"exit outside procedure", {"Beep", "Exit"}, {"E6@2", "break"}, CompileResult::kErrorsReported},
      {"exit inside procedure", {"Procedure P", "Exit", "EndProcedure"}, {}, CompileResult::kCompiled},
      {"unknown statement", {"Beep", "Frobnicate"}, {"E25@2", "break"}, CompileResult::kErrorsReported},
      {"incase without end", {"Beep", "InCase a", "=1: Beep", "InCase b", "=2: Beep", "EndInCase"},
       {"E155@4"}, CompileResult::kEndCheckFailed},
      {"endif without if", {"Beep", "EndIf"}, {"E204@2", "break"}, CompileResult::kErrorsReported},
      {"endprocedure without procedure", {"EndProcedure"}, {"E205@1", "break"}, CompileResult::kErrorsReported},
      {"if without endif", {"If A", "Beep"}, {"E217@0"}, CompileResult::kEndCheckFailed},
      {"procedure without end", {"Procedure P", "Beep"}, {"E218@0"}, CompileResult::kEndCheckFailed},
      {"script ends in block", {"Beep", "QueFiles", "PROG.EXE"}, {"E219@2"}, CompileResult::kEndCheckFailed},
      {"block opener last", {"Beep", "QueFiles"}, {}, CompileResult::kCompiled},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script;
    // Script takes an initializer_list, which cannot be made from the stored vector, so the lines
    // are joined here.
    for (const char* line : c.lines) script += std::string(line) + "\r\n";
    Compiled compiled = Compile(script);
    EXPECT_EQ(compiled.reporter.events, c.events);
    EXPECT_EQ(compiled.result, c.result);
  }
}

TEST(CompileScript, IfNestingLimit) {
  std::string script;
  for (int i = 0; i < 256; ++i) script += "If A\r\n";
  Compiled c = Compile(script);
  // Depth 255 is the limit. The 256th If is reported and leaves the depth alone, and the 255 open
  // ones go unreported because errors of the pass rule out the end checks.
  EXPECT_EQ(c.reporter.events, (Events{"E206@256", "break"}));
  EXPECT_EQ(c.state.ifDepth, 255);
  EXPECT_EQ(c.list.back().ifDepth, 255);
}

TEST(CompileScript, ProcedureNestingLimit) {
  std::string script;
  for (int i = 0; i < 257; ++i) script += "Procedure P\r\n";
  Compiled c = Compile(script);
  // Each Procedure past the limit is reported again, since the depth stays at 255.
  EXPECT_EQ(c.reporter.events, (Events{"E207@256", "E207@257", "break"}));
  EXPECT_EQ(c.state.procedureDepth, 255);
}

TEST(CompileScript, TwentyUnknownStatementsAreAllReported) {
  std::string script;
  for (int i = 0; i < 20; ++i) script += "Bogus\r\n";
  script += "If A\r\n";
  Compiled c = Compile(script);
  ASSERT_EQ(c.reporter.events.size(), 21u);
  EXPECT_EQ(c.reporter.events.front(), "E25@1");
  EXPECT_EQ(c.reporter.events[19], "E25@20");
  EXPECT_EQ(c.reporter.events.back(), "break");
  EXPECT_EQ(c.result, CompileResult::kErrorsReported);
}

TEST(CompileScript, TheTwentyFirstUnknownStatementEndsThePass) {
  std::string script;
  for (int i = 0; i < 21; ++i) script += "Bogus\r\n";
  script += "EndIf\r\nBogus\r\n";
  Compiled c = Compile(script);
  ASSERT_EQ(c.reporter.events.size(), 22u);
  EXPECT_EQ(c.reporter.events[20], "E25@21");
  EXPECT_EQ(c.reporter.events[21], "E208@0");
  EXPECT_EQ(c.result, CompileResult::kTooManyUnknown);
  EXPECT_EQ(c.list[21].opcode, kOpUnknown);
}

TEST(CompileScript, ErrorsOfThePassComeBeforeTheEndChecks) {
  // Reported errors end the run with a line break; no end check runs.
  Compiled c = Compile(Script({"If A", "InCase a", "=1: Beep", "Procedure P", "EndIf", "EndIf", "QueFiles", "x"}));
  EXPECT_EQ(c.reporter.events, (Events{"E204@6", "break"}));
}

TEST(CompileScript, EndChecksInTheirOrder) {
  // Open block content, InCase, If and Procedure: only the block is reported.
  EXPECT_EQ(Compile(Script({"Procedure P", "If A", "InCase a", "=1: Beep", "QueFiles", "x"})).reporter.events,
            (Events{"E219@5"}));
  // InCase before If and Procedure.
  EXPECT_EQ(Compile(Script({"Procedure P", "If A", "InCase a", "=1: Beep"})).reporter.events, (Events{"E155@3"}));
  // If before Procedure.
  EXPECT_EQ(Compile(Script({"Procedure P", "If A"})).reporter.events, (Events{"E217@0"}));
  EXPECT_EQ(Compile(Script({"Procedure P"})).reporter.events, (Events{"E218@0"}));
}

TEST(CompileScript, BlockWarningWithMinusL) {
  CompileOptions options;
  options.warnKeywordsInBlocks = true;
  Compiled c = Compile(Script({"CopyFiles", "a.txt", "Beep", "PopUp", "EndCopyFiles", "TextBox", "Beep",
                               "EndTextBox"}),
                       options);
  EXPECT_EQ(c.reporter.events, (Events{"E246@3", "notice"}));
  EXPECT_EQ(c.result, CompileResult::kCompiled);
  EXPECT_TRUE(c.state.blockKeywordWarned);

  // The closer itself is a keyword found inside the block.
  Compiled closer = Compile(Script({"QueFiles", "a.exe", "EndQueFiles"}), options);
  EXPECT_EQ(closer.reporter.events, (Events{"E246@3", "notice"}));
  EXPECT_EQ(Opcodes(closer.list), (Ops{117, kOpBlockContent, 60}));

  // Without -L nothing is shown.
  EXPECT_TRUE(Compile(Script({"CopyFiles", "Beep", "EndCopyFiles"})).reporter.events.empty());
}

TEST(CompileScript, HooksRunBeforeThePassInOrder) {
  std::vector<std::string> calls;
  CompileHooks hooks;
  hooks.resetKeyBindings = [&] { calls.push_back("keys"); };
  hooks.compileDefineVariables = [&](StatementList& list) {
    calls.push_back("variables " + std::to_string(list.size()));
    // The pass has not run yet.
    EXPECT_EQ(list[0].opcode, kOpUnknown);
    return true;
  };
  hooks.checkLabelName = [&](std::string_view name, int) {
    calls.push_back("label " + std::string(name));
    return true;
  };
  Compiled c = Compile(Script({"DefineVariables", "[A]", "EndDefineVariables", ":L"}), {}, hooks);
  EXPECT_EQ(calls, (std::vector<std::string>{"keys", "variables 4", "label L"}));
  EXPECT_EQ(c.result, CompileResult::kCompiled);

  CompileHooks failing;
  // A hook that returns false before the pass ends the run with no line classified, so "Bogus" is
  // not reported.
  failing.compileDefineVariables = [](StatementList&) { return false; };
  Compiled ended = Compile(Script({"Bogus"}), {}, failing);
  EXPECT_EQ(ended.result, CompileResult::kEndedByHook);
  EXPECT_EQ(ended.list[0].opcode, kOpUnknown);
  EXPECT_TRUE(ended.reporter.events.empty());
}

TEST(CompileScript, ProgressBarFollowsTheNonEmptyLines) {
  CompileOptions options;
  options.progressShown = true;
  std::string script;
  for (int i = 0; i < 40; ++i) script += (i % 2 == 0) ? "Beep\r\n" : "\r\n";
  Compiled c = Compile(script, options);
  // 40 lines, 20 of them non-empty: a redraw each time the count passes a
  // twentieth (2 lines), then the bar is filled.
  Events expected;
  // The count covers non-empty lines, the total all 40. Redraws come at 3, 5 and so on to 19, each
  // just past a multiple of 2; the 20th line draws nothing. The final bar uses the total, since
  // the count alone would stop at half.
  for (int count = 3; count <= 19; count += 2) expected.push_back("bar " + std::to_string(count) + "/40");
  expected.push_back("bar 40/40");
  EXPECT_EQ(c.reporter.events, expected);
}

TEST(CompileScript, ProgressBarStopsAfterAnError) {
  CompileOptions options;
  options.progressShown = true;
  // The bar is redrawn as a line is counted, before it is classified.
  Compiled c = Compile(Script({"Beep", "Bogus", "Beep", "Beep"}), options);
  // A twentieth of 4 lines is less than one, so each line redraws. After the error there are no
  // more redraws, and the bar is not filled at the end.
  EXPECT_EQ(c.reporter.events, (Events{"bar 1/4", "bar 2/4", "E25@2", "break"}));

  Compiled ended = Compile(Script({"Beep", "Beep", "EndScript", "x", "x", "x"}), options);
  ASSERT_FALSE(ended.reporter.events.empty());
  EXPECT_EQ(ended.reporter.events.back(), "bar 6/6");
}

TEST(CompileScript, NoProgressBarUnlessShown) {
  EXPECT_TRUE(Compile(Script({"Beep", "Beep", "Beep"})).reporter.events.empty());
}

TEST(CompilePass, StateCarriesIntoTheNextScript) {
  // A block still open when the main script stops at EndScript stays open for
  // a script compiled later in the same run.
  CompileState state;
  RecordingReporter reporter;
  StatementList main = ReadLines(Script({"CopyFiles", "EndScript"}));
  // Compile would make a new state, so the pass is called directly. The open block gives no error
  // 219 here, as the last line before EndScript was the opener and not data.
  ASSERT_EQ(CompilePass(main, state, {}, reporter, {}), CompileResult::kCompiled);
  StatementList executed = ReadLines(Script({"Beep", "EndCopyFiles", "Beep"}));
  EXPECT_EQ(CompilePass(executed, state, {}, reporter, {}), CompileResult::kCompiled);
  EXPECT_EQ(Opcodes(executed), (Ops{kOpBlockContent, 46, 9}));
}

TEST(CompileReporter, ArgumentsOfTheCompileErrorMessage) {
  // The message number is the code plus 2000, so 25 becomes "2025".
  EXPECT_EQ(StatementCompileErrorArguments(25, 3), (std::array<std::string, 2>{"2025", "3"}));
  EXPECT_EQ(StatementCompileErrorArguments(208, 0), (std::array<std::string, 2>{"2208", "0"}));
}

// CompileScript calls these two hooks ahead of the pass. CompilePass leaves them out, so a further
// script can be compiled without resetting the key bindings.
TEST(CompilePass, DoesNotResetKeyBindingsOrProcessVariables) {
  bool called = false;
  CompileHooks hooks;
  hooks.resetKeyBindings = [&] { called = true; };
  hooks.compileDefineVariables = [&](StatementList&) {
    called = true;
    return true;
  };
  CompileState state;
  RecordingReporter reporter;
  StatementList list = ReadLines(Script({"Beep"}));
  EXPECT_EQ(CompilePass(list, state, {}, reporter, hooks), CompileResult::kCompiled);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace qm
