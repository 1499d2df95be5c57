/*
 * Checks the keyword table in two ways. The list kExpected states the spelling, block code and
 * owner of each opcode, and the first two tests compare the table, its accessor functions and the
 * case-blind search with it row by row. The other tests look at rules between rows or outside the
 * table: block letters pair off, special opcodes have no keyword, and the named opcode constants
 * agree with the search. Table and list have to change together, since a difference in any column
 * fails.
 */
#include "script/keyword_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace qm {
namespace {

using Owner = StatementOwner;

// One row states all that is checked for an opcode. A keyword added to the table needs a row here
// too, as the first test compares the two counts before anything else.
struct ExpectedKeyword {
  // Used as the index into the table, so the position of a row in this list has no effect on the
  // comparison. Inserting a keyword in the middle of the table shifts every later opcode and shows
  // up as mismatches from there on.
  int opcode;
  // Written with the exact capitals. The search ignores case, but KeywordText and StatementIs do
  // not, so "DosCommand" for "DOSCommand" would pass the one and fail the others. "[POINT" has no
  // closing bracket because it is the start of labels such as "[POINT7]".
  const char* keyword;
  // A capital letter opens a block, the same letter in lower case closes it, and a blank does
  // neither. The opcodes of a pair follow no fixed distance: CopyFiles is 18 and EndCopyFiles 46,
  // both B, while QueFiles is 117 and EndQueFiles 60, both K. If and EndIf have blanks, since
  // their nesting is counted as a depth instead.
  char blockCode;
  // Each row with a small block letter has kNoAction, even where its opener has another owner, as
  // with CopyFiles (kPlainCopy) and EndCopyFiles. EndIf, EndInCase, EndProcedure, EndScript and
  // EndWhile have blank codes and belong to kControlFlow.
  Owner owner;
};

// Every keyword of the language with its opcode, block code and owner.
constexpr ExpectedKeyword kExpected[] = {
    {0, "<<<<<BREAK>>>>>", ' ', Owner::kNoAction},
    {1, ".C", ' ', Owner::kTextAndCounters},
    {2, ".I", ' ', Owner::kNotAvailable},
    {3, ".L", ' ', Owner::kTextAndCounters},
    {4, ".R", ' ', Owner::kTextAndCounters},
    {5, ".T", ' ', Owner::kTextAndCounters},
    {6, "AddFiles", 'P', Owner::kNoAction},
    {7, "AppendFile", 'A', Owner::kFileStatements},
    {8, "Arc", ' ', Owner::kNoAction},
    {9, "Beep", ' ', Owner::kTextAndCounters},
    {10, "BrowseFile", ' ', Owner::kFileStatements},
    {11, "FinishLibrary", ' ', Owner::kNotAvailable},
    {12, "BuildProgramGroup", 'R', Owner::kNotAvailable},
    {13, "CallDLL", ' ', Owner::kNotAvailable},
    {14, "ChangeDirectoryTo", ' ', Owner::kFileStatements},
    {15, "Chord", ' ', Owner::kNotAvailable},
    {16, "ClearScreen", ' ', Owner::kScreen},
    {17, "CloseCopyWindow", ' ', Owner::kCopyEngine},
    {18, "CopyFiles", 'B', Owner::kPlainCopy},
    {19, "CopyTree", ' ', Owner::kPlainCopy},
    {20, "CreateDirectoryIfNecessary", ' ', Owner::kFileStatements},
    {21, "CreateFile", ' ', Owner::kFileStatements},
    {22, "DecrementNumber", ' ', Owner::kTextAndCounters},
    {23, "DecrementString", ' ', Owner::kTextAndCounters},
    {24, "DecryptString", ' ', Owner::kTextAndCounters},
    {25, "DefineDrive", ' ', Owner::kMachineSurvey},
    {26, "DefineVariables", 'C', Owner::kVariableStore},
    {27, "Delay", ' ', Owner::kTextAndCounters},
    {28, "DelayScreenDraw", ' ', Owner::kCompileMarker},
    {29, "DeleteDirectory", ' ', Owner::kFileStatements},
    {30, "DeleteFiles", 'D', Owner::kFileStatements},
    {31, "DetermineInstallationDirectory", ' ', Owner::kInstallationTarget},
    {32, "DetermineInstallationDrive", ' ', Owner::kInstallationTarget},
    {33, "Dialog", 'E', Owner::kDialogs},
    {34, "DialogMultiple", 'S', Owner::kNoAction},
    {35, "DialogResource", 'T', Owner::kNotAvailable},
    {36, "DirectoryInquiry", ' ', Owner::kInstallationTarget},
    {37, "DirectoryIsEmpty", ' ', Owner::kNoAction},
    {38, "Do", ' ', Owner::kControlFlow},
    {39, "DOSCommand", ' ', Owner::kPrograms},
    {40, "Ellipse", ' ', Owner::kNotAvailable},
    {41, "Else", ' ', Owner::kControlFlow},
    {42, "EncryptString", ' ', Owner::kTextAndCounters},
    {43, "EndAddFiles", 'p', Owner::kNoAction},
    {44, "EndAppendFile", 'a', Owner::kNoAction},
    {45, "EndBuildProgramGroup", 'r', Owner::kNoAction},
    {46, "EndCopyFiles", 'b', Owner::kNoAction},
    {47, "EndDefineVariables", 'c', Owner::kNoAction},
    {48, "EndDeleteFiles", 'd', Owner::kNoAction},
    {49, "EndDialog", 'e', Owner::kNoAction},
    {50, "EndDialogMultiple", 's', Owner::kNoAction},
    {51, "EndDialogResource", 't', Owner::kNoAction},
    {52, "EndExcludeFiles", 'q', Owner::kNoAction},
    {53, "EndGetMenuChoice", 'f', Owner::kNoAction},
    {54, "EndIf", ' ', Owner::kControlFlow},
    {55, "EndInCase", ' ', Owner::kControlFlow},
    {56, "EndModifyAutoexecBat", 'g', Owner::kNoAction},
    {57, "EndModifyConfigSys", 'h', Owner::kNoAction},
    {58, "EndModifyStartupCmd", 'i', Owner::kNoAction},
    {59, "EndModifyTextFile", 'j', Owner::kNoAction},
    {60, "EndQueFiles", 'k', Owner::kNoAction},
    {61, "EndProcedure", ' ', Owner::kControlFlow},
    {62, "EndProgramManagerDDE", 'u', Owner::kNoAction},
    {63, "EndRejectActiveDevices", 'l', Owner::kNoAction},
    {64, "EndScript", ' ', Owner::kControlFlow},
    {65, "EndSetSupportInformation", 'm', Owner::kNoAction},
    {66, "EndTextBox", 'n', Owner::kNoAction},
    {67, "EndUnQueFiles", 'o', Owner::kNoAction},
    {68, "EndWhile", ' ', Owner::kControlFlow},
    {69, "ExamineTextFile", ' ', Owner::kTextFileQuestions},
    {70, "ExcludeFiles", 'Q', Owner::kNoAction},
    {71, "ExecuteScript", ' ', Owner::kControlFlow},
    {72, "Exit", ' ', Owner::kControlFlow},
    {73, "ExitToDOS", ' ', Owner::kPrograms},
    {74, "ExitToOS", ' ', Owner::kPrograms},
    {75, "ExitWindows", ' ', Owner::kNoAction},
    {76, "ForceError", ' ', Owner::kErrorReporting},
    {77, "ForgetTextFile", ' ', Owner::kTextFileQuestions},
    {78, "GetMenuChoice", 'F', Owner::kMenus},
    {79, "GetPrivateProfileString", ' ', Owner::kNotAvailable},
    {80, "GetProfileString", ' ', Owner::kNotAvailable},
    {81, "GetQuedFiles", ' ', Owner::kFileQueue},
    {82, "GoTo", ' ', Owner::kControlFlow},
    {83, "GoToXY", ' ', Owner::kPrompts},
    {84, "HideBitMap", ' ', Owner::kNotAvailable},
    {85, "If", ' ', Owner::kControlFlow},
    {86, "InCase", ' ', Owner::kControlFlow},
    {87, "IncrementNumber", ' ', Owner::kTextAndCounters},
    {88, "IncrementString", ' ', Owner::kTextAndCounters},
    {89, "InstallSeries", ' ', Owner::kMediaPrompts},
    {90, "LineTo", ' ', Owner::kNoAction},
    {91, "LetButton", ' ', Owner::kControlFlow},
    {92, "LoadBitMap", ' ', Owner::kNotAvailable},
    {93, "LoadDLL", ' ', Owner::kNotAvailable},
    {94, "LoadScript", ' ', Owner::kControlFlow},
    {95, "Logging", ' ', Owner::kLogFile},
    {96, "MainMemory", ' ', Owner::kNoAction},
    {97, "MediaCount", ' ', Owner::kNotAvailable},
    {98, "MediaIsEmpty", ' ', Owner::kNotAvailable},
    {99, "MediaIsFormatted", ' ', Owner::kNotAvailable},
    {100, "MediaIsWriteProtected", ' ', Owner::kNotAvailable},
    {101, "ModifyAutoexecBat", 'G', Owner::kBootFiles},
    {102, "ModifyConfigSys", 'H', Owner::kBootFiles},
    {103, "ModifyStartupCmd", 'I', Owner::kBootFiles},
    {104, "ModifyTextFile", 'J', Owner::kBootFiles},
    {105, "MoveTo", ' ', Owner::kNotAvailable},
    {106, "NoSysFileConfirmation", ' ', Owner::kBootFiles},
    {107, "OpenCopyWindow", ' ', Owner::kCopyEngine},
    {108, "OSCommand", ' ', Owner::kPrograms},
    {109, "PatchFile", ' ', Owner::kNoAction},
    {110, "PathLineNumber", ' ', Owner::kNoAction},
    {111, "Pie", ' ', Owner::kNotAvailable},
    {112, "PopUp", ' ', Owner::kPrompts},
    {113, "PressAnyKey", ' ', Owner::kPrompts},
    {114, "Procedure", ' ', Owner::kControlFlow},
    {115, "ProgramManagerDDE", 'U', Owner::kNotAvailable},
    {116, "QueAllFiles", ' ', Owner::kFileQueue},
    {117, "QueFiles", 'K', Owner::kFileQueue},
    {118, "QueFileGroup", ' ', Owner::kFileQueue},
    {119, "Reboot", ' ', Owner::kPrograms},
    {120, "Rectangle", ' ', Owner::kNotAvailable},
    {121, "RefreshDriveMap", ' ', Owner::kNotAvailable},
    {122, "RejectActiveDevices", 'L', Owner::kBootFiles},
    {123, "RemoveBitmap", ' ', Owner::kNotAvailable},
    {124, "RenameDirectory", ' ', Owner::kFileStatements},
    {125, "RenameFile", ' ', Owner::kFileStatements},
    {126, "Return", ' ', Owner::kControlFlow},
    {127, "RoundRectangle", ' ', Owner::kNotAvailable},
    {128, "Run", ' ', Owner::kPrograms},
    {129, "SizeOfGroup", ' ', Owner::kNotAvailable},
    {130, "SizeOfQueForMedia", ' ', Owner::kNotAvailable},
    {131, "SetAllowEscape", ' ', Owner::kSettings},
    {132, "SetAllowExit", ' ', Owner::kSettings},
    {133, "SetAttentionAttrTo", ' ', Owner::kSettings},
    {134, "SetBackdrop", ' ', Owner::kNotAvailable},
    {135, "SetBackgroundCharTo", ' ', Owner::kSettings},
    {136, "SetBackgroundColor", ' ', Owner::kNotAvailable},
    {137, "SetBackupModeTo", ' ', Owner::kSettings},
    {138, "SetBetaTestMode", ' ', Owner::kSettings},
    {139, "SetBottomLineTo", ' ', Owner::kSettings},
    {140, "SetBottomLineAttrTo", ' ', Owner::kSettings},
    {141, "SetCheckMarks", ' ', Owner::kSettings},
    {142, "SetClearScreenOnExit", ' ', Owner::kSettings},
    {143, "SetCompletionStatusTo", ' ', Owner::kSettings},
    {144, "SetCoordinatesTo", ' ', Owner::kNotAvailable},
    {145, "SetCurrentMediaTo", ' ', Owner::kLibraryAccess},
    {146, "SetCustomControls", ' ', Owner::kNotAvailable},
    {147, "SetDefaultBitmap", ' ', Owner::kNotAvailable},
    {148, "SetDirectVideo", ' ', Owner::kSettings},
    {149, "SetDisplayModeTo", ' ', Owner::kSettings},
    {150, "SetDithering", ' ', Owner::kNotAvailable},
    {151, "SetExitConfirmationPrompt", ' ', Owner::kSettings},
    {152, "SetExitMessageTo", ' ', Owner::kSettings},
    {153, "SetExpansionOverride", ' ', Owner::kSettings},
    {154, "SetFileAttrTo", ' ', Owner::kFileStatements},
    {155, "SetLogFileTo", ' ', Owner::kSettings},
    {156, "SetMainBorderTo", ' ', Owner::kSettings},
    {157, "SetMaximumMenuLengthTo", ' ', Owner::kSettings},
    {158, "SetModifyModeTo", ' ', Owner::kBootFiles},
    {159, "SetMonoMenuAttrTo", ' ', Owner::kSettings},
    {160, "SetMouseCursor", ' ', Owner::kNotAvailable},
    {161, "SetOneMoment", ' ', Owner::kPrompts},
    {162, "SetPopupAttrTo", ' ', Owner::kSettings},
    {163, "SetPopupBorderTo", ' ', Owner::kSettings},
    {164, "SetReadOnlyInquiry", ' ', Owner::kSettings},
    {165, "SetReplacementInquiry", ' ', Owner::kCopyEngine},
    {166, "SetScreenAttrTo", ' ', Owner::kSettings},
    {167, "SetShadowAttrTo", ' ', Owner::kSettings},
    {168, "SetShadows", ' ', Owner::kSettings},
    {169, "SetSound", ' ', Owner::kSettings},
    {170, "SetSupportInformation", 'M', Owner::kSettings},
    {171, "SetTopLineAttrTo", ' ', Owner::kSettings},
    {172, "SetTopLineTo", ' ', Owner::kSettings},
    {173, "SetTraceMode", ' ', Owner::kSettings},
    {174, "ShowBitmap", ' ', Owner::kNotAvailable},
    {175, "ShowWindow", ' ', Owner::kNotAvailable},
    {176, "SoLong", ' ', Owner::kControlFlow},
    {177, "Speak", ' ', Owner::kLanguageModule},
    {178, "TestMode", ' ', Owner::kCompileMarker},
    {179, "TextBox", 'N', Owner::kPrompts},
    {180, "TextFileModified", ' ', Owner::kNotAvailable},
    {181, "TextLineCount", ' ', Owner::kNotAvailable},
    {182, "TextOut", ' ', Owner::kNotAvailable},
    {183, "UnLoadBitMap", ' ', Owner::kNotAvailable},
    {184, "UnLoadDLL", ' ', Owner::kNotAvailable},
    {185, "UnLoadScript", ' ', Owner::kControlFlow},
    {186, "UnQueAllFiles", ' ', Owner::kFileQueue},
    {187, "UnQueFileGroup", ' ', Owner::kFileQueue},
    {188, "UnQueFiles", 'O', Owner::kFileQueue},
    {189, "UpDateWindow", ' ', Owner::kNotAvailable},
    {190, "[UseDirectory]", ' ', Owner::kNoAction},
    {191, "VerifyCorrectMedia", ' ', Owner::kMediaPrompts},
    {192, "While", ' ', Owner::kControlFlow},
    {193, "WritePrivateProfileString", ' ', Owner::kNotAvailable},
    {194, "WriteProfileString", ' ', Owner::kNotAvailable},
    {195, "[AdditionalSpaceRequired]", ' ', Owner::kTextAndCounters},
    {196, "[BootDrive]", ' ', Owner::kTextAndCounters},
    {197, "[COMMANDLINE0]", ' ', Owner::kTextAndCounters},
    {198, "[COMMANDLINE1]", ' ', Owner::kTextAndCounters},
    {199, "[COMMANDLINE2]", ' ', Owner::kTextAndCounters},
    {200, "[COMMANDLINE3]", ' ', Owner::kTextAndCounters},
    {201, "[COMMANDLINE4]", ' ', Owner::kTextAndCounters},
    {202, "[COMMANDLINE5]", ' ', Owner::kTextAndCounters},
    {203, "[COMMANDLINE6]", ' ', Owner::kTextAndCounters},
    {204, "[COMMANDLINE7]", ' ', Owner::kTextAndCounters},
    {205, "[COMMANDLINE8]", ' ', Owner::kTextAndCounters},
    {206, "[COMMANDLINE9]", ' ', Owner::kTextAndCounters},
    {207, "[InstallationDirectory]", ' ', Owner::kTextAndCounters},
    {208, "[QUILLMARExitCode]", ' ', Owner::kTextAndCounters},
    {209, "[InstallFromDirectory]", ' ', Owner::kTextAndCounters},
    {210, "[InstallFromDrive]", ' ', Owner::kTextAndCounters},
    {211, "[POINT", ' ', Owner::kControlFlow},
    {212, "[WindowsDirectory]", ' ', Owner::kTextAndCounters},
    {213, "[WorkingDirectory]", ' ', Owner::kVariableStore},
};

TEST(KeywordTable, HoldsEveryKeywordAtItsOpcode) {
  // Has to stop the test on failure: the loop below indexes the table with the listed opcodes, and
  // a table shorter than the list would be read past its end. Opcodes 0 to 213 make 214 rows.
  ASSERT_EQ(std::size(kExpected), static_cast<std::size_t>(kKeywordCount));
  const auto& table = KeywordTable();
  for (const ExpectedKeyword& e : kExpected) {
    SCOPED_TRACE(e.keyword);
    EXPECT_EQ(table[e.opcode].keyword, e.keyword);
    EXPECT_EQ(table[e.opcode].blockCode, e.blockCode);
    EXPECT_EQ(table[e.opcode].owner, e.owner);
    // The same three columns again through the accessors, so a function that reads the wrong row
    // is found even when the table is right.
    EXPECT_EQ(KeywordText(e.opcode), e.keyword);
    EXPECT_EQ(BlockCodeOf(e.opcode), e.blockCode);
    EXPECT_EQ(OwnerOf(e.opcode), e.owner);
  }
}

// Also proves that no two keywords differ only in case: the search could return just one opcode
// for such a pair, and the other row would fail. For EndIf the spellings tried are "EndIf",
// "ENDIF" and "endif", all 54.
TEST(KeywordTable, FindsEveryKeywordWithoutRegardToCase) {
  for (const ExpectedKeyword& e : kExpected) {
    SCOPED_TRACE(e.keyword);
    std::string upper = e.keyword;
    std::string lower = e.keyword;
    // std::toupper and std::tolower are undefined for negative values other than EOF, which a
    // plain char may hold, so each character goes through unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindKeyword(e.keyword), e.opcode);
    EXPECT_EQ(FindKeyword(upper), e.opcode);
    EXPECT_EQ(FindKeyword(lower), e.opcode);
  }
}

// The search wants the whole word: "Bee" is too short for Beep and "Beeps" too long. "[POINT7]"
// and "EndScriptNow" are not found either, although ClassifyStatement accepts both; it gets them
// by its own prefix rules, not from this search.
TEST(KeywordTable, FindsNothingForNonKeywords) {
  for (const char* word : {"", "Beeps", "Bee", "[POINT7]", "EndScriptNow", "Count", ".X", "["}) {
    EXPECT_EQ(FindKeyword(word), -1) << word;
  }
}

// Collects the letters in two sets to show that openers and closers match one to one. An opener's
// closer is looked up by name, because the loop may meet the closer first: EndQueFiles at 60 comes
// before QueFiles at 117.
TEST(KeywordTable, BlockOpenersAndClosersPairByLetter) {
  std::set<char> openers;
  std::set<char> closers;
  for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
    const char code = BlockCodeOf(opcode);
    if (code == ' ') continue;
    if (code >= 'A' && code <= 'U') {
      // The second member is false when the letter is already in the set. Two openers with one
      // letter would let the closer of one block end the other.
      EXPECT_TRUE(openers.insert(code).second) << code;
      // The closer of a block is its keyword with "End" in front.
      const int closer = FindKeyword("End" + std::string(KeywordText(opcode)));
      ASSERT_GE(closer, 0) << KeywordText(opcode);
      // Keeps the place in the alphabet and changes the case: 'B' - 'A' + 'a' is 'b'.
      EXPECT_EQ(BlockCodeOf(closer), code - 'A' + 'a');
    } else {
      // A code outside both ranges ends up here too. A block letter after U would therefore stop
      // the test until the limits and the counts below are raised.
      ASSERT_TRUE(code >= 'a' && code <= 'u') << opcode;
      EXPECT_TRUE(closers.insert(code).second) << code;
    }
  }
  // 21 different letters within A to U mean that each of them is in use once. With as many
  // closers, and a closer found for every opener, none is left over.
  EXPECT_EQ(openers.size(), 21u);
  EXPECT_EQ(closers.size(), 21u);
}

TEST(KeywordTable, SpecialOpcodesHaveNoKeyword) {
  // int{...} gives every element the type int, since a braced list in a range for must have one
  // type. 215 and -100 lie outside the table on either side and must be handled like the special
  // opcodes, not used as an index.
  for (int opcode : {int{kOpUnknown}, int{kOpNoStatement}, int{kOpBlockContent}, int{kOpAssignment}, 215, -100}) {
    EXPECT_EQ(KeywordText(opcode), "") << opcode;
    EXPECT_EQ(BlockCodeOf(opcode), ' ') << opcode;
    // Comparing the texts alone would say true here, because KeywordText is "" for these opcodes;
    // an opcode with no keyword must not match even the empty text.
    EXPECT_FALSE(StatementIs(opcode, "")) << opcode;
  }
  // An assignment has no row to take an owner from, yet it goes to the variable store; the two
  // special opcodes below fall back to kNoAction.
  EXPECT_EQ(OwnerOf(kOpAssignment), Owner::kVariableStore);
  EXPECT_EQ(OwnerOf(kOpUnknown), Owner::kNoAction);
  EXPECT_EQ(OwnerOf(kOpBlockContent), Owner::kNoAction);
}

// Unlike the search, this comparison respects case and length: "DO", "Do " and "Doo" all fail for
// Do. Callers must pass the spelling of the table.
TEST(KeywordTable, StatementIsComparesExactly) {
  EXPECT_TRUE(StatementIs(op::kDo, "Do"));
  EXPECT_FALSE(StatementIs(op::kDo, "DO"));
  EXPECT_FALSE(StatementIs(op::kDo, "Do "));
  EXPECT_FALSE(StatementIs(op::kDo, "Doo"));
  EXPECT_TRUE(StatementIs(39, "DOSCommand"));
  EXPECT_FALSE(StatementIs(39, "DosCommand"));
}

TEST(KeywordTable, NamedOpcodesMatchTheirKeywords) {
  // Each op:: constant must equal the opcode of its keyword. If a new row moved Do away from 38,
  // say, the search would return the new opcode and an unchanged op::kDo would fail here.
  const std::pair<int, const char*> named[] = {
      {op::kBreak, "<<<<<BREAK>>>>>"}, {op::kDefineVariables, "DefineVariables"},
      {op::kDelayScreenDraw, "DelayScreenDraw"}, {op::kDo, "Do"}, {op::kElse, "Else"}, {op::kEndIf, "EndIf"},
      {op::kEndInCase, "EndInCase"}, {op::kEndModifyAutoexecBat, "EndModifyAutoexecBat"},
      {op::kEndModifyConfigSys, "EndModifyConfigSys"}, {op::kEndModifyStartupCmd, "EndModifyStartupCmd"},
      {op::kEndProcedure, "EndProcedure"}, {op::kEndScript, "EndScript"}, {op::kEndWhile, "EndWhile"},
      {op::kExit, "Exit"}, {op::kGoTo, "GoTo"}, {op::kGoToXY, "GoToXY"}, {op::kIf, "If"},
      {op::kInCase, "InCase"}, {op::kProcedure, "Procedure"}, {op::kSetCheckMarks, "SetCheckMarks"},
      {op::kSetDirectVideo, "SetDirectVideo"}, {op::kTestMode, "TestMode"}, {op::kWhile, "While"},
      {op::kPoint, "[POINT"}};
  for (auto [opcode, keyword] : named) EXPECT_EQ(FindKeyword(keyword), opcode) << keyword;
}

}  // namespace
}  // namespace qm
