// A small product's install with each file call of each kind failing in
// turn: opens, creates, renames, deletes, new directories, reads and writes
// failing as a bad sector would, each of them with the disk taken out, and
// writes that fill the disk. Whatever the run then does, it ends with an
// exit code, no half-written target and no temporary file is left, a
// replaced file is the old one or the new one, each boot file is old or new,
// never a mixture, with its backup whenever it changed, and what the screen
// shows is the fault that happened: a full disk, a critical error or a drive
// that is not ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "../install/install_test_support.h"

namespace qm::install_test {
namespace {

const std::string kOldAutoexec = "@ECHO OFF\r\nPATH=C:\\DOS\r\n";
const std::string kNewAutoexec = "@ECHO OFF\r\nPATH=C:\\DOS;C:\\APP\r\n";
const std::string kOldConfig = "FILES=10\r\nBUFFERS=20\r\n";
const std::string kNewConfig = "FILES=30\r\nBUFFERS=20\r\n";
const std::string kOldText = Prose(3000, 'o');

// What each fault puts on the screen when it shows at all.
constexpr std::string_view kCriticalErrorText = "A DOS critical error has occured";
constexpr std::string_view kNotReadyText = "Please close drive C's door";
constexpr std::string_view kDiskFullText = "Error on drive C.  Disk is full.";
constexpr std::string_view kFaultTexts[] = {kCriticalErrorText, kNotReadyText, kDiskFullText};

struct Fault {
  const char* name;
  FileCall call;
  DosError error;  // kNone: the write fills the disk
  std::string_view shown;
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class FaultedInstall : public InstallRun {
 protected:
  // The install, with the nth call of the fault's kind failing (0: none).
  int RunWith(const Fault& fault, int n) {
    Machine();
    Put('C', "AUTOEXEC.BAT", kOldAutoexec);
    Put('C', "CONFIG.SYS", kOldConfig);
    Put('C', "APP/OLD.TXT", kOldText);
    Library(members_, Header({"DOCS"}));
    if (fault.error == DosError::kNone) {
      Files().FillDiskAtNthWrite(n);
    } else {
      Files().FailNthCall(fault.call, n, fault.error);
    }
    return RunLines({"QueAllFiles noinquiry", "GetQuedFiles", "ModifyAutoexecBat NoInquiry Quietly",
                     "AddPathComponent C:\\APP At End", "EndModifyAutoexecBat", "ModifyConfigSys NoInquiry Quietly",
                     "SetFilesToAtLeast 30", "EndModifyConfigSys"});
  }

  // Whether the run installed less than the whole product.
  bool StoppedShort() {
    if (HostText('C', "CONFIG.SYS") != kNewConfig || HostText('C', "AUTOEXEC.BAT") != kNewAutoexec) return true;
    return std::any_of(members_.begin(), members_.end(),
                       [&](const Member& m) { return HostText('C', Target(m)) != m.bytes; });
  }

  // Where a member goes: C:\APP, or C:\APP\DOCS for the first destination.
  static std::string Target(const Member& m) { return (m.destination == 1 ? "APP/DOCS/" : "APP/") + m.name; }

  // Every file in a folder of the product is a member, old or whole.
  void ExpectOnlyMembers(const std::string& folder, const std::string& where) {
    for (const std::string& name : HostNames('C', folder)) {
      const std::string relative = folder + "/" + name;
      if (relative == "APP/DOCS" && std::filesystem::is_directory(Host('C', relative))) {
        ExpectOnlyMembers(relative, where);
        continue;
      }
      auto member = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return Target(m) == relative; });
      ASSERT_NE(member, members_.end()) << relative << " left " << where;
      const std::string now = HostText('C', relative);
      if (relative == "APP/OLD.TXT" && now == kOldText) continue;
      EXPECT_EQ(now, member->bytes) << relative << " " << where;
    }
  }

  void ExpectSound(const std::string& where) {
    ExpectOnlyMembers("APP", where);
    EXPECT_TRUE(HostExists('C', "APP/OLD.TXT")) << where;
    const std::vector<std::string> allowed = {"APP", "AUTOEXEC.01", "AUTOEXEC.BAT", "CONFIG.01", "CONFIG.SYS", "PRODUCT"};
    for (const std::string& name : HostNames('C', "")) {
      EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), name) != allowed.end()) << name << " left in C:\\ " << where;
    }
    EXPECT_EQ(HostNames('C', "PRODUCT"), (std::vector<std::string>{"SETUP.EXE", "TEST.PVL"})) << where;
    ExpectBootFile("AUTOEXEC.BAT", "AUTOEXEC.01", kOldAutoexec, kNewAutoexec, where);
    ExpectBootFile("CONFIG.SYS", "CONFIG.01", kOldConfig, kNewConfig, where);
  }

  void ExpectBootFile(const std::string& name, const std::string& backup, const std::string& oldText,
                      const std::string& newText, const std::string& where) {
    const std::string now = HostText('C', name);
    EXPECT_TRUE(now == oldText || now == newText) << name << " " << where << ":\n" << now;
    if (now == newText) {
      EXPECT_EQ(HostText('C', backup), oldText) << backup << " " << where;
    }
  }

  // The screen shows no other fault than the one injected.
  void ExpectOnlyItsReport(const Fault& fault, const std::string& where) {
    for (std::string_view text : kFaultTexts) {
      if (text == fault.shown) continue;
      EXPECT_EQ(Count(text), 0u) << "\"" << text << "\" shown " << where << "\n" << Screens();
    }
  }

  // A fault while the installer reads itself and its script ends the run
  // before its screen is up: the failure is told on the console.
  bool ReportedBeforeTheScreen() const {
    const std::string console = ConsoleText();
    return Screens().empty() && (console.find("Error Code ") != std::string::npos ||
                                 console.find("unable to open script") != std::string::npos);
  }
  std::string ConsoleText() const { return machine_->ConsoleText(); }

  std::vector<Member> members_ = {Member{.name = "A.TXT", .bytes = Prose(9000, 'a')},
                                  Member{.name = "B.DAT", .bytes = Noise(20000, 3), .implode = false},
                                  Member{.name = "OLD.TXT", .bytes = Prose(7000, 'n')},
                                  Member{.name = "GUIDE.DOC", .bytes = Prose(5000, 'g'), .destination = 1}};
};

const Fault kFaults[] = {
    {"ReadError", FileCall::kRead, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtARead", FileCall::kRead, DosError::kDriveNotReady, kNotReadyText},
    {"WriteError", FileCall::kWrite, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtAWrite", FileCall::kWrite, DosError::kDriveNotReady, kNotReadyText},
    {"DiskFullAtAWrite", FileCall::kWrite, DosError::kNone, kDiskFullText},
    {"OpenError", FileCall::kOpen, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtAnOpen", FileCall::kOpen, DosError::kDriveNotReady, kNotReadyText},
    {"CreateError", FileCall::kCreate, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtACreate", FileCall::kCreate, DosError::kDriveNotReady, kNotReadyText},
    {"RenameError", FileCall::kRename, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtARename", FileCall::kRename, DosError::kDriveNotReady, kNotReadyText},
    {"DeleteError", FileCall::kDelete, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtADelete", FileCall::kDelete, DosError::kDriveNotReady, kNotReadyText},
    {"NewDirectoryError", FileCall::kMakeDirectory, DosError::kGeneralFailure, kCriticalErrorText},
    {"DiskRemovedAtANewDirectory", FileCall::kMakeDirectory, DosError::kDriveNotReady, kNotReadyText},
};

class FaultAtEveryCall : public FaultedInstall, public ::testing::WithParamInterface<Fault> {};

TEST_P(FaultAtEveryCall, LeavesOldOrNewNeverHalfAndShowsWhatFailed) {
  const Fault& fault = GetParam();
  ASSERT_EQ(RunWith(fault, 0), 31) << machine_->Diagnostics();
  const int calls = Files().Calls(fault.call);
  ExpectSound("after the run without faults");
  ASSERT_FALSE(StoppedShort());
  for (std::string_view text : kFaultTexts) ASSERT_EQ(Count(text), 0u) << text;
  ASSERT_GT(calls, 0);
  int stoppedShort = 0;  // runs the fault stopped short of the whole install
  int shownRuns = 0;     // runs whose screen shows the fault
  for (int n = 1; n <= calls; ++n) {
    const std::string where = std::string("with ") + fault.name + " at call " + std::to_string(n) + " of " +
                              std::to_string(calls);
    const int exitCode = RunWith(fault, n);
    EXPECT_GE(exitCode, 0) << where;
    EXPECT_LE(exitCode, 255) << where;
    const bool shown = Count(fault.shown) > 0;
    shownRuns += shown;
    if (StoppedShort()) {
      ++stoppedShort;
      EXPECT_TRUE(shown || ReportedBeforeTheScreen()) << where << ": the run stopped short without showing \""
                                                      << fault.shown << "\"\n" << Screens() << ConsoleText();
    }
    ExpectSound(where);
    ExpectOnlyItsReport(fault, where);
    if (HasFailure()) return;
  }
  EXPECT_GT(stoppedShort, 0) << "no fault changed the outcome";
  EXPECT_GT(shownRuns, 0) << "no run showed \"" << fault.shown << "\"";
  std::printf("[ faults ] %s: %d calls, %d runs stopped short, %d showed it\n", fault.name, calls, stoppedShort,
              shownRuns);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultAtEveryCall, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::install_test
