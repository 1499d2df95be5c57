// A small product's install with each read and each write failing in turn
// (a bad sector, a removed disk): whatever the run then does, no
// half-written target and no temporary file is left, a replaced file is the
// old one or the new one, and each boot file is old or new, never a
// mixture, with its backup whenever it changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "../install/install_test_support.h"

namespace qm::install_test {
namespace {

const std::string kOldAutoexec = "@ECHO OFF\r\nPATH=C:\\DOS\r\n";
const std::string kNewAutoexec = "@ECHO OFF\r\nPATH=C:\\DOS;C:\\APP\r\n";
const std::string kOldConfig = "FILES=10\r\nBUFFERS=20\r\n";
const std::string kNewConfig = "FILES=30\r\nBUFFERS=20\r\n";
const std::string kOldText = Prose(3000, 'o');

struct Fault {
  const char* name;
  DiskOperation operation;
  DosError error;
};

class FaultAtEveryCall : public InstallRun {
 protected:
  // The install, with the nth call of the fault's kind failing (0: none).
  int RunWith(const Fault& fault, int n) {
    Machine();
    Put('C', "AUTOEXEC.BAT", kOldAutoexec);
    Put('C', "CONFIG.SYS", kOldConfig);
    Put('C', "APP/OLD.TXT", kOldText);
    Library(members_);
    Files().FailNthHandleCall(fault.operation, n, fault.error);
    return RunLines({"QueAllFiles noinquiry", "GetQuedFiles", "ModifyAutoexecBat NoInquiry Quietly",
                     "AddPathComponent C:\\APP At End", "EndModifyAutoexecBat", "ModifyConfigSys NoInquiry Quietly",
                     "SetFilesToAtLeast 30", "EndModifyConfigSys"});
  }

  void ExpectSound(const std::string& where) {
    std::vector<std::string> appNames = HostNames('C', "APP");
    for (const std::string& name : appNames) {
      auto member = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.name == name; });
      ASSERT_NE(member, members_.end()) << name << " left in C:\\APP " << where;
      const std::string now = HostText('C', "APP/" + name);
      if (name == "OLD.TXT" && now == kOldText) continue;
      EXPECT_EQ(now, member->bytes) << name << " " << where;
    }
    EXPECT_TRUE(HostExists('C', "APP/OLD.TXT")) << where;
    const std::vector<std::string> allowed = {"APP", "AUTOEXEC.01", "AUTOEXEC.BAT", "CONFIG.01", "CONFIG.SYS", "PRODUCT"};
    for (const std::string& name : HostNames('C', "")) {
      EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), name) != allowed.end()) << name << " left in C:\\ " << where;
    }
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

  std::vector<Member> members_ = {Member{.name = "A.TXT", .bytes = Prose(9000, 'a')},
                                  Member{.name = "B.DAT", .bytes = Noise(20000, 3), .implode = false},
                                  Member{.name = "OLD.TXT", .bytes = Prose(7000, 'n')}};
};

TEST_F(FaultAtEveryCall, EveryReadAndWriteFailingInTurnLeavesOldOrNewNeverHalf) {
  const Fault faults[] = {{"read error", DiskOperation::kRead, DosError::kGeneralFailure},
                          {"write error", DiskOperation::kWrite, DosError::kGeneralFailure},
                          {"disk removed at a write", DiskOperation::kWrite, DosError::kDriveNotReady}};
  int injected = 0;
  for (const Fault& fault : faults) {
    ASSERT_EQ(RunWith(fault, 0), 31) << machine_->Diagnostics();
    const int calls = Files().HandleCalls(fault.operation);
    ExpectSound("after the run without faults");
    EXPECT_EQ(HostText('C', "AUTOEXEC.BAT"), kNewAutoexec);
    EXPECT_EQ(HostText('C', "CONFIG.SYS"), kNewConfig);
    ASSERT_GT(calls, 3) << fault.name;
    int leftOld = 0;  // runs the fault stopped short of the whole install
    for (int n = 1; n <= calls; ++n) {
      RunWith(fault, n);
      ++injected;
      if (HostText('C', "CONFIG.SYS") == kOldConfig || !HostExists('C', "APP/B.DAT")) ++leftOld;
      ExpectSound(std::string("with ") + fault.name + " at call " + std::to_string(n) + " of " + std::to_string(calls));
      if (HasFailure()) return;
    }
    EXPECT_GT(leftOld, 0) << fault.name << ": no fault changed the outcome";
    std::printf("[ faults ] %s: %d calls, %d runs stopped short\n", fault.name, calls, leftOld);
  }
  std::printf("[ faults ] %d injected, every run left old or new files\n", injected);
}

}  // namespace
}  // namespace qm::install_test
