// Plain copies through whole runs: the CopyFiles block with its directories,
// patterns and "as" names, CopyTree with its items, the read-only question,
// a full disk and the user's key. A copy is written beside its target and
// takes its place only when complete, so a failed copy leaves the old file.
#include <gtest/gtest.h>

#include <filesystem>

#include "install_test_support.h"
#include "screen_dumps.h"

namespace qm::install_test {
namespace {

// Each test sets up a machine with the keys the user will press, puts files on its drives, and
// only then runs a few script lines through the installer. The outcome is read from both sides:
// bytes, names, stamps and attributes on the host folders behind the drives, and texts from the
// recorded screens. A closing Beep marks how far the script got, since seen_ gains an entry when
// it is reached and stays empty when the run ended earlier. KeysLeft at zero shows that the
// expected questions used up the answers. The parameterized suites share one body and differ only
// in statement, keys and expected result.
constexpr DosDateTime kOlder{DosDate(1993, 1, 2), DosTime(8, 0, 0)};
// Differs from kOlder in every field, so a stamp check tells a replaced target from a kept one.
// Its odd hour, minute and even second fit the two-second steps of a DOS time, so it can come back
// unchanged.
constexpr DosDateTime kSourceStamp{DosDate(2001, 10, 5), DosTime(23, 43, 24)};

class CopyFilesRun : public InstallRun {
 protected:
  // The flag as it was when the script last reached Beep, not as it is now.
  bool CopyFilesFlag() const { return copyFilesFlag_; }
  // The screen of the last key wait: a PressAnyKey after the copy.
  std::string LastScreen() const {
    // Only the last dump counts, so a script that wants the file list checked puts PressAnyKey
    // right after the copy; the wait then holds the screen with the list. Without any dump the
    // result is an empty string.
    const std::vector<qm::test_support::Dump> dumps = qm::test_support::Dumps(Screens());
    std::string screen;
    if (!dumps.empty()) {
      for (const std::string& row : dumps.back().rows) screen += row + "\n";
    }
    return screen;
  }
  // Counts occurrences that do not overlap, since each search starts behind the previous hit. The
  // text must not be empty, or the position would not advance.
  std::size_t CountOnLastScreen(std::string_view text) const {
    const std::string screen = LastScreen();
    std::size_t n = 0;
    for (std::size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + text.size())) ++n;
    return n;
  }

  void SetUp() override {
    // The installer's state is read while the script is still running, from inside the Beep
    // statement. By then the block is behind the script, so the flag should be down.
    onBeep_ = [this](Installer& installer) {
      copyFilesFlag_ = installer.systemValues.runState.copyRuns.copyFilesInProgress;
    };
  }

  // Starts as true so that expecting false also proves the hook ran: a script that ends before
  // Beep leaves it true.
  bool copyFilesFlag_ = true;
};

TEST_F(CopyFilesRun, CopiesBytesStampsAndAttributesOfPlainFilesOnly) {
  Machine("Enter");
  // Four files tell the rules apart. 0x21 is read-only plus archive and must survive the copy, the
  // empty NOTES.TXT must still be created, and HIDE.TXT with 0x22 carries the hidden bit, so *.TXT
  // must pass over it although its name matches.
  PutStamped('A', "SRC/README.TXT", Prose(9000), kSourceStamp, 0x21);
  PutStamped('A', "SRC/NOTES.TXT", "", kOlder, 0x20);
  PutStamped('A', "SRC/HIDE.TXT", "hidden", kOlder, 0x22);
  PutStamped('A', "SRC/DATA.BIN", Noise(10000, 3), kOlder, 0x00);
  // The second file line has blanks on both sides and lower case letters, and still has to find
  // DATA.BIN. C:\APP\SUB does not exist beforehand, so the block has to make both levels.
  EXPECT_EQ(RunLines({"CopyFiles from A:\\SRC\\ to C:\\APP\\SUB", "*.TXT", "  data.bin  ", "EndCopyFiles", "PressAnyKey", "Beep"}), 31)
      << machine_->Diagnostics();
  // The full list is compared, so a copied HIDE.TXT or a leftover temporary file would fail here.
  EXPECT_EQ(HostNames('C', "APP/SUB"), (std::vector<std::string>{"DATA.BIN", "NOTES.TXT", "README.TXT"}));
  EXPECT_EQ(HostText('C', "APP/SUB/README.TXT"), Prose(9000));
  EXPECT_EQ(HostText('C', "APP/SUB/NOTES.TXT"), "");
  EXPECT_EQ(HostText('C', "APP/SUB/DATA.BIN"), Noise(10000, 3));
  EXPECT_EQ(Stamp("C:\\APP\\SUB\\README.TXT"), kSourceStamp);
  EXPECT_EQ(Stamp("C:\\APP\\SUB\\DATA.BIN"), kOlder);
  EXPECT_EQ(Attributes("C:\\APP\\SUB\\README.TXT"), 0x21);
  EXPECT_EQ(Attributes("C:\\APP\\SUB\\DATA.BIN"), 0x00);
  // The heading shows both directories with a closing backslash, though the statement gave the
  // target without one. Files follow in the order of the block's lines and, within a pattern, by
  // name: NOTES.TXT comes before README.TXT although it was put there second.
  EXPECT_TRUE(testing::ShownInOrder(LastScreen(), "Copying files from A:\\SRC\\ to C:\\APP\\SUB\\\n"
                                                  "  NOTES.TXT  README.TXT  DATA.BIN"))
      << LastScreen();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_FALSE(CopyFilesFlag());
}

// Where the files come from and go to, by the statement's argument.
struct Directions {
  // The whole statement, so that the keywords, their case and their order can vary between cases.
  std::string statement;
  std::string targetFolder;  // on C:
  bool named;                // the window shows what is copied
  bool fromFloppy = false;    // A:\SRC, else C:\PRODUCT
};

// Two bases: the run fixture with its screen helpers, and the parameter of the case.
class CopyFilesDirections : public CopyFilesRun, public ::testing::WithParamInterface<Directions> {};

TEST_P(CopyFilesDirections, CopyTheFileWhereTheArgumentSays) {
  const Directions& d = GetParam();
  Machine("Enter");
  // Both possible sources hold a README.TXT with different text, so the copied content tells which
  // directory was read.
  Put('C', "PRODUCT/README.TXT", "from the product");
  Put('A', "SRC/README.TXT", "from the floppy");
  std::vector<std::string> lines = {d.statement, "README.TXT", "EndCopyFiles", "PressAnyKey", "Beep"};
  EXPECT_EQ(RunLines(lines), 31) << machine_->Diagnostics();
  EXPECT_EQ(HostText('C', d.targetFolder + "/README.TXT"), d.fromFloppy ? "from the floppy" : "from the product");
  EXPECT_EQ(CountOnLastScreen("Copying files from"), d.named ? 1u : 0u) << LastScreen();
  // The two leading blanks are those of an entry in the file list, which keeps a mere mention of
  // the name elsewhere from counting.
  EXPECT_EQ(CountOnLastScreen("  README.TXT"), d.named ? 1u : 0u);
  EXPECT_EQ(seen_.size(), 1u);
}

// With no "from" the files come from C:\PRODUCT, with no "to" they go to C:\APP, and either can be
// given alone. In the sixth case keywords and paths are in mixed case, yet the file must land in
// DEST/DEEPER with upper case names and, because of Quietly, with nothing shown.
INSTANTIATE_TEST_SUITE_P(
    Forms, CopyFilesDirections,
    ::testing::Values(Directions{"CopyFiles quietly", "APP", false},
                      Directions{"CopyFiles QUIETLY", "APP", false},
                      Directions{"CopyFiles", "APP", true},
                      Directions{"CopyFiles to C:\\DEST", "DEST", true},
                      Directions{"CopyFiles from A:\\SRC", "APP", true, true},
                      Directions{"CopyFiles From a:\\src To c:\\dest\\deeper  Quietly", "DEST/DEEPER", false, true},
                      // A directory that ends in the word is no option.
                      Directions{"CopyFiles to C:\\QUIETLY", "QUIETLY", true}));

// A script that breaks the syntax and the part of the error report that must appear.
struct BadLine {
  std::vector<std::string> lines;
  std::string shown;
};

class CopyFilesBadLines : public CopyFilesRun, public ::testing::WithParamInterface<BadLine> {};

TEST_P(CopyFilesBadLines, AreReportedAndCopyNothing) {
  // No keys are supplied, because a syntax error ends the run without asking whether to go on.
  Machine();
  Put('A', "SRC/README.TXT", "text");
  std::vector<std::string> lines = GetParam().lines;
  // Beep is appended to detect a run that carried on; an empty seen_ below means it was not
  // reached.
  lines.push_back("Beep");
  RunLines(lines);
  EXPECT_TRUE(Shown(GetParam().shown)) << Screens();
  EXPECT_TRUE(seen_.empty());
  // Both names are checked because the bad file lines mention OTHER.TXT too: neither the plain
  // copy nor the renamed one may have happened.
  EXPECT_FALSE(HostExists('C', "APP/README.TXT"));
  EXPECT_FALSE(HostExists('C', "APP/OTHER.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, CopyFilesBadLines,
    ::testing::Values(
        BadLine{{"CopyFiles from", "README.TXT", "EndCopyFiles"}, "On script line 2 we had a problem:\nError Code 2011"},
        BadLine{{"CopyFiles A:\\SRC", "README.TXT", "EndCopyFiles"}, "line 2 we had a problem:\nError Code 2011"},
        BadLine{{"CopyFiles from A:\\SRC C:\\APP", "README.TXT", "EndCopyFiles"}, "Error Code 2011"},
        BadLine{{"CopyFiles to C:\\MY APP", "README.TXT", "EndCopyFiles"}, "Error Code 2011"},
        BadLine{{"CopyFiles from A:\\SRC", "", "README.TXT to OTHER.TXT", "EndCopyFiles"},
                "On script line 4 we had a problem:\nError Code 2116"},
        BadLine{{"CopyFiles from A:\\SRC", "README.TXT as", "EndCopyFiles"}, "Error Code 2116"}));

// Each match is copied under the same new name, so PART1.TXT, PART2.TXT and PART3.TXT replace one
// another in that order and "three" remains. The screen still lists ALL.TXT three times, once per
// copy.
TEST_F(CopyFilesRun, AnAsNameMatchingThreeFilesKeepsTheLastOne) {
  Machine("Enter");
  Put('A', "SRC/PART1.TXT", "one");
  Put('A', "SRC/PART2.TXT", "two");
  Put('A', "SRC/PART3.TXT", "three");
  EXPECT_EQ(RunLines({"CopyFiles from A:\\SRC", "PART?.TXT as all.txt", "EndCopyFiles", "PressAnyKey", "Beep"}), 31)
      << machine_->Diagnostics();
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"ALL.TXT"}));
  EXPECT_EQ(HostText('C', "APP/ALL.TXT"), "three");
  EXPECT_EQ(CountOnLastScreen("  ALL.TXT"), 3u) << LastScreen();
}

// Answered yes, each of these is reported and the block goes on with the
// next line; the file of that line is not written anywhere.
struct Refused {
  std::string statement;
  std::string line;
  std::string shown;
};

class CopyFilesRefused : public CopyFilesRun, public ::testing::WithParamInterface<Refused> {};

TEST_P(CopyFilesRefused, ReportAndGoOn) {
  const Refused& r = GetParam();
  // A single Y answers the single question; a second one would find no key.
  Machine("Y");
  Put('C', "APP/README.TXT", "installed");
  Put('A', "SRC/README.TXT", "new");
  Put('A', "SRC/NEXT.TXT", "next");
  EXPECT_EQ(RunLines({r.statement, r.line, "NEXT.TXT", "EndCopyFiles", "Beep"}), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("On script line 3 we had a problem:\n" + r.shown + "\nContinue installing?")) << Screens();
  EXPECT_EQ(HostText('C', "APP/README.TXT"), "installed");
  // The root of C: is listed because both ESCAPED.TXT cases aim there. Only the installed folder
  // and the product folder may be present.
  EXPECT_EQ(HostNames('C', ""), (std::vector<std::string>{"APP", "PRODUCT"}));
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// The name after "as" is appended to the target directory whatever it looks like, so the report
// reads C:\APP\..\ESCAPED.TXT or C:\APP\C:\ESCAPED.TXT. A name that carries a path is refused, not
// resolved.
INSTANTIATE_TEST_SUITE_P(
    Lines, CopyFilesRefused,
    ::testing::Values(Refused{"CopyFiles from A:\\SRC", "NONE*.TXT", "file A:\\SRC\\NONE*.TXT not available"},
                      Refused{"CopyFiles from A:\\SRC", "README.TXT as ..\\ESCAPED.TXT",
                              "unable to create file C:\\APP\\..\\ESCAPED.TXT"},
                      Refused{"CopyFiles from A:\\SRC", "README.TXT as C:\\ESCAPED.TXT",
                              "unable to create file C:\\APP\\C:\\ESCAPED.TXT"}));

// A file copied onto itself would lose its only copy; under another name in
// its own directory it is copied.
TEST_F(CopyFilesRun, AFileIsNotCopiedOntoItself) {
  Machine("Y");
  PutStamped('C', "APP/README.TXT", "installed", kOlder, 0x20);
  // Source and target are the same directory written differently, in other case and with a closing
  // backslash, so comparing the texts as given would miss it. The first file line is refused and
  // takes the Y; the second writes to another name and needs no answer.
  EXPECT_EQ(RunLines({"CopyFiles from C:\\APP to c:\\app\\", "README.TXT", "README.TXT as COPY.TXT", "EndCopyFiles",
                      "Beep"}),
            31)
      << machine_->Diagnostics();
  EXPECT_TRUE(Shown("On script line 3 we had a problem:\nInvalid destination directory C:\\APP\nContinue installing?"))
      << Screens();
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"COPY.TXT", "README.TXT"}));
  EXPECT_EQ(HostText('C', "APP/README.TXT"), "installed");
  EXPECT_EQ(HostText('C', "APP/COPY.TXT"), "installed");
  // The renamed copy keeps the source's stamp, so it went through the ordinary copy.
  EXPECT_EQ(Stamp("C:\\APP\\COPY.TXT"), kOlder);
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

TEST_F(CopyFilesRun, DirectoriesThatCannotServeEndTheBlock) {
  struct Case {
    std::string statement;
    std::string shown;
  };
  // Three ways to fail: a directory that is not there, a drive that is not there on either side,
  // and a name DOS cannot hold, since FAR.TOO.LONG has two dots where an 8.3 name takes one.
  const Case cases[] = {
      {"CopyFiles from A:\\MISSING", "Invalid source directory A:\\MISSING"},
      {"CopyFiles from Q:\\SRC", "Drive Q is not present."},
      {"CopyFiles from A:\\SRC to Q:\\APP", "Drive Q is not present."},
      {"CopyFiles from A:\\SRC to C:\\FAR.TOO.LONG", "Invalid destination directory C:\\FAR.TOO.LONG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // The machine is set up anew for each case, so files and keys of the previous one cannot
    // affect it.
    Machine("Y");
    Put('A', "SRC/README.TXT", "new");
    EXPECT_EQ(RunLines({c.statement, "README.TXT", "EndCopyFiles", "Beep"}), 31) << machine_->Diagnostics();
    EXPECT_TRUE(Shown("On script line 2 we had a problem:\n" + c.shown + "\nContinue installing?")) << Screens();
    // Not even the target folder may be left: APP, the default target of the first two cases, must
    // not have been created.
    EXPECT_EQ(HostNames('C', ""), (std::vector<std::string>{"PRODUCT"}));
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_FALSE(CopyFilesFlag());
    // The fixture lives through the whole loop, so entries of this case would be counted in the
    // next one.
    seen_.clear();
  }
}

// A read-only README.TXT is in place; the inquiry and the answer decide.
struct ReadOnlyCase {
  // A statement to run before the block, or empty for the default behaviour.
  std::string setting;
  std::string keys;
  bool asked;
  bool replaced;
};

class CopyFilesReadOnly : public CopyFilesRun, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(CopyFilesReadOnly, TargetIsReplacedOrKept) {
  const ReadOnlyCase& c = GetParam();
  Machine(c.keys);
  // Attribute 0x01 is read-only alone while the source has 0x20, so the attributes also show which
  // file is in place afterwards.
  PutStamped('C', "APP/README.TXT", "installed", kOlder, 0x01);
  PutStamped('A', "SRC/README.TXT", "new", kSourceStamp, 0x20);
  std::vector<std::string> lines = {"CopyFiles from A:\\SRC", "README.TXT", "EndCopyFiles", "Beep"};
  // The setting must come before the block it governs. It moves the other lines down by one, which
  // does no harm because no line number is checked here.
  if (!c.setting.empty()) lines.insert(lines.begin(), c.setting);
  EXPECT_EQ(RunLines(lines), 31) << machine_->Diagnostics();
  EXPECT_EQ(Count("File C:\\APP\\README.TXT is read-only.  Replace it?"), c.asked ? 1u : 0u) << Screens();
  EXPECT_EQ(HostText('C', "APP/README.TXT"), c.replaced ? "new" : "installed");
  EXPECT_EQ(Stamp("C:\\APP\\README.TXT"), c.replaced ? kSourceStamp : kOlder);
  // A replaced target takes over the source's attributes, so the read-only bit is gone; a kept one
  // has to get its bit back or never lose it.
  EXPECT_EQ(Attributes("C:\\APP\\README.TXT"), c.replaced ? 0x20 : 0x01);
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"README.TXT"}));
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// The question is the default. With the inquiry off the read-only file is replaced without asking,
// and no key is supplied for it.
INSTANTIATE_TEST_SUITE_P(Answers, CopyFilesReadOnly,
                         ::testing::Values(ReadOnlyCase{"", "Y", true, true}, ReadOnlyCase{"", "N", true, false},
                                           ReadOnlyCase{"SetReadOnlyInquiry off", "", false, true}));

// D: holds 32 KB; BIG.DAT (60000 bytes) does not fit and an older BIG.DAT
// is in place; SMALL.TXT comes after it.
class CopyFilesFullDisk : public CopyFilesRun {
 protected:
  int RunCopy(const std::string& keys) {
    TestDriveSpec d{'D'};
    // BIG.DAT exceeds the whole drive by 60000 - 32768 = 27232 bytes, so it fails whatever else is
    // on D:.
    d.capacity = 32768;
    // Naming drives replaces the usual set, so A: and C: have to be listed next to the small D:.
    Machine(keys, {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}, d});
    Put('A', "SRC/BIG.DAT", Noise(60000, 5));
    Put('A', "SRC/SMALL.TXT", Prose(100, 's'));
    PutStamped('D', "APP/BIG.DAT", "old big", kOlder);
    return RunLines({"CopyFiles from A:\\SRC to D:\\APP", "BIG.DAT", "SMALL.TXT", "EndCopyFiles", "Beep"});
  }
};

// SMALL.TXT needs only 100 bytes, but it fits only once the unfinished copy of BIG.DAT has given
// its space back. The directory list confirms that no partial file stays.
TEST_F(CopyFilesFullDisk, YesGoesOnWithTheNextFile) {
  EXPECT_EQ(RunCopy("Y"), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Error on drive D.  Disk is full.\nContinue installing?")) << Screens();
  EXPECT_EQ(HostNames('D', "APP"), (std::vector<std::string>{"BIG.DAT", "SMALL.TXT"}));
  EXPECT_EQ(HostText('D', "APP/BIG.DAT"), "old big");
  EXPECT_EQ(Stamp("D:\\APP\\BIG.DAT"), kOlder);
  EXPECT_EQ(HostText('D', "APP/SMALL.TXT"), Prose(100, 's'));
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// No is final: neither the next file line nor the Beep is reached, and the older BIG.DAT is still
// whole.
TEST_F(CopyFilesFullDisk, NoEndsTheInstallation) {
  RunCopy("N");
  EXPECT_TRUE(Shown("Error on drive D.  Disk is full.\nContinue installing?")) << Screens();
  EXPECT_EQ(HostNames('D', "APP"), (std::vector<std::string>{"BIG.DAT"}));
  EXPECT_EQ(HostText('D', "APP/BIG.DAT"), "old big");
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// A key typed ahead is seen before the first block of BIG.DAT is written.
struct KeyCase {
  // The tilde marks the key that is typed ahead; the keys after it answer the questions that
  // follow.
  std::string keys;
  bool runEnds;
  bool bigCopied;
};

class CopyFilesInterruption : public CopyFilesRun, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CopyFilesInterruption, TheAnswersDecide) {
  const KeyCase& c = GetParam();
  Machine(c.keys);
  Put('A', "SRC/BIG.DAT", Noise(20000, 6));
  Put('A', "SRC/NEXT.TXT", "next");
  // With an older BIG.DAT in place, a copy broken off halfway would show as content that is
  // neither the old nor the new.
  PutStamped('C', "APP/BIG.DAT", "old big", kOlder);
  RunLines({"CopyFiles from A:\\SRC", "BIG.DAT", "NEXT.TXT", "EndCopyFiles", "Beep"});
  EXPECT_TRUE(Shown("Do you wish to stop installing?")) << Screens();
  EXPECT_EQ(HostText('C', "APP/BIG.DAT"), c.bigCopied ? Noise(20000, 6) : "old big");
  EXPECT_EQ(HostExists('C', "APP/NEXT.TXT"), !c.runEnds);
  EXPECT_EQ(seen_.size(), c.runEnds ? 0u : 1u);
  // BIG.DAT is there in each case, old or new, so the count is 1 when the run ends and 2 with
  // NEXT.TXT. Anything more would be a leftover temporary file.
  EXPECT_EQ(HostNames('C', "APP").size(), c.runEnds ? 1u : 2u);
  EXPECT_EQ(machine_->KeysLeft(), 0u);
}

// Yes to the first question stops the current file and leads to a second question, whose answer
// decides about the rest. So Y N keeps the old BIG.DAT and still copies NEXT.TXT, while Y Y ends
// the run.
INSTANTIATE_TEST_SUITE_P(Keys, CopyFilesInterruption,
                         ::testing::Values(KeyCase{"~Space N", false, true},      // go on
                                           KeyCase{"~Space Y N", false, false},   // this file stops, the next is copied
                                           KeyCase{"~Space Y Y", true, false}));  // the installation ends

// A:\TREE: files of every attribute, a subdirectory two levels deep and a
// hidden directory.
class CopyTreeRun : public CopyFilesRun {
 protected:
  // Must return void because of the ASSERT inside, which leaves only this function when it fails;
  // the calling test would carry on.
  void PrepareTree(const std::string& keys = "") {
    Machine(keys);
    PutStamped('A', "TREE/PLAIN.TXT", "plain", kSourceStamp, 0x20);
    PutStamped('A', "TREE/LOCKED.TXT", "locked", kOlder, 0x21);
    PutStamped('A', "TREE/HIDDEN.TXT", "hidden", kOlder, 0x22);
    PutStamped('A', "TREE/SYSTEM.SYS", "system", kOlder, 0x24);
    Put('A', "TREE/SUB/INNER.TXT", "inner");
    Put('A', "TREE/SUB/DEEP/DEEPEST.TXT", "deepest");
    Put('A', "TREE/SECRET/KEPT.TXT", "kept");
    // The directory exists only after KEPT.TXT has been put into it, so its hidden attribute has
    // to be set last.
    ASSERT_EQ(Files().SetAttributes("A:\\TREE\\SECRET", 0x02), DosError::kNone);
  }
};

struct TreeCase {
  // Appended to the statement as typed, so case and order of the items can vary.
  std::string options;
  std::vector<std::string> topFiles;
  bool filesNamed;
  bool directoriesNamed;
};

class CopyTreeOptions : public CopyTreeRun, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(CopyTreeOptions, CopyEveryLevelButHiddenDirectories) {
  const TreeCase& c = GetParam();
  PrepareTree("Enter");
  EXPECT_EQ(RunLines({"CopyTree From A:\\TREE To C:\\COPY " + c.options, "PressAnyKey", "Beep"}), 31) << machine_->Diagnostics();
  std::vector<std::string> top = c.topFiles;
  top.push_back("SUB");
  // HostNames lists names in order, and SUB belongs between PLAIN.TXT and SYSTEM.SYS when the
  // latter is expected, so appending it is not enough. SECRET is missing from the expected list in
  // each case.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(HostNames('C', "COPY"), top);
  EXPECT_EQ(HostNames('C', "COPY/SUB"), (std::vector<std::string>{"DEEP", "INNER.TXT"}));
  EXPECT_EQ(HostText('C', "COPY/SUB/DEEP/DEEPEST.TXT"), "deepest");
  EXPECT_EQ(Stamp("C:\\COPY\\PLAIN.TXT"), kSourceStamp);
  EXPECT_EQ(Attributes("C:\\COPY\\LOCKED.TXT"), 0x21);
  EXPECT_EQ(CountOnLastScreen("C:\\COPY\\SUB\\DEEP"), c.directoriesNamed ? 1u : 0u) << LastScreen();
  EXPECT_EQ(CountOnLastScreen("  INNER.TXT"), c.filesNamed ? 1u : 0u);
  EXPECT_EQ(seen_.size(), 1u);
}

// Unlike CopyFiles, CopyTree takes hidden files unless told otherwise. The exclusions combine in
// either order, ShowDirectoriesOnly drops the file names from the screen, and Quietly drops the
// directories too.
INSTANTIATE_TEST_SUITE_P(
    Items, CopyTreeOptions,
    ::testing::Values(TreeCase{"", {"HIDDEN.TXT", "LOCKED.TXT", "PLAIN.TXT", "SYSTEM.SYS"}, true, true},
                      TreeCase{"ExcludeHiddenFiles", {"LOCKED.TXT", "PLAIN.TXT", "SYSTEM.SYS"}, true, true},
                      TreeCase{"excludesystemfiles ExcludeHiddenFiles", {"LOCKED.TXT", "PLAIN.TXT"}, true, true},
                      TreeCase{"ShowDirectoriesOnly", {"HIDDEN.TXT", "LOCKED.TXT", "PLAIN.TXT", "SYSTEM.SYS"}, false,
                               true},
                      TreeCase{"Quietly", {"HIDDEN.TXT", "LOCKED.TXT", "PLAIN.TXT", "SYSTEM.SYS"}, false, false}));

// In turn: From is missing, To is misspelt, an unknown item follows, and To is missing. The third
// has a usable source and target, so the absent COPY folder shows that the whole line is checked
// before copying starts.
TEST_F(CopyTreeRun, BadItemsAreError2116) {
  for (const std::string statement : {"CopyTree A:\\TREE To C:\\COPY", "CopyTree From A:\\TREE Into C:\\COPY",
                                      "CopyTree From A:\\TREE To C:\\COPY Fast", "CopyTree From A:\\TREE"}) {
    SCOPED_TRACE(statement);
    PrepareTree();
    RunLines({statement, "Beep"});
    EXPECT_TRUE(Shown("On script line 2 we had a problem:\nError Code 2116")) << Screens();
    EXPECT_TRUE(seen_.empty());
    EXPECT_FALSE(HostExists('C', "COPY"));
  }
}

// A target below the source would be met again by the walk and copied into itself. Both the nested
// and the identical directory are refused, each with its own question, hence two Y keys.
TEST_F(CopyTreeRun, ACopyIntoItsOwnTreeIsRefused) {
  Machine("Y Y");
  Put('C', "TREE/FILE.TXT", "file");
  Put('C', "TREE/SUB/INNER.TXT", "inner");
  EXPECT_EQ(RunLines({"CopyTree From C:\\TREE To C:\\TREE\\SUB\\BACKUP", "CopyTree From C:\\TREE To C:\\TREE", "Beep"}),
            31)
      << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Invalid destination directory C:\\TREE\\SUB\\BACKUP\nContinue installing?\n"
                    "Invalid destination directory C:\\TREE\nContinue installing?"))
      << Screens();
  EXPECT_EQ(HostNames('C', "TREE/SUB"), (std::vector<std::string>{"INNER.TXT"}));
  EXPECT_EQ(HostText('C', "TREE/FILE.TXT"), "file");
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(CopyTreeRun, ALinkBackUpTheTreeIsNotFollowedAgain) {
  Machine();
  Put('A', "TREE/FILE.TXT", "file");
  Put('A', "TREE/SUB/INNER.TXT", "inner");
  // The link is relative to its own folder, so LOOP inside TREE/SUB leads back to TREE and a plain
  // walk would go round without end.
  std::filesystem::create_directory_symlink("..", Host('A', "TREE/SUB/LOOP"));
  // Checked first, because if the drive did not follow the link the test would pass without
  // proving anything.
  ASSERT_TRUE(Files().GetAttributes("A:\\TREE\\SUB\\LOOP\\FILE.TXT")) << "the link is followed inside the drive";
  EXPECT_EQ(RunLines({"CopyTree From A:\\TREE To C:\\COPY", "Beep"}), 31) << machine_->Diagnostics();
  EXPECT_EQ(HostNames('C', "COPY"), (std::vector<std::string>{"FILE.TXT", "SUB"}));
  // LOOP is left out altogether, not copied as an empty folder, and no question is asked about it.
  EXPECT_EQ(HostNames('C', "COPY/SUB"), (std::vector<std::string>{"INNER.TXT"}));
  EXPECT_EQ(seen_.size(), 1u);
}

// The source is checked before the target is made, so no empty COPY folder stays behind.
TEST_F(CopyTreeRun, AMissingSourceIsReported) {
  Machine("Y");
  EXPECT_EQ(RunLines({"CopyTree From A:\\NOWHERE To C:\\COPY", "Beep"}), 31) << machine_->Diagnostics();
  EXPECT_TRUE(Shown("Invalid source directory A:\\NOWHERE\nContinue installing?")) << Screens();
  EXPECT_FALSE(HostExists('C', "COPY"));
  EXPECT_EQ(seen_.size(), 1u);
}

}  // namespace
}  // namespace qm::install_test
