// The file queue through scripts: QueFiles patterns, QueFileGroup with the
// queue-together closure, QueAllFiles, the UnQue forms, QUESIZE with
// [AdditionalSpaceRequired], SIZEOFGROUP, FILEISINLIBRARY and
// FileListFromLibrary.
#include <gtest/gtest.h>

#include "install_test_support.h"
#include "run/installer.h"

namespace qm::install_test {
namespace {

// MAIN.EXE brings group 2 (HELPER.DLL), which brings group 3 (DRIVER.SYS).
std::vector<Member> GroupedMembers() {
  // The sizes are picked for rounding up to multiples of 2048: DRIVER.SYS with 2100 bytes just
  // needs a second unit and counts as 4096, EXTRA.DAT with 4100 just needs a third. The order
  // matters too, since one test changes EXTRA.DAT by its index.
  return {
      Member{.name = "README.TXT", .bytes = Prose(100, 'r'), .groups = {1}},
      Member{.name = "MAIN.EXE", .bytes = Noise(3000, 1), .groups = {1}, .together = {2}},
      Member{.name = "HELPER.DLL", .bytes = Noise(5000, 2), .groups = {2}, .together = {3}},
      Member{.name = "DRIVER.SYS", .bytes = Noise(2100, 3), .groups = {3}},
      Member{.name = "EXTRA.DAT", .bytes = Prose(4100, 'e'), .groups = {4}},
      Member{.name = "NOTES.TXT", .bytes = Prose(50, 'n'), .groups = {5}},
  };
}

// RunQueue expects Machine and Library to have been called, as it only adds the script and runs
// it. Its two Beeps give seen_ two entries when the script runs through.
class QueueRun : public InstallRun {
 protected:
  // Runs the queue lines, a Beep, GetQuedFiles and a Beep; QUESIZE before
  // and after the copy.
  void RunQueue(const std::vector<std::string>& queueLines) {
    std::string script = Lines({"[InstallationDirectory] := C:\\APP"});
    for (const std::string& line : queueLines) script += line + "\r\n";
    script += Lines({"Beep", "GetQuedFiles NoInterruption", "Beep"});
    Product(script);
    probes_ = {"QUESIZE"};
    exitCode_ = Run();
  }
  // The files in C:\APP, each with the bytes of its member.
  void ExpectInstalled(const std::vector<std::string>& names) {
    // The cases list names in library order, while the directory listing is compared in sorted
    // order. An extra file in C:\APP fails this comparison, so the loop below only has to check
    // contents.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(HostNames('C', "APP"), sorted);
    for (const Member& m : GroupedMembers()) {
      if (std::find(names.begin(), names.end(), m.name) == names.end()) continue;
      EXPECT_EQ(HostText('C', "APP/" + m.name), m.bytes) << m.name;
    }
  }
  int exitCode_ = -1;
};

struct QueueCase {
  const char* title;
  std::vector<std::string> lines;
  std::vector<std::string> installed;
  // Kept as text because it is compared with the expanded QUESIZE probe.
  const char* queueSize;
};

// Queueing follows queue-together to its end: MAIN.EXE gives 4096 + 6144 + 4096 = 14336.
// Unqueueing it takes away only its own 4096 and HELPER.DLL's 6144, so 24576 falls to 14336 and
// DRIVER.SYS stays. The additional space is added unrounded, 2048 + 2048 + 1000 = 5096, but an
// empty queue stays at 0 instead of 1000.
TEST_F(QueueRun, QueueStatementsChooseTheMembersAndQueueSizeFollows) {
  // Rounded sizes: README 2048, MAIN 4096, HELPER 6144, DRIVER 4096,
  // EXTRA 6144, NOTES 2048.
  const QueueCase cases[] = {
      {"pattern", {"QueFiles", "  *.TXT", "EndQueFiles"}, {"README.TXT", "NOTES.TXT"}, "4096"},
      {"pattern whose member closes over two groups",
       {"QueFiles", "MAIN.EXE", "EndQueFiles"},
       {"MAIN.EXE", "HELPER.DLL", "DRIVER.SYS"},
       "14336"},
      {"two patterns", {"QueFiles", "DRIVER.SYS", "e*.*", "EndQueFiles"}, {"DRIVER.SYS", "EXTRA.DAT"}, "10240"},
      {"group with queue-together closure",
       {"QueFileGroup 1"},
       {"README.TXT", "MAIN.EXE", "HELPER.DLL", "DRIVER.SYS"},
       "16384"},
      {"two groups without closure", {"QueFileGroup 4 5"}, {"EXTRA.DAT", "NOTES.TXT"}, "8192"},
      {"group of the last step only", {"QueFileGroup 3"}, {"DRIVER.SYS"}, "4096"},
      {"all",
       {"QueAllFiles"},
       {"README.TXT", "MAIN.EXE", "HELPER.DLL", "DRIVER.SYS", "EXTRA.DAT", "NOTES.TXT"},
       "24576"},
      {"all less a pattern",
       {"QueAllFiles", "UnQueFiles", "*.TXT", "EndUnQueFiles"},
       {"MAIN.EXE", "HELPER.DLL", "DRIVER.SYS", "EXTRA.DAT"},
       "20480"},
      // Unqueueing follows one step of queue-together: MAIN.EXE takes
      // group 2 with it, but not group 3.
      {"all less a member with its queue-together group",
       {"QueAllFiles", "UnQueFiles", "MAIN.EXE", "EndUnQueFiles"},
       {"README.TXT", "DRIVER.SYS", "EXTRA.DAT", "NOTES.TXT"},
       "14336"},
      {"all less a group and the group it queues with",
       {"QueAllFiles", "UnQueFileGroup 2"},
       {"README.TXT", "MAIN.EXE", "EXTRA.DAT", "NOTES.TXT"},
       "14336"},
      {"all unqueued", {"QueAllFiles", "UnQueAllFiles"}, {}, "0"},
      {"group then unqueued group",
       {"QueFileGroup 4 5", "UnQueFileGroup 5"},
       {"EXTRA.DAT"},
       "6144"},
      {"additional space on a queue",
       {"[AdditionalSpaceRequired] := 1000", "QueFiles", "*.TXT", "EndQueFiles"},
       {"README.TXT", "NOTES.TXT"},
       "5096"},
      {"additional space on an empty queue", {"[AdditionalSpaceRequired] := 1000", "QueFileGroup 9"}, {}, "0"},
  };
  for (const QueueCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts with a new machine and library, and seen_ has to be emptied with them, or
    // the count of two would include earlier cases.
    seen_.clear();
    Machine();
    Library(GroupedMembers());
    RunQueue(c.lines);
    EXPECT_EQ(exitCode_, 31) << machine_->Diagnostics();
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0][0], c.queueSize);
    // The copy empties the queue, and the additional space goes with it: the case with 1000 extra
    // bytes also ends at 0.
    EXPECT_EQ(seen_[1][0], "0");
    ExpectInstalled(c.installed);
  }
}

TEST_F(QueueRun, QueueAllFilesLeavesLaterQueFilesBlocksAlone) {
  Machine();
  Library(GroupedMembers());
  // The block after QueAllFiles is passed over, its options included: the
  // members keep their default flags and install into C:\APP.
  RunQueue({"QueAllFiles", "QueFiles to ELSEWHERE", "README.TXT", "EndQueFiles"});
  EXPECT_EQ(exitCode_, 31);
  EXPECT_FALSE(HostExists('C', "APP/ELSEWHERE"));
  EXPECT_EQ(HostText('C', "APP/README.TXT"), Prose(100, 'r'));
}

// The question comes while the queue is being filled, before the first Beep. NOTES.TXT has matched
// by then, yet N leaves it uninstalled because copying waits for GetQuedFiles. Both answers return
// 31, so only the files and the Beeps tell them apart.
TEST_F(QueueRun, APatternWithoutMatchAsksWhetherToGoOn) {
  struct Answer {
    const char* key;
    int exitCode;
    bool installed;
    std::size_t beeps;
  };
  for (const Answer& answer : {Answer{"Y", 31, true, 2}, Answer{"N", 31, false, 0}}) {
    SCOPED_TRACE(answer.key);
    seen_.clear();
    Machine(answer.key);
    Library(GroupedMembers());
    RunQueue({"QueFiles", "NOTES.TXT", "NOSUCH.XYZ", "EndQueFiles"});
    EXPECT_EQ(exitCode_, answer.exitCode) << machine_->Diagnostics();
    EXPECT_TRUE(Shown("No files match the general description NOSUCH.XYZ.\n"
                      "Do you wish to continue installation anyway?"))
        << Screens();
    EXPECT_EQ(HostExists('C', "APP/NOTES.TXT"), answer.installed);
    EXPECT_EQ(seen_.size(), answer.beeps);
    // The single key must have gone to the question; had it not been asked, the key would be left
    // over.
    EXPECT_EQ(machine_->KeysLeft(), 0u);
  }
}

TEST_F(QueueRun, SizeOfGroupCountsTheRoundedSizesOfTheGroupsMembers) {
  Machine();
  std::vector<Member> members = GroupedMembers();
  // Group 1 now counts 2048 + 4096 + 6144 = 12288. HELPER.DLL, which MAIN.EXE would bring into a
  // queue, is not counted: the size is that of the group's own members, whether queued or not.
  members[4].groups = {4, 1};  // EXTRA.DAT is in group 1 as well
  Library(members);
  Product(Lines({"Beep"}));
  probes_ = {"SIZEOFGROUP 1", "SIZEOFGROUP 3", "SIZEOFGROUP 9", "x SIZEOFGROUP 2 y"};
  EXPECT_EQ(Run(), 31);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0], (std::vector<std::string>{"12288", "4096", "0", "x 6144 y"}));
}

// Each condition that holds adds its letter. The missing c shows that the extension has to match,
// and d that NOTES without an extension does not find NOTES.TXT.
TEST_F(QueueRun, FileIsInLibraryMatchesNamesAndPatterns) {
  Machine();
  Library(GroupedMembers());
  Product(Lines({"[String1] := -", "If FILEISINLIBRARY HELPER.DLL", "[String1] := [String1]a", "EndIf",
                 "If FILEISINLIBRARY *.SYS", "[String1] := [String1]b", "EndIf", "If FILEISINLIBRARY HELPER.EXE",
                 "[String1] := [String1]c", "EndIf", "If .NOT. FILEISINLIBRARY NOTES", "[String1] := [String1]d",
                 "EndIf", "Beep"}));
  probes_ = {"[String1]"};
  EXPECT_EQ(Run(), 31);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0][0], "-abd");
}

TEST_F(QueueRun, FileListFromLibraryListsEveryMemberWithSizeAndStamp) {
  Machine();
  Library({Member{.name = "README.TXT", .bytes = Prose(100)},
           Member{.name = "SETUP.DAT", .bytes = Noise(123456, 9), .date = DosDate(2001, 10, 5),
                  .time = DosTime(23, 43, 24), .implode = false}});
  Product(Lines({"DefineVariables", "TextArray [Files]", "EndDefineVariables", "[Files] := FileListFromLibrary",
                 "Beep"}));
  std::vector<std::string> rows;
  onBeep_ = [&rows](Installer& installer) {
    const int slot = installer.variables.FindTextArray("[Files]");
    ASSERT_GE(slot, 0);
    // Elements without a value are skipped, so rows holds just the lines the statement filled in,
    // in array order.
    for (const std::optional<std::string>& row : installer.variables.ArrayAt(slot).elements) {
      if (row) rows.push_back(*row);
    }
  };
  EXPECT_EQ(Run(), 31);
  // The size starts in a fixed column after the name. The month is padded with a space and the day
  // with a zero, which keeps the times aligned. The first row shows the default stamp of a Member.
  EXPECT_EQ(rows, (std::vector<std::string>{"README.TXT       100         3-15-1994    12:30:00",
                                            "SETUP.DAT        123456     10-05-2001    23:43:24"}));
}

}  // namespace
}  // namespace qm::install_test

namespace qm::install_test {
namespace {

// Group 0 is refused, whereas group 9, which merely has no members, queues nothing without an
// error. Where QueAllFiles comes first, the fault is in the last line, which is why that line
// labels the case.
TEST_F(QueueRun, BadArgumentsAreReportedWithTheirCodes) {
  struct ErrorCase {
    std::vector<std::string> lines;
    const char* code;
  };
  const ErrorCase cases[] = {
      {{"QueFileGroup 0"}, "2011"},
      {{"QueFileGroup"}, "2011"},
      {{"QueFileGroup 2 to"}, "2011"},
      {{"QueAllFiles", "UnQueFileGroup x"}, "2011"},
      {{"SetCurrentMediaTo 0"}, "2011"},
      {{"SetCurrentMediaTo two"}, "2011"},
      {{"QueAllFiles", "GetQuedFiles Fast"}, "2116"},
      {{"QueAllFiles", "GetQuedFiles ForMedia 2"}, "2134"},
      {{"Logging maybe"}, "2116"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.lines.back());
    seen_.clear();
    Machine("Enter");
    Library(GroupedMembers());
    RunQueue(c.lines);
    // The report ends the run before anything is copied.
    EXPECT_TRUE(Shown("we had a problem:\nError Code " + std::string(c.code))) << Screens();
    EXPECT_TRUE(seen_.empty());
    EXPECT_FALSE(HostExists('C', "APP"));
  }
}

}  // namespace
}  // namespace qm::install_test
