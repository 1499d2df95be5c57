/*
 * Holds the statement vocabulary as one constant array in which a keyword's position is its
 * opcode. FindKeyword turns a script word into that position, and the other lookups go back from
 * an opcode to its spelling, block code or owner. The interpreter uses the owner to reject
 * unavailable statements and the spelling to name a statement that has no handler. Compile-time
 * checks tie the op:: constants to their rows, so table and constants have to be changed together.
 * There is no mutable state, and the lookups need no set-up or call order.
 */
#include "script/keyword_table.h"

#include "base/ascii_text.h"

namespace qm {

namespace {

// The row number in the trailing comment is the opcode, so a row inserted in the middle renumbers
// all rows after it. An upper-case block code opens a block and the same letter in lower case
// closes it: QueFiles has 'K' and EndQueFiles has 'k'. A blank means the keyword does neither.
// Letters A to U are taken, so a new block pair needs another letter. Too many rows fail to
// compile, while too few would leave value-initialised entries at the end.
constexpr std::array<KeywordEntry, kKeywordCount> kTable = {{
    {' ', "<<<<<BREAK>>>>>", StatementOwner::kNoAction},  // 0
    {' ', ".C", StatementOwner::kTextAndCounters},  // 1
    {' ', ".I", StatementOwner::kNotAvailable},  // 2
    {' ', ".L", StatementOwner::kTextAndCounters},  // 3
    {' ', ".R", StatementOwner::kTextAndCounters},  // 4
    {' ', ".T", StatementOwner::kTextAndCounters},  // 5
    {'P', "AddFiles", StatementOwner::kNoAction},  // 6
    {'A', "AppendFile", StatementOwner::kFileStatements},  // 7
    {' ', "Arc", StatementOwner::kNoAction},  // 8
    {' ', "Beep", StatementOwner::kTextAndCounters},  // 9
    {' ', "BrowseFile", StatementOwner::kFileStatements},  // 10
    {' ', "FinishLibrary", StatementOwner::kNotAvailable},  // 11
    {'R', "BuildProgramGroup", StatementOwner::kNotAvailable},  // 12
    {' ', "CallDLL", StatementOwner::kNotAvailable},  // 13
    {' ', "ChangeDirectoryTo", StatementOwner::kFileStatements},  // 14
    {' ', "Chord", StatementOwner::kNotAvailable},  // 15
    {' ', "ClearScreen", StatementOwner::kScreen},  // 16
    {' ', "CloseCopyWindow", StatementOwner::kCopyEngine},  // 17
    {'B', "CopyFiles", StatementOwner::kPlainCopy},  // 18
    {' ', "CopyTree", StatementOwner::kPlainCopy},  // 19
    {' ', "CreateDirectoryIfNecessary", StatementOwner::kFileStatements},  // 20
    {' ', "CreateFile", StatementOwner::kFileStatements},  // 21
    {' ', "DecrementNumber", StatementOwner::kTextAndCounters},  // 22
    {' ', "DecrementString", StatementOwner::kTextAndCounters},  // 23
    {' ', "DecryptString", StatementOwner::kTextAndCounters},  // 24
    {' ', "DefineDrive", StatementOwner::kMachineSurvey},  // 25
    {'C', "DefineVariables", StatementOwner::kVariableStore},  // 26
    {' ', "Delay", StatementOwner::kTextAndCounters},  // 27
    {' ', "DelayScreenDraw", StatementOwner::kCompileMarker},  // 28
    {' ', "DeleteDirectory", StatementOwner::kFileStatements},  // 29
    {'D', "DeleteFiles", StatementOwner::kFileStatements},  // 30
    {' ', "DetermineInstallationDirectory", StatementOwner::kInstallationTarget},  // 31
    {' ', "DetermineInstallationDrive", StatementOwner::kInstallationTarget},  // 32
    {'E', "Dialog", StatementOwner::kDialogs},  // 33
    {'S', "DialogMultiple", StatementOwner::kNoAction},  // 34
    {'T', "DialogResource", StatementOwner::kNotAvailable},  // 35
    {' ', "DirectoryInquiry", StatementOwner::kInstallationTarget},  // 36
    {' ', "DirectoryIsEmpty", StatementOwner::kNoAction},  // 37
    {' ', "Do", StatementOwner::kControlFlow},  // 38
    {' ', "DOSCommand", StatementOwner::kPrograms},  // 39
    {' ', "Ellipse", StatementOwner::kNotAvailable},  // 40
    {' ', "Else", StatementOwner::kControlFlow},  // 41
    {' ', "EncryptString", StatementOwner::kTextAndCounters},  // 42
    {'p', "EndAddFiles", StatementOwner::kNoAction},  // 43
    {'a', "EndAppendFile", StatementOwner::kNoAction},  // 44
    {'r', "EndBuildProgramGroup", StatementOwner::kNoAction},  // 45
    {'b', "EndCopyFiles", StatementOwner::kNoAction},  // 46
    {'c', "EndDefineVariables", StatementOwner::kNoAction},  // 47
    {'d', "EndDeleteFiles", StatementOwner::kNoAction},  // 48
    {'e', "EndDialog", StatementOwner::kNoAction},  // 49
    {'s', "EndDialogMultiple", StatementOwner::kNoAction},  // 50
    {'t', "EndDialogResource", StatementOwner::kNoAction},  // 51
    {'q', "EndExcludeFiles", StatementOwner::kNoAction},  // 52
    {'f', "EndGetMenuChoice", StatementOwner::kNoAction},  // 53
    {' ', "EndIf", StatementOwner::kControlFlow},  // 54
    {' ', "EndInCase", StatementOwner::kControlFlow},  // 55
    {'g', "EndModifyAutoexecBat", StatementOwner::kNoAction},  // 56
    {'h', "EndModifyConfigSys", StatementOwner::kNoAction},  // 57
    {'i', "EndModifyStartupCmd", StatementOwner::kNoAction},  // 58
    {'j', "EndModifyTextFile", StatementOwner::kNoAction},  // 59
    {'k', "EndQueFiles", StatementOwner::kNoAction},  // 60
    {' ', "EndProcedure", StatementOwner::kControlFlow},  // 61
    {'u', "EndProgramManagerDDE", StatementOwner::kNoAction},  // 62
    {'l', "EndRejectActiveDevices", StatementOwner::kNoAction},  // 63
    {' ', "EndScript", StatementOwner::kControlFlow},  // 64
    {'m', "EndSetSupportInformation", StatementOwner::kNoAction},  // 65
    {'n', "EndTextBox", StatementOwner::kNoAction},  // 66
    {'o', "EndUnQueFiles", StatementOwner::kNoAction},  // 67
    {' ', "EndWhile", StatementOwner::kControlFlow},  // 68
    {' ', "ExamineTextFile", StatementOwner::kTextFileQuestions},  // 69
    {'Q', "ExcludeFiles", StatementOwner::kNoAction},  // 70
    {' ', "ExecuteScript", StatementOwner::kControlFlow},  // 71
    {' ', "Exit", StatementOwner::kControlFlow},  // 72
    {' ', "ExitToDOS", StatementOwner::kPrograms},  // 73
    {' ', "ExitToOS", StatementOwner::kPrograms},  // 74
    {' ', "ExitWindows", StatementOwner::kNoAction},  // 75
    {' ', "ForceError", StatementOwner::kErrorReporting},  // 76
    {' ', "ForgetTextFile", StatementOwner::kTextFileQuestions},  // 77
    {'F', "GetMenuChoice", StatementOwner::kMenus},  // 78
    {' ', "GetPrivateProfileString", StatementOwner::kNotAvailable},  // 79
    {' ', "GetProfileString", StatementOwner::kNotAvailable},  // 80
    {' ', "GetQuedFiles", StatementOwner::kFileQueue},  // 81
    {' ', "GoTo", StatementOwner::kControlFlow},  // 82
    {' ', "GoToXY", StatementOwner::kPrompts},  // 83
    {' ', "HideBitMap", StatementOwner::kNotAvailable},  // 84
    {' ', "If", StatementOwner::kControlFlow},  // 85
    {' ', "InCase", StatementOwner::kControlFlow},  // 86
    {' ', "IncrementNumber", StatementOwner::kTextAndCounters},  // 87
    {' ', "IncrementString", StatementOwner::kTextAndCounters},  // 88
    {' ', "InstallSeries", StatementOwner::kMediaPrompts},  // 89
    {' ', "LineTo", StatementOwner::kNoAction},  // 90
    {' ', "LetButton", StatementOwner::kControlFlow},  // 91
    {' ', "LoadBitMap", StatementOwner::kNotAvailable},  // 92
    {' ', "LoadDLL", StatementOwner::kNotAvailable},  // 93
    {' ', "LoadScript", StatementOwner::kControlFlow},  // 94
    {' ', "Logging", StatementOwner::kLogFile},  // 95
    {' ', "MainMemory", StatementOwner::kNoAction},  // 96
    {' ', "MediaCount", StatementOwner::kNotAvailable},  // 97
    {' ', "MediaIsEmpty", StatementOwner::kNotAvailable},  // 98
    {' ', "MediaIsFormatted", StatementOwner::kNotAvailable},  // 99
    {' ', "MediaIsWriteProtected", StatementOwner::kNotAvailable},  // 100
    {'G', "ModifyAutoexecBat", StatementOwner::kBootFiles},  // 101
    {'H', "ModifyConfigSys", StatementOwner::kBootFiles},  // 102
    {'I', "ModifyStartupCmd", StatementOwner::kBootFiles},  // 103
    {'J', "ModifyTextFile", StatementOwner::kBootFiles},  // 104
    {' ', "MoveTo", StatementOwner::kNotAvailable},  // 105
    {' ', "NoSysFileConfirmation", StatementOwner::kBootFiles},  // 106
    {' ', "OpenCopyWindow", StatementOwner::kCopyEngine},  // 107
    {' ', "OSCommand", StatementOwner::kPrograms},  // 108
    {' ', "PatchFile", StatementOwner::kNoAction},  // 109
    {' ', "PathLineNumber", StatementOwner::kNoAction},  // 110
    {' ', "Pie", StatementOwner::kNotAvailable},  // 111
    {' ', "PopUp", StatementOwner::kPrompts},  // 112
    {' ', "PressAnyKey", StatementOwner::kPrompts},  // 113
    {' ', "Procedure", StatementOwner::kControlFlow},  // 114
    {'U', "ProgramManagerDDE", StatementOwner::kNotAvailable},  // 115
    {' ', "QueAllFiles", StatementOwner::kFileQueue},  // 116
    {'K', "QueFiles", StatementOwner::kFileQueue},  // 117
    {' ', "QueFileGroup", StatementOwner::kFileQueue},  // 118
    {' ', "Reboot", StatementOwner::kPrograms},  // 119
    {' ', "Rectangle", StatementOwner::kNotAvailable},  // 120
    {' ', "RefreshDriveMap", StatementOwner::kNotAvailable},  // 121
    {'L', "RejectActiveDevices", StatementOwner::kBootFiles},  // 122
    {' ', "RemoveBitmap", StatementOwner::kNotAvailable},  // 123
    {' ', "RenameDirectory", StatementOwner::kFileStatements},  // 124
    {' ', "RenameFile", StatementOwner::kFileStatements},  // 125
    {' ', "Return", StatementOwner::kControlFlow},  // 126
    {' ', "RoundRectangle", StatementOwner::kNotAvailable},  // 127
    {' ', "Run", StatementOwner::kPrograms},  // 128
    {' ', "SizeOfGroup", StatementOwner::kNotAvailable},  // 129
    {' ', "SizeOfQueForMedia", StatementOwner::kNotAvailable},  // 130
    {' ', "SetAllowEscape", StatementOwner::kSettings},  // 131
    {' ', "SetAllowExit", StatementOwner::kSettings},  // 132
    {' ', "SetAttentionAttrTo", StatementOwner::kSettings},  // 133
    {' ', "SetBackdrop", StatementOwner::kNotAvailable},  // 134
    {' ', "SetBackgroundCharTo", StatementOwner::kSettings},  // 135
    {' ', "SetBackgroundColor", StatementOwner::kNotAvailable},  // 136
    {' ', "SetBackupModeTo", StatementOwner::kSettings},  // 137
    {' ', "SetBetaTestMode", StatementOwner::kSettings},  // 138
    {' ', "SetBottomLineTo", StatementOwner::kSettings},  // 139
    {' ', "SetBottomLineAttrTo", StatementOwner::kSettings},  // 140
    {' ', "SetCheckMarks", StatementOwner::kSettings},  // 141
    {' ', "SetClearScreenOnExit", StatementOwner::kSettings},  // 142
    {' ', "SetCompletionStatusTo", StatementOwner::kSettings},  // 143
    {' ', "SetCoordinatesTo", StatementOwner::kNotAvailable},  // 144
    {' ', "SetCurrentMediaTo", StatementOwner::kLibraryAccess},  // 145
    {' ', "SetCustomControls", StatementOwner::kNotAvailable},  // 146
    {' ', "SetDefaultBitmap", StatementOwner::kNotAvailable},  // 147
    {' ', "SetDirectVideo", StatementOwner::kSettings},  // 148
    {' ', "SetDisplayModeTo", StatementOwner::kSettings},  // 149
    {' ', "SetDithering", StatementOwner::kNotAvailable},  // 150
    {' ', "SetExitConfirmationPrompt", StatementOwner::kSettings},  // 151
    {' ', "SetExitMessageTo", StatementOwner::kSettings},  // 152
    {' ', "SetExpansionOverride", StatementOwner::kSettings},  // 153
    {' ', "SetFileAttrTo", StatementOwner::kFileStatements},  // 154
    {' ', "SetLogFileTo", StatementOwner::kSettings},  // 155
    {' ', "SetMainBorderTo", StatementOwner::kSettings},  // 156
    {' ', "SetMaximumMenuLengthTo", StatementOwner::kSettings},  // 157
    {' ', "SetModifyModeTo", StatementOwner::kBootFiles},  // 158
    {' ', "SetMonoMenuAttrTo", StatementOwner::kSettings},  // 159
    {' ', "SetMouseCursor", StatementOwner::kNotAvailable},  // 160
    {' ', "SetOneMoment", StatementOwner::kPrompts},  // 161
    {' ', "SetPopupAttrTo", StatementOwner::kSettings},  // 162
    {' ', "SetPopupBorderTo", StatementOwner::kSettings},  // 163
    {' ', "SetReadOnlyInquiry", StatementOwner::kSettings},  // 164
    {' ', "SetReplacementInquiry", StatementOwner::kCopyEngine},  // 165
    {' ', "SetScreenAttrTo", StatementOwner::kSettings},  // 166
    {' ', "SetShadowAttrTo", StatementOwner::kSettings},  // 167
    {' ', "SetShadows", StatementOwner::kSettings},  // 168
    {' ', "SetSound", StatementOwner::kSettings},  // 169
    {'M', "SetSupportInformation", StatementOwner::kSettings},  // 170
    {' ', "SetTopLineAttrTo", StatementOwner::kSettings},  // 171
    {' ', "SetTopLineTo", StatementOwner::kSettings},  // 172
    {' ', "SetTraceMode", StatementOwner::kSettings},  // 173
    {' ', "ShowBitmap", StatementOwner::kNotAvailable},  // 174
    {' ', "ShowWindow", StatementOwner::kNotAvailable},  // 175
    {' ', "SoLong", StatementOwner::kControlFlow},  // 176
    {' ', "Speak", StatementOwner::kLanguageModule},  // 177
    {' ', "TestMode", StatementOwner::kCompileMarker},  // 178
    {'N', "TextBox", StatementOwner::kPrompts},  // 179
    {' ', "TextFileModified", StatementOwner::kNotAvailable},  // 180
    {' ', "TextLineCount", StatementOwner::kNotAvailable},  // 181
    {' ', "TextOut", StatementOwner::kNotAvailable},  // 182
    {' ', "UnLoadBitMap", StatementOwner::kNotAvailable},  // 183
    {' ', "UnLoadDLL", StatementOwner::kNotAvailable},  // 184
    {' ', "UnLoadScript", StatementOwner::kControlFlow},  // 185
    {' ', "UnQueAllFiles", StatementOwner::kFileQueue},  // 186
    {' ', "UnQueFileGroup", StatementOwner::kFileQueue},  // 187
    {'O', "UnQueFiles", StatementOwner::kFileQueue},  // 188
    {' ', "UpDateWindow", StatementOwner::kNotAvailable},  // 189
    {' ', "[UseDirectory]", StatementOwner::kNoAction},  // 190
    {' ', "VerifyCorrectMedia", StatementOwner::kMediaPrompts},  // 191
    {' ', "While", StatementOwner::kControlFlow},  // 192
    {' ', "WritePrivateProfileString", StatementOwner::kNotAvailable},  // 193
    {' ', "WriteProfileString", StatementOwner::kNotAvailable},  // 194
    {' ', "[AdditionalSpaceRequired]", StatementOwner::kTextAndCounters},  // 195
    {' ', "[BootDrive]", StatementOwner::kTextAndCounters},  // 196
    {' ', "[COMMANDLINE0]", StatementOwner::kTextAndCounters},  // 197
    {' ', "[COMMANDLINE1]", StatementOwner::kTextAndCounters},  // 198
    {' ', "[COMMANDLINE2]", StatementOwner::kTextAndCounters},  // 199
    {' ', "[COMMANDLINE3]", StatementOwner::kTextAndCounters},  // 200
    {' ', "[COMMANDLINE4]", StatementOwner::kTextAndCounters},  // 201
    {' ', "[COMMANDLINE5]", StatementOwner::kTextAndCounters},  // 202
    {' ', "[COMMANDLINE6]", StatementOwner::kTextAndCounters},  // 203
    {' ', "[COMMANDLINE7]", StatementOwner::kTextAndCounters},  // 204
    {' ', "[COMMANDLINE8]", StatementOwner::kTextAndCounters},  // 205
    {' ', "[COMMANDLINE9]", StatementOwner::kTextAndCounters},  // 206
    {' ', "[InstallationDirectory]", StatementOwner::kTextAndCounters},  // 207
    {' ', "[QUILLMARExitCode]", StatementOwner::kTextAndCounters},  // 208
    {' ', "[InstallFromDirectory]", StatementOwner::kTextAndCounters},  // 209
    {' ', "[InstallFromDrive]", StatementOwner::kTextAndCounters},  // 210
    {' ', "[POINT", StatementOwner::kControlFlow},  // 211
    {' ', "[WindowsDirectory]", StatementOwner::kTextAndCounters},  // 212
    {' ', "[WorkingDirectory]", StatementOwner::kVariableStore},  // 213
}};

// Each opcode name stands for the keyword at its place in the table.
static_assert(kTable[op::kBreak].keyword == "<<<<<BREAK>>>>>");
// The comparison is exact, including case, so these checks pin the spelling as well as the
// position. The constants for the dot keywords describe them in words, which makes this check the
// link between kCentreLine and ".C".
static_assert(kTable[op::kCentreLine].keyword == ".C");
// Of the five dot keywords this is the one marked kNotAvailable; the other four belong to
// kTextAndCounters.
static_assert(kTable[op::kIndentedLine].keyword == ".I");
static_assert(kTable[op::kLeftLine].keyword == ".L");
static_assert(kTable[op::kRightLine].keyword == ".R");
static_assert(kTable[op::kCursorLine].keyword == ".T");
// Opens block 'P', closed by EndAddFiles at 43, although the owner is kNoAction. The block code
// and the owner are independent columns.
static_assert(kTable[op::kAddFiles].keyword == "AddFiles");
static_assert(kTable[op::kAppendFile].keyword == "AppendFile");
// Owned by kNoAction, unlike Chord, Ellipse and Pie, which are kNotAvailable. Dispatch therefore
// does not raise its not-available error for Arc.
static_assert(kTable[op::kArc].keyword == "Arc");
static_assert(kTable[op::kBeep].keyword == "Beep");
static_assert(kTable[op::kBrowseFile].keyword == "BrowseFile");
// Stands between BrowseFile and BuildProgramGroup, so the table is not in alphabetical order. A
// binary search over it would miss entries.
static_assert(kTable[op::kFinishLibrary].keyword == "FinishLibrary");
// An unavailable statement still keeps its block code: 'R' here pairs with 'r' at 45, so the lines
// between the two can be recognised as block content rather than as statements.
static_assert(kTable[op::kBuildProgramGroup].keyword == "BuildProgramGroup");
static_assert(kTable[op::kCallDLL].keyword == "CallDLL");
static_assert(kTable[op::kChangeDirectoryTo].keyword == "ChangeDirectoryTo");
static_assert(kTable[op::kChord].keyword == "Chord");
// The single row owned by kScreen.
static_assert(kTable[op::kClearScreen].keyword == "ClearScreen");
static_assert(kTable[op::kCloseCopyWindow].keyword == "CloseCopyWindow");
// If a row were inserted above 18 without renumbering the constants, op::kCopyFiles would point at
// the row before this one and the build would stop here instead of running the wrong statement.
static_assert(kTable[op::kCopyFiles].keyword == "CopyFiles");
// Shares the owner kPlainCopy with CopyFiles but carries no block code, so it does not open a
// block.
static_assert(kTable[op::kCopyTree].keyword == "CopyTree");
static_assert(kTable[op::kCreateDirectoryIfNecessary].keyword == "CreateDirectoryIfNecessary");
static_assert(kTable[op::kCreateFile].keyword == "CreateFile");
static_assert(kTable[op::kDecrementNumber].keyword == "DecrementNumber");
static_assert(kTable[op::kDecrementString].keyword == "DecrementString");
static_assert(kTable[op::kDecryptString].keyword == "DecryptString");
static_assert(kTable[op::kDefineDrive].keyword == "DefineDrive");
// Block 'C', closed by 'c' at 47. The owner is kVariableStore, the same one OwnerOf gives to plain
// assignments.
static_assert(kTable[op::kDefineVariables].keyword == "DefineVariables");
static_assert(kTable[op::kDelay].keyword == "Delay");
// Together with TestMode at 178 this row has the owner kCompileMarker: both set a flag in
// ScriptFlags while the script is being classified.
static_assert(kTable[op::kDelayScreenDraw].keyword == "DelayScreenDraw");
static_assert(kTable[op::kDeleteDirectory].keyword == "DeleteDirectory");
// Block 'D' belongs to DeleteFiles. DeleteDirectory, one row earlier, has the same owner but a
// blank code.
static_assert(kTable[op::kDeleteFiles].keyword == "DeleteFiles");
static_assert(kTable[op::kDetermineInstallationDirectory].keyword == "DetermineInstallationDirectory");
static_assert(kTable[op::kDetermineInstallationDrive].keyword == "DetermineInstallationDrive");
// PrepareArguments tests for this opcode by name in order to expand only the text after the dialog
// name. If the constant slipped to a neighbouring row, that treatment would go to another
// statement.
static_assert(kTable[op::kDialog].keyword == "Dialog");
// The three dialog rows 33 to 35 have separate codes E, S and T and three different owners, so one
// cannot stand in for another when a block is closed.
static_assert(kTable[op::kDialogMultiple].keyword == "DialogMultiple");
static_assert(kTable[op::kDialogResource].keyword == "DialogResource");
static_assert(kTable[op::kDirectoryInquiry].keyword == "DirectoryInquiry");
static_assert(kTable[op::kDirectoryIsEmpty].keyword == "DirectoryIsEmpty");
// "Do" is a prefix of the next keyword, "DOSCommand", when case is ignored. The lookup compares
// whole words, so the shorter entry does not capture the longer one.
static_assert(kTable[op::kDo].keyword == "Do");
static_assert(kTable[op::kDOSCommand].keyword == "DOSCommand");
static_assert(kTable[op::kEllipse].keyword == "Ellipse");
// Else has no block code. The branches of an If are ordinary statements, not block content.
static_assert(kTable[op::kElse].keyword == "Else");
static_assert(kTable[op::kEncryptString].keyword == "EncryptString");
// Closing rows such as this one have the owner kNoAction, because the opening statement names the
// subsystem that does the work.
static_assert(kTable[op::kEndAddFiles].keyword == "EndAddFiles");
static_assert(kTable[op::kEndAppendFile].keyword == "EndAppendFile");
static_assert(kTable[op::kEndBuildProgramGroup].keyword == "EndBuildProgramGroup");
static_assert(kTable[op::kEndCopyFiles].keyword == "EndCopyFiles");
static_assert(kTable[op::kEndDefineVariables].keyword == "EndDefineVariables");
static_assert(kTable[op::kEndDeleteFiles].keyword == "EndDeleteFiles");
static_assert(kTable[op::kEndDialog].keyword == "EndDialog");
static_assert(kTable[op::kEndDialogMultiple].keyword == "EndDialogMultiple");
static_assert(kTable[op::kEndDialogResource].keyword == "EndDialogResource");
// The code 'q' comes before the 'f' of the next row. Letters P to U do not follow row order, so a
// block code cannot be worked out from a position.
static_assert(kTable[op::kEndExcludeFiles].keyword == "EndExcludeFiles");
static_assert(kTable[op::kEndGetMenuChoice].keyword == "EndGetMenuChoice");
// EndIf has a blank block code because Ifs can nest, and a single pending code cannot express
// nesting. The compiler state keeps a depth and a stack of open lines for them instead.
static_assert(kTable[op::kEndIf].keyword == "EndIf");
// Closed by depth as well: the state counts InCase levels in inCaseDepth, so this row needs no
// letter.
static_assert(kTable[op::kEndInCase].keyword == "EndInCase");
// The first three EndModify rows, 56 to 58, correspond to the boot file bits 1, 2 and 4. A script
// that modifies both AUTOEXEC.BAT and STARTUP.CMD gets 1 + 4 = 5.
static_assert(kTable[op::kEndModifyAutoexecBat].keyword == "EndModifyAutoexecBat");
static_assert(kTable[op::kEndModifyConfigSys].keyword == "EndModifyConfigSys");
static_assert(kTable[op::kEndModifyStartupCmd].keyword == "EndModifyStartupCmd");
// Closes block 'J' but has no boot file bit, since the kModifies constants cover just the three
// named boot files.
static_assert(kTable[op::kEndModifyTextFile].keyword == "EndModifyTextFile");
// BuildExtractionScript appends this opcode itself to end its generated file list.
static_assert(kTable[op::kEndQueFiles].keyword == "EndQueFiles");
// Procedure and EndProcedure are matched through procedureDepth and openProcedureLines, not
// through a block code.
static_assert(kTable[op::kEndProcedure].keyword == "EndProcedure");
static_assert(kTable[op::kEndProgramManagerDDE].keyword == "EndProgramManagerDDE");
static_assert(kTable[op::kEndRejectActiveDevices].keyword == "EndRejectActiveDevices");
// Looks like a closing keyword but has no partner: the table has no row named "Script", and the
// block code is blank.
static_assert(kTable[op::kEndScript].keyword == "EndScript");
static_assert(kTable[op::kEndSetSupportInformation].keyword == "EndSetSupportInformation");
static_assert(kTable[op::kEndTextBox].keyword == "EndTextBox");
static_assert(kTable[op::kEndUnQueFiles].keyword == "EndUnQueFiles");
// Has a blank code and the owner kControlFlow, unlike the End keywords that close a lettered
// block.
static_assert(kTable[op::kEndWhile].keyword == "EndWhile");
static_assert(kTable[op::kExamineTextFile].keyword == "ExamineTextFile");
// Opens block 'Q' with the owner kNoAction, the same combination as AddFiles with 'P' and
// DialogMultiple with 'S'.
static_assert(kTable[op::kExcludeFiles].keyword == "ExcludeFiles");
static_assert(kTable[op::kExecuteScript].keyword == "ExecuteScript");
// Also a prefix of the three rows that follow, so it depends on the whole-word comparison in the
// same way as "Do".
static_assert(kTable[op::kExit].keyword == "Exit");
static_assert(kTable[op::kExitToDOS].keyword == "ExitToDOS");
static_assert(kTable[op::kExitToOS].keyword == "ExitToOS");
// Owned by kNoAction, while ExitToDOS and ExitToOS directly above belong to kPrograms.
static_assert(kTable[op::kExitWindows].keyword == "ExitWindows");
static_assert(kTable[op::kForceError].keyword == "ForceError");
static_assert(kTable[op::kForgetTextFile].keyword == "ForgetTextFile");
// Opens block 'F', whose closing row at 53 comes earlier in the table. Pairing goes by letter, and
// the order of the two rows has no meaning.
static_assert(kTable[op::kGetMenuChoice].keyword == "GetMenuChoice");
// This row, GetProfileString and the two Write...ProfileString rows at 193 and 194 are all
// kNotAvailable.
static_assert(kTable[op::kGetPrivateProfileString].keyword == "GetPrivateProfileString");
static_assert(kTable[op::kGetProfileString].keyword == "GetProfileString");
// The last statement of the generated extraction script. It takes no block code, so it runs after
// the QueFiles block has ended.
static_assert(kTable[op::kGetQuedFiles].keyword == "GetQuedFiles");
static_assert(kTable[op::kGoTo].keyword == "GoTo");
static_assert(kTable[op::kGoToXY].keyword == "GoToXY");
static_assert(kTable[op::kHideBitMap].keyword == "HideBitMap");
// Ifs are tracked by line number in openIfLines, innermost last, which lets an unclosed one be
// reported at its own line.
static_assert(kTable[op::kIf].keyword == "If");
// The row covers the InCase keyword itself. The selectors in front of later statements, such as
// "=3:", are not keywords and are stored in the record's caseSelector.
static_assert(kTable[op::kInCase].keyword == "InCase");
static_assert(kTable[op::kIncrementNumber].keyword == "IncrementNumber");
static_assert(kTable[op::kIncrementString].keyword == "IncrementString");
static_assert(kTable[op::kInstallSeries].keyword == "InstallSeries");
// LineTo precedes LetButton, another place where the order is not alphabetical. It is kNoAction,
// whereas MoveTo at 105 is kNotAvailable.
static_assert(kTable[op::kLineTo].keyword == "LineTo");
static_assert(kTable[op::kLetButton].keyword == "LetButton");
// The bitmap and DLL rows are kNotAvailable, but LoadScript at 94 belongs to kControlFlow. A
// shared "Load" prefix says nothing about the owner.
static_assert(kTable[op::kLoadBitMap].keyword == "LoadBitMap");
static_assert(kTable[op::kLoadDLL].keyword == "LoadDLL");
static_assert(kTable[op::kLoadScript].keyword == "LoadScript");
static_assert(kTable[op::kLogging].keyword == "Logging");
static_assert(kTable[op::kMainMemory].keyword == "MainMemory");
// The four Media rows 97 to 100 are kNotAvailable. Once Dispatch has passed its earlier checks, it
// reports them as errors without looking for a handler.
static_assert(kTable[op::kMediaCount].keyword == "MediaCount");
static_assert(kTable[op::kMediaIsEmpty].keyword == "MediaIsEmpty");
static_assert(kTable[op::kMediaIsFormatted].keyword == "MediaIsFormatted");
static_assert(kTable[op::kMediaIsWriteProtected].keyword == "MediaIsWriteProtected");
// Opens block 'G'. The boot file bit belongs to the closing statement at 56, not to this row.
static_assert(kTable[op::kModifyAutoexecBat].keyword == "ModifyAutoexecBat");
static_assert(kTable[op::kModifyConfigSys].keyword == "ModifyConfigSys");
static_assert(kTable[op::kModifyStartupCmd].keyword == "ModifyStartupCmd");
// Shares the owner kBootFiles with the three statements above it, although it has no bit in
// ScriptFlags.
static_assert(kTable[op::kModifyTextFile].keyword == "ModifyTextFile");
static_assert(kTable[op::kMoveTo].keyword == "MoveTo");
static_assert(kTable[op::kNoSysFileConfirmation].keyword == "NoSysFileConfirmation");
static_assert(kTable[op::kOpenCopyWindow].keyword == "OpenCopyWindow");
static_assert(kTable[op::kOSCommand].keyword == "OSCommand");
static_assert(kTable[op::kPatchFile].keyword == "PatchFile");
static_assert(kTable[op::kPathLineNumber].keyword == "PathLineNumber");
static_assert(kTable[op::kPie].keyword == "Pie");
// Takes its text on its own line: the code is blank, while TextBox at 179, with the same owner,
// opens block 'N'.
static_assert(kTable[op::kPopUp].keyword == "PopUp");
static_assert(kTable[op::kPressAnyKey].keyword == "PressAnyKey");
static_assert(kTable[op::kProcedure].keyword == "Procedure");
// Block 'U' is the last letter in use, closed by EndProgramManagerDDE at 62.
static_assert(kTable[op::kProgramManagerDDE].keyword == "ProgramManagerDDE");
static_assert(kTable[op::kQueAllFiles].keyword == "QueAllFiles");
// The letter 'K' is 75 and the closing 'k' is 107 in ASCII, the usual distance of 32 between the
// two cases.
static_assert(kTable[op::kQueFiles].keyword == "QueFiles");
// QueFileGroup and QueAllFiles have the same owner as QueFiles but open no block.
static_assert(kTable[op::kQueFileGroup].keyword == "QueFileGroup");
static_assert(kTable[op::kReboot].keyword == "Reboot");
static_assert(kTable[op::kRectangle].keyword == "Rectangle");
static_assert(kTable[op::kRefreshDriveMap].keyword == "RefreshDriveMap");
// Block 'L', closed at 63. Its owner is kBootFiles, shared with the Modify statements.
static_assert(kTable[op::kRejectActiveDevices].keyword == "RejectActiveDevices");
static_assert(kTable[op::kRemoveBitmap].keyword == "RemoveBitmap");
static_assert(kTable[op::kRenameDirectory].keyword == "RenameDirectory");
static_assert(kTable[op::kRenameFile].keyword == "RenameFile");
static_assert(kTable[op::kReturn].keyword == "Return");
static_assert(kTable[op::kRoundRectangle].keyword == "RoundRectangle");
static_assert(kTable[op::kRun].keyword == "Run");
// SizeOfGroup and SizeOfQueForMedia stand before the Set rows. Moving them into alphabetical place
// would change their opcodes and those of the rows they pass.
static_assert(kTable[op::kSizeOfGroup].keyword == "SizeOfGroup");
static_assert(kTable[op::kSizeOfQueForMedia].keyword == "SizeOfQueForMedia");
// Most rows from here to 173 belong to kSettings, but the prefix does not decide it, so the owner
// has to be read from the row.
static_assert(kTable[op::kSetAllowEscape].keyword == "SetAllowEscape");
static_assert(kTable[op::kSetAllowExit].keyword == "SetAllowExit");
static_assert(kTable[op::kSetAttentionAttrTo].keyword == "SetAttentionAttrTo");
static_assert(kTable[op::kSetBackdrop].keyword == "SetBackdrop");
static_assert(kTable[op::kSetBackgroundCharTo].keyword == "SetBackgroundCharTo");
static_assert(kTable[op::kSetBackgroundColor].keyword == "SetBackgroundColor");
static_assert(kTable[op::kSetBackupModeTo].keyword == "SetBackupModeTo");
static_assert(kTable[op::kSetBetaTestMode].keyword == "SetBetaTestMode");
// Here the To form comes before the Attr form, while the top line pair at 171 and 172 has them the
// other way round. The checks catch a swap of such similar names.
static_assert(kTable[op::kSetBottomLineTo].keyword == "SetBottomLineTo");
static_assert(kTable[op::kSetBottomLineAttrTo].keyword == "SetBottomLineAttrTo");
static_assert(kTable[op::kSetCheckMarks].keyword == "SetCheckMarks");
static_assert(kTable[op::kSetClearScreenOnExit].keyword == "SetClearScreenOnExit");
static_assert(kTable[op::kSetCompletionStatusTo].keyword == "SetCompletionStatusTo");
static_assert(kTable[op::kSetCoordinatesTo].keyword == "SetCoordinatesTo");
// The single row owned by kLibraryAccess.
static_assert(kTable[op::kSetCurrentMediaTo].keyword == "SetCurrentMediaTo");
static_assert(kTable[op::kSetCustomControls].keyword == "SetCustomControls");
static_assert(kTable[op::kSetDefaultBitmap].keyword == "SetDefaultBitmap");
static_assert(kTable[op::kSetDirectVideo].keyword == "SetDirectVideo");
static_assert(kTable[op::kSetDisplayModeTo].keyword == "SetDisplayModeTo");
static_assert(kTable[op::kSetDithering].keyword == "SetDithering");
static_assert(kTable[op::kSetExitConfirmationPrompt].keyword == "SetExitConfirmationPrompt");
static_assert(kTable[op::kSetExitMessageTo].keyword == "SetExitMessageTo");
static_assert(kTable[op::kSetExpansionOverride].keyword == "SetExpansionOverride");
// Belongs to kFileStatements rather than kSettings, like the rename and delete statements.
static_assert(kTable[op::kSetFileAttrTo].keyword == "SetFileAttrTo");
static_assert(kTable[op::kSetLogFileTo].keyword == "SetLogFileTo");
static_assert(kTable[op::kSetMainBorderTo].keyword == "SetMainBorderTo");
static_assert(kTable[op::kSetMaximumMenuLengthTo].keyword == "SetMaximumMenuLengthTo");
// Belongs to kBootFiles, the owner of the Modify statements.
static_assert(kTable[op::kSetModifyModeTo].keyword == "SetModifyModeTo");
static_assert(kTable[op::kSetMonoMenuAttrTo].keyword == "SetMonoMenuAttrTo");
static_assert(kTable[op::kSetMouseCursor].keyword == "SetMouseCursor");
// Belongs to kPrompts, together with PopUp and PressAnyKey.
static_assert(kTable[op::kSetOneMoment].keyword == "SetOneMoment");
static_assert(kTable[op::kSetPopupAttrTo].keyword == "SetPopupAttrTo");
static_assert(kTable[op::kSetPopupBorderTo].keyword == "SetPopupBorderTo");
static_assert(kTable[op::kSetReadOnlyInquiry].keyword == "SetReadOnlyInquiry");
// Belongs to kCopyEngine, together with OpenCopyWindow and CloseCopyWindow.
static_assert(kTable[op::kSetReplacementInquiry].keyword == "SetReplacementInquiry");
static_assert(kTable[op::kSetScreenAttrTo].keyword == "SetScreenAttrTo");
static_assert(kTable[op::kSetShadowAttrTo].keyword == "SetShadowAttrTo");
static_assert(kTable[op::kSetShadows].keyword == "SetShadows");
static_assert(kTable[op::kSetSound].keyword == "SetSound");
// The one Set keyword with a block code: 'M', closed by 'm' at 65.
static_assert(kTable[op::kSetSupportInformation].keyword == "SetSupportInformation");
static_assert(kTable[op::kSetTopLineAttrTo].keyword == "SetTopLineAttrTo");
static_assert(kTable[op::kSetTopLineTo].keyword == "SetTopLineTo");
static_assert(kTable[op::kSetTraceMode].keyword == "SetTraceMode");
static_assert(kTable[op::kShowBitmap].keyword == "ShowBitmap");
static_assert(kTable[op::kShowWindow].keyword == "ShowWindow");
static_assert(kTable[op::kSoLong].keyword == "SoLong");
static_assert(kTable[op::kSpeak].keyword == "Speak");
// The second kCompileMarker row; the flag it sets is ScriptFlags::testMode.
static_assert(kTable[op::kTestMode].keyword == "TestMode");
// Opens block 'N', closed by EndTextBox at 66.
static_assert(kTable[op::kTextBox].keyword == "TextBox");
static_assert(kTable[op::kTextFileModified].keyword == "TextFileModified");
static_assert(kTable[op::kTextLineCount].keyword == "TextLineCount");
static_assert(kTable[op::kTextOut].keyword == "TextOut");
static_assert(kTable[op::kUnLoadBitMap].keyword == "UnLoadBitMap");
static_assert(kTable[op::kUnLoadDLL].keyword == "UnLoadDLL");
static_assert(kTable[op::kUnLoadScript].keyword == "UnLoadScript");
static_assert(kTable[op::kUnQueAllFiles].keyword == "UnQueAllFiles");
static_assert(kTable[op::kUnQueFileGroup].keyword == "UnQueFileGroup");
// Opens block 'O'. UnQueAllFiles and UnQueFileGroup, with the same owner, are complete on one
// line.
static_assert(kTable[op::kUnQueFiles].keyword == "UnQueFiles");
static_assert(kTable[op::kUpDateWindow].keyword == "UpDateWindow");
// The brackets are part of the keyword, so a lookup for the bare word finds nothing. This row
// stands apart from the bracketed run at 195 to 213.
static_assert(kTable[op::kUseDirectory].keyword == "[UseDirectory]");
// Shares the owner kMediaPrompts with InstallSeries at 89.
static_assert(kTable[op::kVerifyCorrectMedia].keyword == "VerifyCorrectMedia");
static_assert(kTable[op::kWhile].keyword == "While");
static_assert(kTable[op::kWritePrivateProfileString].keyword == "WritePrivateProfileString");
static_assert(kTable[op::kWriteProfileString].keyword == "WriteProfileString");
// From here to the end the keywords start with a bracket. The owners differ within the run: [POINT
// and [WorkingDirectory] do not belong to kTextAndCounters.
static_assert(kTable[op::kAdditionalSpaceRequired].keyword == "[AdditionalSpaceRequired]");
static_assert(kTable[op::kBootDrive].keyword == "[BootDrive]");
// The ten command-line rows are consecutive, so digit n has opcode 197 + n; [COMMANDLINE4] is 201.
// The table spells them in capitals, which matters to StatementIs but not to FindKeyword.
static_assert(kTable[op::kCommandLine0].keyword == "[COMMANDLINE0]");
static_assert(kTable[op::kCommandLine1].keyword == "[COMMANDLINE1]");
static_assert(kTable[op::kCommandLine2].keyword == "[COMMANDLINE2]");
static_assert(kTable[op::kCommandLine3].keyword == "[COMMANDLINE3]");
static_assert(kTable[op::kCommandLine4].keyword == "[COMMANDLINE4]");
static_assert(kTable[op::kCommandLine5].keyword == "[COMMANDLINE5]");
static_assert(kTable[op::kCommandLine6].keyword == "[COMMANDLINE6]");
static_assert(kTable[op::kCommandLine7].keyword == "[COMMANDLINE7]");
static_assert(kTable[op::kCommandLine8].keyword == "[COMMANDLINE8]");
static_assert(kTable[op::kCommandLine9].keyword == "[COMMANDLINE9]");
static_assert(kTable[op::kInstallationDirectory].keyword == "[InstallationDirectory]");
// The constant is shorter than the keyword it stands for, so a text search for one does not find
// the other.
static_assert(kTable[op::kExitCode].keyword == "[QUILLMARExitCode]");
static_assert(kTable[op::kInstallFromDirectory].keyword == "[InstallFromDirectory]");
static_assert(kTable[op::kInstallFromDrive].keyword == "[InstallFromDrive]");
// The keyword has no closing bracket. Since FindKeyword compares whole words, "[POINT" matches and
// "[POINT]" does not.
static_assert(kTable[op::kPoint].keyword == "[POINT");
static_assert(kTable[op::kWindowsDirectory].keyword == "[WindowsDirectory]");
// Dispatch sends this opcode to the assignment handler when the text contains ":=" and otherwise
// does nothing with it.
static_assert(kTable[op::kWorkingDirectory].keyword == "[WorkingDirectory]");

// Guards the array index in the lookups below. The miss value -1 from FindKeyword fails the test,
// so it can be passed on to them without a check of its own.
bool IsKeywordOpcode(int opcode) { return opcode >= 0 && opcode < kKeywordCount; }

}  // namespace

// The reference is to a constant with static storage and stays valid for the whole run.
const std::array<KeywordEntry, kKeywordCount>& KeywordTable() { return kTable; }

// Scans from opcode 0 and returns the first whole-word match regardless of case, so "endif" gives
// 54. The caller must cut the word out of the line first, because a trailing blank or argument
// prevents a match. A miss costs a pass over the whole table and returns -1.
int FindKeyword(std::string_view word) {
  for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
    if (EqualsNoCase(kTable[opcode].keyword, word)) return opcode;
  }
  return -1;
}

// An opcode outside the table gives an empty view. Otherwise the view refers to a string literal
// and does not expire.
std::string_view KeywordText(int opcode) { return IsKeywordOpcode(opcode) ? kTable[opcode].keyword : std::string_view{}; }

// Opcodes outside the table give a blank, the same value pendingBlock holds when no block is open,
// so they neither open nor close one.
char BlockCodeOf(int opcode) { return IsKeywordOpcode(opcode) ? kTable[opcode].blockCode : ' '; }

// Covers opcodes without a table row as well, so callers need not sort them out first.
StatementOwner OwnerOf(int opcode) {
  if (IsKeywordOpcode(opcode)) return kTable[opcode].owner;
  // A plain assignment has no keyword and therefore no row, but it still has an owner. Without
  // this case it would fall through to kNoAction.
  if (opcode == kOpAssignment) return StatementOwner::kVariableStore;
  return StatementOwner::kNoAction;
}

// Unlike FindKeyword this comparison respects case: opcode 85 matches "If" but not "if". Pass the
// spelling used in the table. An opcode outside the table gives false, even for an empty keyword.
bool StatementIs(int opcode, std::string_view keyword) {
  return IsKeywordOpcode(opcode) && kTable[opcode].keyword == keyword;
}

}  // namespace qm
