/*
 * Tests the whole path from the installer's program file to a list of script statements. The
 * reader finds the trailer at the end of the program file, takes the language module from inside
 * the file or from beside it, and then reads the script from either place. Failures arrive as an
 * exception carrying an exit code, and the fixture turns it into a return value. Each test puts
 * files in one product directory, adjusts the request, reads, and then compares the exit code, the
 * statements and the console text.
 */
#include "script/script_sources.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "spine_test_support.h"

namespace qm {
namespace {

using testing::EnglishModule;
using testing::InstallerFile;
using testing::Trailer;

class SourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.Ok()) << machine_.Error();
    // Only the path is set here. The file does not exist until a test writes it, and its directory
    // is also where separate modules and scripts are looked for.
    request_.programFile = "C:\\PRODUCT\\SETUP.EXE";
    request_.scrambleKey = kDefaultScrambleKey;
  }
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(machine_.WriteHostFile('C', "PRODUCT/" + name, bytes));
  }
  // Reads; returns the exit code when the run ended.
  std::optional<int> Read() {
    try {
      ReadScript(machine_.Get(), catalog_, request_, hooks_, out_);
    } catch (const RunEnd& end) {
      return end.exitCode;
    }
    // An empty result means the read finished without ending the run, which sets it apart from any
    // exit code.
    return std::nullopt;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    // A statement without text is shown as "<empty>", so it still takes its place in the
    // comparison.
    for (const ScriptLine& line : out_.statements) texts.push_back(line.text.value_or("<empty>"));
    return texts;
  }
  // Output accumulates over the life of the machine, so a test that reads twice sees the text of
  // both runs.
  std::string Console() { return machine_.ConsoleText(); }

  TestMachine machine_{testing::MachineWithKeys("")};
  MessageCatalog catalog_;
  ScriptSourceRequest request_;
  ScriptSourceHooks hooks_;
  ScriptSources out_;
};

const char* kBanner = "\nQuillmar Installer - script-driven software installation\n";

TEST_F(SourcesTest, MissingProgramFileIs2020WithItsPath) {
  // A missing program file ends the run with the exit code from the request.
  request_.exitCode = 5;
  EXPECT_EQ(Read(), 5);
  EXPECT_EQ(Console(), "\nError Code 2020, file C:\\PRODUCT\\SETUP.EXE\n");
}

TEST_F(SourcesTest, NoSignatureIs2229AndExit31) {
  Put("SETUP.EXE", std::string(5000, 'x'));
  request_.exitCode = 5;
  // Without a signature the run ends with 31, and the 5 set in the request is not used.
  EXPECT_EQ(Read(), 31);
  EXPECT_EQ(Console(), "\nError Code 2229\n");
  // The source directory and drive are already filled in from the program path when the signature
  // search fails.
  EXPECT_EQ(out_.installFromDirectory, "C:\\PRODUCT\\");
  EXPECT_EQ(out_.installFromDrive, 'C');
}

TEST_F(SourcesTest, SignatureBeyondTheLast2048BytesIsNotSeen) {
  // Exactly 2048 filler bytes follow the trailer, so they occupy the whole examined tail.
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt) + std::string(2048, 'x'));
  EXPECT_EQ(Read(), 31);
  EXPECT_EQ(Console(), "\nError Code 2229\n");
}

TEST_F(SourcesTest, NoModuleAnywhereIs2232AndExit255) {
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  EXPECT_EQ(Read(), 255);
  EXPECT_EQ(Console(), "\nError Code 2232\n");
}

TEST_F(SourcesTest, SpokenModuleThatIsMissingIs2232) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  // A module asked for by name takes precedence over the appended one. When it is missing, the run
  // ends instead of falling back to the English module.
  request_.languageModuleName = "GERMAN.LRM";
  EXPECT_EQ(Read(), 255);
  EXPECT_EQ(Console(), "\nError Code 2232\n");
}

TEST_F(SourcesTest, AppendedDataThatIsNoModuleIs2231) {
  // The trailer points at 300 bytes that do not form a module. Finding wrong data gives 2231,
  // while finding no module gives 2232.
  std::string file = InstallerFile(std::string(300, 'z'), std::nullopt);
  Put("SETUP.EXE", file);
  EXPECT_EQ(Read(), 255);
  EXPECT_EQ(Console(), "\nError Code 2231\n");
}

TEST_F(SourcesTest, AppendedModuleAndScript) {
  // The comment-only line stays as a statement without text, so three lines give three statements.
  // Indentation and the trailing comment are dropped from the last one.
  Put("SETUP.EXE", InstallerFile(EnglishModule(), "TestMode\r\n;; note\r\n  Beep ;; twice\r\n"));
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_TRUE(out_.moduleLoaded);
  EXPECT_TRUE(out_.scriptInProgramFile);
  EXPECT_FALSE(out_.libraryAppended);
  EXPECT_EQ(out_.scriptName, "");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TestMode", "<empty>", "Beep"}));
  EXPECT_EQ(Console(), "");  // no banner for the installer's own script
  EXPECT_EQ(out_.outOfMemoryMessage.size(), 2u);
}

TEST_F(SourcesTest, AppendedScriptWithoutLibraryEndsAtTheTrailer) {
  // The last line has no line end and the trailer follows it directly. Reading past the script's
  // end would join trailer bytes to "LastLine".
  Put("SETUP.EXE", InstallerFile(EnglishModule(), "TestMode\r\nLastLine"));
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TestMode", "LastLine"}));
}

TEST_F(SourcesTest, TheSignatureNearestTheEndCounts) {
  // An earlier trailer (written when the module was appended) comes first.
  std::string file = "MZ" + std::string(100, 'p');
  // Trailer offsets count from the start of the file, so each one is taken just before its part is
  // appended. Here the module starts at 2 + 100 = 102.
  std::uint32_t moduleAt = static_cast<std::uint32_t>(file.size());
  file += EnglishModule();
  // This earlier trailer names no module and no script, so the read could not succeed if it were
  // chosen over the later one.
  file += Trailer(0, "[IML]", 0, 0, 0, 0);
  std::uint32_t scriptAt = static_cast<std::uint32_t>(file.size());
  // The script starts with a length byte of 8 and the eight characters "[script]", both left
  // unscrambled. Only the text after them is scrambled.
  file += std::string(1, '\x08') + "[script]" + ScrambleText("Beep\r\n", kDefaultScrambleKey);
  file += Trailer(moduleAt, "[ENGLISH.LRM ]", scriptAt, 0, 0, 0);
  Put("SETUP.EXE", file);
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(out_.trailer.trailer.offsets.script, scriptAt);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Beep"}));
}

TEST_F(SourcesTest, SeparateScriptAndModuleBesideTheInstaller) {
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  Put("ENGLISH.LRM", EnglishModule());
  // As the only script beside the installer it is chosen without being named. A separate script
  // also brings out the banner, which an appended one does not.
  Put("SETUP.INF", "TestMode\r\nDelayScreenDraw\r\n");
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(out_.scriptName, "C:\\PRODUCT\\SETUP.INF");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TestMode", "DelayScreenDraw"}));
  EXPECT_EQ(Console(), kBanner);
}

TEST_F(SourcesTest, ImlFieldMeansNoAppendedModule) {
  std::string module = EnglishModule();
  std::string file = "MZ" + module;  // a module inside, but the field disowns it
  // Offset 2 is correct, because the module starts right after "MZ". The "[IML]" field alone makes
  // the reader ignore it.
  file += Trailer(2, "[IML]", 0, 0, 0, 0);
  Put("SETUP.EXE", file);
  EXPECT_EQ(Read(), 255);
  EXPECT_EQ(Console(), "\nError Code 2232\n");
}

TEST_F(SourcesTest, SpokenModuleIsTakenFromTheInstallerDirectory) {
  Put("SETUP.EXE", InstallerFile(std::nullopt, std::nullopt));
  // The content is the English module. Only the file name matters for finding it.
  Put("GERMAN.LRM", EnglishModule());
  Put("A.INF", "Beep\r\n");
  request_.languageModuleName = "GERMAN.LRM";
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_TRUE(out_.moduleLoaded);
}

TEST_F(SourcesTest, TwoScriptsAndNoneNamedIsMessage30) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  Put("A.INF", "Beep\r\n");
  Put("B.INF", "Beep\r\n");
  request_.exitCode = 4;
  EXPECT_EQ(Read(), 4);
  // The wording comes from the message catalog, so the module has to be loaded before a script is
  // chosen.
  EXPECT_EQ(Console(), std::string(kBanner) + "\nPlease choose an available script on the command line.\n");
}

TEST_F(SourcesTest, NoScriptIsMessage132) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  EXPECT_EQ(Read(), 31);
  EXPECT_EQ(Console(), std::string(kBanner) + "\nunable to open script\n");
}

TEST_F(SourcesTest, NamedScriptThatIsMissingIsMessage132) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  Put("A.INF", "Beep\r\n");
  // A.INF would be picked if no name were given, but it does not stand in for a named script that
  // is missing.
  request_.scriptFileName = "C:\\PRODUCT\\OTHER.INF";
  EXPECT_EQ(Read(), 31);
  EXPECT_EQ(Console(), std::string(kBanner) + "\nunable to open script\n");
}

TEST_F(SourcesTest, NamedScriptIsReadEvenWithSeveralBesideIt) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  Put("A.INF", "Beep\r\n");
  Put("B.INF", "TestMode\r\n");
  request_.scriptFileName = "C:\\PRODUCT\\B.INF";
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TestMode"}));
}

TEST_F(SourcesTest, ScrambledSeparateFileIsUnscrambledAfterItsMarker) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  std::string plain = "TestMode\r\nBeep\r\n";
  // The helper puts a marker ahead of the scrambled text. The reader must recognise it, skip it
  // and unscramble only what follows.
  std::vector<std::uint8_t> scrambled = MakeScrambledScriptFile(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()),
      kDefaultScrambleKey);
  Put("S.INF", std::string(scrambled.begin(), scrambled.end()));
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"TestMode", "Beep"}));
}

TEST_F(SourcesTest, PlainFileIsReadFromItsFirstByte) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  // The opening word could be mistaken for a sign of scrambling, yet the line must come through
  // whole.
  Put("S.INF", "Encrypted is just a word here\r\n");
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Encrypted is just a word here"}));
}

TEST_F(SourcesTest, LinesSplitAcrossChunksReadAsIfWhole) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  std::string script;
  while (script.size() < 4090) script += "Beep\r\n";
  // Six-byte lines fill the script up to 4092 bytes, so a 4096-byte boundary falls between "Test"
  // and "Mode". The "->" then joins the next line, whose indentation shrinks to a single space.
  script += "TestMode -> \r\n    DelayScreenDraw\r\nLast\r\n";
  Put("S.INF", script);
  EXPECT_EQ(Read(), std::nullopt);
  std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "TestMode DelayScreenDraw");
  EXPECT_EQ(texts.back(), "Last");
}

TEST_F(SourcesTest, Line511IsAcceptedAnd512Is2189) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  Put("S.INF", std::string(511, 'a') + "\r\n");
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(out_.statements.size(), 1u);

  // This line is one character over the limit. The good line before it shows that the error can
  // strike after statements have been read.
  Put("S.INF", "Beep\r\n" + std::string(512, 'a') + "\r\n");
  request_.exitCode = 6;
  EXPECT_EQ(Read(), 6);
  // A search replaces an exact comparison because the console still holds the banner of the first
  // run.
  EXPECT_NE(Console().find("\nError Code 2189\n"), std::string::npos);
}

TEST_F(SourcesTest, UnbalancedInCaseIs2242) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  // The block is never closed with EndInCase, which shows only once the whole script has been
  // read.
  Put("S.INF", "InCase [X]\r\n=1: Beep\r\n");
  EXPECT_EQ(Read(), 31);
  EXPECT_EQ(Console(), std::string(kBanner) + "\nError Code 2242");
}

TEST_F(SourcesTest, ProgressBarOnlyAbove10000Bytes) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  std::string script;
  while (script.size() < 9995) script += "Beep\r\n";
  // The loop stops at 1666 lines of six bytes, 9996 in all. Two letters and a line end then bring
  // the script to exactly 10000.
  script += std::string(10000 - script.size() - 2, 'x') + "\r\n";
  ASSERT_EQ(script.size(), 10000u);
  Put("S.INF", script);
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_FALSE(out_.progressShown);
  EXPECT_EQ(Console(), kBanner);

  // One more byte makes 10001, the smallest size that shows the bar.
  Put("S.INF", script + "x");
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_TRUE(out_.progressShown);
  // The first run printed only the banner and the second began with it, so two banner lengths are
  // cut off to reach the bar output.
  std::string console = Console().substr(std::string(kBanner).size() * 2);
  // The bar area is first laid out as blanks. At the end, 20 backspaces move back to its start and
  // 20 block characters fill it.
  EXPECT_EQ(console.substr(0, 21), std::string(21, ' '));
  // The bar ends full.
  EXPECT_EQ(console.substr(console.size() - 40), std::string(20, '\b') + std::string(20, '\xFE'));
}

TEST_F(SourcesTest, DirectVideoLinesReachTheHookUnlessCompatible) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  // The second line is in lower case, so the keyword must match in any case. The hook gets the
  // values in script order, off before on.
  Put("S.INF", "SetDirectVideo Off\r\nsetdirectvideo on\r\n");
  std::vector<bool> seen;
  hooks_.setDirectVideo = [&](bool on) { seen.push_back(on); };
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  seen.clear();
  // With compatible video requested the same script is read without calling the hook.
  request_.compatibleVideo = true;
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_TRUE(seen.empty());
}

TEST_F(SourcesTest, VersionOnlyLoadsTheModule) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  // No script exists beside the installer, yet no error follows, because the script search is
  // skipped altogether. The banner still appears.
  request_.readScript = false;
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_TRUE(out_.moduleLoaded);
  EXPECT_TRUE(out_.statements.empty());
  EXPECT_EQ(Console(), kBanner);
}

TEST_F(SourcesTest, ExtractionStopsRightAfterTheModule) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  request_.extractionMode = true;
  // The drive given in the request is kept in extraction mode, although the program path is on C.
  request_.installFromDrive = 'D';
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_TRUE(out_.moduleLoaded);
  EXPECT_EQ(out_.installFromDrive, 'D');
  EXPECT_EQ(Console(), "");
}

TEST_F(SourcesTest, OldDosTakesTheCurrentDriveAsTheSource) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), "Beep\r\n"));
  // With major version 2 the source drive comes from the current drive, A, and not from the C of
  // the program path.
  request_.dosMajor = 2;
  request_.currentDrive = 'A';
  EXPECT_EQ(Read(), std::nullopt);
  EXPECT_EQ(out_.installFromDrive, 'A');
}

TEST_F(SourcesTest, NoFileLeftOpen) {
  Put("SETUP.EXE", InstallerFile(EnglishModule(), std::nullopt));
  // The 600-character line ends the run by exception while the script is being read, so its handle
  // has to be closed on that path too.
  Put("S.INF", "Beep\r\n" + std::string(600, 'a') + "\r\n");
  EXPECT_EQ(Read(), 31);
  EXPECT_EQ(machine_.Get().Files().OpenHandleCount(), 0u);
}

TEST(DirectoryOfPath, CutAfterTheLastSeparator) {
  EXPECT_EQ(DirectoryOfPath("C:\\PRODUCT\\SETUP.EXE"), "C:\\PRODUCT\\");
  // A drive prefix without a backslash gains one, and a bare file name yields just the root
  // separator, so the result ends in a backslash in all three cases.
  EXPECT_EQ(DirectoryOfPath("A:SETUP.EXE"), "A:\\");
  EXPECT_EQ(DirectoryOfPath("SETUP.EXE"), "\\");
}

}  // namespace
}  // namespace qm
