#include "script/keyword_table.h"

#include "base/ascii_text.h"

namespace qm {

namespace {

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

bool IsKeywordOpcode(int opcode) { return opcode >= 0 && opcode < kKeywordCount; }

}  // namespace

const std::array<KeywordEntry, kKeywordCount>& KeywordTable() { return kTable; }

int FindKeyword(std::string_view word) {
  for (int opcode = 0; opcode < kKeywordCount; ++opcode) {
    if (EqualsNoCase(kTable[opcode].keyword, word)) return opcode;
  }
  return -1;
}

std::string_view KeywordText(int opcode) { return IsKeywordOpcode(opcode) ? kTable[opcode].keyword : std::string_view{}; }

char BlockCodeOf(int opcode) { return IsKeywordOpcode(opcode) ? kTable[opcode].blockCode : ' '; }

StatementOwner OwnerOf(int opcode) {
  if (IsKeywordOpcode(opcode)) return kTable[opcode].owner;
  if (opcode == kOpAssignment) return StatementOwner::kVariableStore;
  return StatementOwner::kNoAction;
}

bool StatementIs(int opcode, std::string_view keyword) {
  return IsKeywordOpcode(opcode) && kTable[opcode].keyword == keyword;
}

}  // namespace qm
