/*
 * Checks how the words typed after the program name become run settings. ParseCommandLine sorts
 * them into switches, the ON DRIVE and SPEAK phrases, library names and script names, and the
 * tests read the result from the returned object. Separate helpers place a script name beside the
 * program file and take the base name from a path. CommandLineSlots keeps the words as typed, with
 * the program file in slot 0.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(CommandLine, SwitchesInEitherCaseAndWithSlash) {
  CommandLine line = ParseCommandLine({"-v", "/C", "-m", "-l", "-Q", "/x", "-?"});
  EXPECT_TRUE(line.version);
  EXPECT_TRUE(line.compatibleVideo);
  EXPECT_TRUE(line.monochrome);
  EXPECT_TRUE(line.warnKeywordsInBlocks);
  EXPECT_TRUE(line.surveyDiagnostics);
  EXPECT_TRUE(line.extraction);
  EXPECT_TRUE(line.help);
  EXPECT_TRUE(ParseCommandLine({"-h"}).help);
  EXPECT_TRUE(ParseCommandLine({"/H"}).VersionOrHelp());
}

TEST(CommandLine, UnknownSwitchesAreIgnored) {
  // A lone "-" or "/" has no letter to read, and -DG9 is no known trace flag. Both must pass
  // without leaving anything behind, not even a script name.
  CommandLine line = ParseCommandLine({"-Z", "-", "/", "-DZ", "-DG9"});
  EXPECT_FALSE(line.VersionOrHelp());
  EXPECT_EQ(line.trace.bits, 0);
  EXPECT_TRUE(line.scriptFileName.empty());
}

TEST(CommandLine, TraceFlagsAndTheStatementLog) {
  CommandLine line = ParseCommandLine({"-DG1", "-dg2STMT.LOG", "-DG3", "-DG4", "-DG5"});
  // Five flags fill the five lowest bits, 1 + 2 + 4 + 8 + 16 = 0x1F. What follows -DG2 in the same
  // word is the path of the statement log.
  EXPECT_EQ(line.trace.bits, 0x1F);
  EXPECT_EQ(line.statementLogPath, "STMT.LOG");
  EXPECT_TRUE(line.trace.Has(trace_flag::kStatementLog));
}

TEST(CommandLine, ProgramFileGivenWithDp) {
  CommandLine line = ParseCommandLine({"-DPC:\\SETUP\\INSTALL.EXE"});
  ASSERT_TRUE(line.programFile);
  EXPECT_EQ(*line.programFile, "C:\\SETUP\\INSTALL.EXE");
}

TEST(CommandLine, OnDriveWithALetterForcesTheDrive) {
  CommandLine line = ParseCommandLine({"ON", "DRIVE", "d", "SCRIPT.INF"});
  EXPECT_EQ(line.forcedDrive, std::optional<char>('D'));
  EXPECT_FALSE(line.badDriveWord);
  EXPECT_EQ(line.scriptFileName, "SCRIPT.INF");
}

TEST(CommandLine, OnDriveWithoutALetterTakesFourWords) {
  // With a bad drive word the phrase takes one more word with it: "on", "drive", "7" and
  // "NEXT.INF" are used up, and LAST.INF becomes the script.
  CommandLine line = ParseCommandLine({"on", "drive", "7", "NEXT.INF", "LAST.INF"});
  EXPECT_FALSE(line.forcedDrive);
  EXPECT_EQ(line.badDriveWord, std::optional<std::string>("7"));
  EXPECT_EQ(line.scriptFileName, "LAST.INF");
  CommandLine swallowed = ParseCommandLine({"on", "drive", "7", "NEXT.INF"});
  EXPECT_TRUE(swallowed.scriptFileName.empty());
}

TEST(CommandLine, OnAloneIsAWordAndOnDriveAtTheEndIsAnInvalidDrive) {
  EXPECT_EQ(ParseCommandLine({"on"}).scriptFileName, "ON");
  CommandLine line = ParseCommandLine({"ON", "DRIVE"});
  // An empty string, not nullopt: the phrase was there but no word followed it.
  EXPECT_EQ(line.badDriveWord, std::optional<std::string>(""));
}

TEST(CommandLine, SpeakNamesTheModuleWithOneExtension) {
  // The extension is added only where it is missing, whatever its case, and the name keeps the
  // case it was typed in.
  EXPECT_EQ(ParseCommandLine({"SPEAK", "german"}).languageModuleName, std::optional<std::string>("german.LRM"));
  EXPECT_EQ(ParseCommandLine({"speak", "GERMAN.LRM"}).languageModuleName, std::optional<std::string>("GERMAN.LRM"));
  EXPECT_EQ(ParseCommandLine({"SPEAK", "german.lrm"}).languageModuleName, std::optional<std::string>("german.lrm"));
  CommandLine alone = ParseCommandLine({"SPEAK"});
  EXPECT_FALSE(alone.languageModuleName);
  EXPECT_TRUE(alone.scriptFileName.empty());
}

TEST(CommandLine, LibraryAndScriptNames) {
  CommandLine line = ParseCommandLine({"c:\\setup\\prod.001", "myscript.inf"});
  EXPECT_EQ(line.libraryName, "C:\\SETUP\\PROD.001");
  EXPECT_TRUE(line.libraryNamed);
  EXPECT_EQ(line.scriptFileName, "MYSCRIPT.INF");
  EXPECT_EQ(ParseCommandLine({"prod.pvl"}).libraryName, "PROD.PVL");
  // A later word of the same kind replaces the earlier one.
  EXPECT_EQ(ParseCommandLine({"A.INF", "B.INF"}).scriptFileName, "B.INF");
}

TEST(CommandLine, ScriptNamesArePlacedBesideTheProgramFile) {
  EXPECT_EQ(PlaceBesideProgramFile("MYSCRIPT.INF", "C:\\SETUP\\INSTALL.EXE"), "C:\\SETUP\\MYSCRIPT.INF");
  // A name with a drive is left alone. A relative one, even with a folder in it, is appended to
  // the program file's directory.
  EXPECT_EQ(PlaceBesideProgramFile("D:X.INF", "C:\\SETUP\\INSTALL.EXE"), "D:X.INF");
  EXPECT_EQ(PlaceBesideProgramFile("SUB\\X.INF", "A:\\INSTALL.EXE"), "A:\\SUB\\X.INF");
}

TEST(CommandLine, ProgramBaseName) {
  EXPECT_EQ(ProgramBaseName("C:\\SETUP\\install.exe"), "INSTALL");
  // A colon ends the directory part just as a backslash does.
  EXPECT_EQ(ProgramBaseName("A:SETUP.EXE"), "SETUP");
  EXPECT_EQ(ProgramBaseName("QUILLMAR"), "QUILLMAR");
}

TEST(CommandLineSlots, ProgramFileThenNineWordsAsTyped) {
  std::vector<std::string> words;
  // More words than the nine expected slots, to show that the surplus does not disturb slot 9.
  for (int i = 1; i <= 11; ++i) words.push_back("word" + std::to_string(i));
  CommandLineSlots slots;
  slots.Fill("C:\\SETUP.EXE", words);
  EXPECT_EQ(slots.slots[0], "C:\\SETUP.EXE");
  EXPECT_EQ(slots.slots[1], "word1");
  EXPECT_EQ(slots.slots[9], "word9");
}

TEST(CommandLineSlots, LongWordsAreCutTo254AndTheNextSlotKeepsItsWord) {
  CommandLineSlots slots;
  slots.Fill("C:\\SETUP.EXE", {std::string(300, 'a'), "next"});
  // The 46 characters cut off must not run on into slot 2.
  EXPECT_EQ(slots.slots[1], std::string(254, 'a'));
  EXPECT_EQ(slots.slots[2], "next");
  EXPECT_EQ(slots.slots[3], "");
}

TEST(CommandLineSlots, RefillingEmptiesTheSlotsAfterTheLastWord) {
  CommandLineSlots slots;
  slots.Fill("P", {"a", "b", "c"});
  slots.Fill("P", {"x"});
  EXPECT_EQ(slots.slots[1], "x");
  EXPECT_EQ(slots.slots[2], "");
  EXPECT_EQ(slots.slots[3], "");
}

}  // namespace
}  // namespace qm
