// The fault tests' injection: the nth call of one kind fails through the
// critical-error hook (its retries too) and changes nothing, calls before
// and after it work, other kinds are not touched; a full disk writes part
// of what it was given and reports no error.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dos_test_support.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::DosFixture;
using test::ReadHostFile;
using test::WriteHostFile;

// One call of a kind, numbered so that each works on a name of its own.
struct CallCase {
  // Doubles as the suffix of the generated test name, so it has to be letters and digits only. The
  // test also compares it with "Open" and "Read", so renaming those two entries changes what is
  // checked.
  const char* name;
  FileCall call;
  DiskOperation operation;  // what the critical-error hook is told
  // Runs call i from start to end and reduces its outcome to one error code. Any handle it opens
  // is closed again before it returns, because the test expects none to be open at the end.
  std::function<DosError(DosFileSystem&, int)> make;
  // Looks at the host directory, not through the DOS calls, so the check itself cannot add to the
  // counts. Open and Read leave nothing to see and answer true for each i.
  std::function<bool(const fs::path& c, int)> changed;  // whether call i left its trace
};

std::string Numbered(const char* stem, int i) { return std::string(stem) + std::to_string(i); }

// Closes the handle when the call worked. Without that, the count of open handles at the end of
// the test would not be zero.
DosError ErrorOf(const DosResult<DosHandle>& result, DosFileSystem& dos) {
  if (!result) return result.Error();
  dos.Close(*result);
  return DosError::kNone;
}

// The list is built on first use, so it is ready both for the test bodies and for the code that
// makes the test names, whichever asks first. The test keeps a reference into it, which holds
// because the list is const and static.
const std::vector<CallCase>& Cases() {
  static const std::vector<CallCase> cases = {
      {"Open", FileCall::kOpen, DiskOperation::kRead,
       [](DosFileSystem& dos, int) { return ErrorOf(dos.Open("C:\\OLD.TXT", DosAccess::kRead), dos); },
       [](const fs::path&, int) { return true; }},
      {"Create", FileCall::kCreate, DiskOperation::kWrite,
       [](DosFileSystem& dos, int i) { return ErrorOf(dos.Create("C:\\" + Numbered("NEW", i)), dos); },
       [](const fs::path& c, int i) { return fs::exists(c / Numbered("NEW", i)); }},
      {"Rename", FileCall::kRename, DiskOperation::kWrite,
       [](DosFileSystem& dos, int i) { return dos.Rename("C:\\" + Numbered("R", i), "C:\\" + Numbered("S", i)); },
       [](const fs::path& c, int i) { return fs::exists(c / Numbered("S", i)) && !fs::exists(c / Numbered("R", i)); }},
      {"Delete", FileCall::kDelete, DiskOperation::kWrite,
       [](DosFileSystem& dos, int i) { return dos.Delete("C:\\" + Numbered("R", i)); },
       [](const fs::path& c, int i) { return !fs::exists(c / Numbered("R", i)); }},
      {"MakeDirectory", FileCall::kMakeDirectory, DiskOperation::kWrite,
       [](DosFileSystem& dos, int i) { return dos.MakeDirectory("C:\\" + Numbered("DIR", i)); },
       [](const fs::path& c, int i) { return fs::is_directory(c / Numbered("DIR", i)); }},
      {"Read", FileCall::kRead, DiskOperation::kRead,
       [](DosFileSystem& dos, int) {
         // The open before the read is a call of another kind. It has to succeed even when the
         // second read is set to fail, or its own error would be returned here.
         DosResult<DosHandle> h = dos.Open("C:\\OLD.TXT", DosAccess::kRead);
         if (!h) return h.Error();
         std::uint8_t buffer[8];
         DosResult<std::size_t> got = dos.Read(*h, buffer);
         // Closed before the result is looked at, so a failed read leaves no handle behind either.
         dos.Close(*h);
         return got ? DosError::kNone : got.Error();
       },
       [](const fs::path&, int) { return true; }},
      {"Write", FileCall::kWrite, DiskOperation::kWrite,
       [](DosFileSystem& dos, int i) {
         // Open keeps the old contents, where Create would empty the file. The three bytes written
         // cover "old" exactly, so a write that works leaves "new" and a failed one leaves "old".
         DosResult<DosHandle> h = dos.Open("C:\\" + Numbered("R", i), DosAccess::kWrite);
         if (!h) return h.Error();
         const std::uint8_t bytes[] = {'n', 'e', 'w'};
         DosResult<std::size_t> wrote = dos.Write(*h, bytes);
         dos.Close(*h);
         return wrote ? DosError::kNone : wrote.Error();
       },
       [](const fs::path& c, int i) { return ReadHostFile(c / Numbered("R", i)) == "new"; }},
  };
  return cases;
}

// The parameter is an index into Cases().
class InjectedFault : public ::testing::TestWithParam<std::size_t> {};

TEST_P(InjectedFault, FailsTheNthCallOfItsKindOnlyAndChangesNothing) {
  const CallCase& c = Cases()[GetParam()];
  for (DosError error : {DosError::kGeneralFailure, DosError::kDriveNotReady}) {
    // Each error gets a fresh fixture, since the first round has already renamed, deleted or
    // created the numbered names.
    DosFixture d;
    WriteHostFile(d.C() / "OLD.TXT", "old text");
    // R1 to R3 are what Rename, Delete and Write work on, one file for each call.
    for (int i = 1; i <= 3; ++i) WriteHostFile(d.C() / Numbered("R", i), "old");
    std::vector<CriticalError> asked;
    d.fs.SetCriticalErrorHook([&](const CriticalError& e) {
      asked.push_back(e);
      // The request is stored before it is counted: sizes 1 and 2 answer retry, size 3 answers
      // fail. One failing call therefore asks three times.
      return asked.size() < 3 ? CriticalAction::kRetry : CriticalAction::kFail;
    });
    d.fs.FailNthCall(c.call, 2, error);
    EXPECT_EQ(c.make(d.fs, 1), DosError::kNone) << c.name;
    EXPECT_TRUE(c.changed(d.C(), 1)) << c.name;
    EXPECT_EQ(c.make(d.fs, 2), error) << c.name;
    // Open and Read are let through because their trace check is true in any case. For the others,
    // call 2 must have left no trace.
    EXPECT_TRUE(c.name == std::string("Open") || c.name == std::string("Read") || !c.changed(d.C(), 2)) << c.name;
    // Has to stop the test on failure, as front() below needs a request in the list.
    ASSERT_EQ(asked.size(), 3u) << c.name << ": the retries fail too until the hook gives up";
    EXPECT_EQ(asked.front().drive, 'C');
    EXPECT_EQ(asked.front().error, error);
    EXPECT_EQ(asked.front().operation, c.operation);
    EXPECT_EQ(c.make(d.fs, 3), DosError::kNone) << c.name;
    EXPECT_TRUE(c.changed(d.C(), 3)) << c.name;
    // A lower bound only, so the test does not settle whether retries count as calls.
    EXPECT_GE(d.fs.Calls(c.call), 3);
    EXPECT_EQ(d.fs.OpenHandleCount(), 0u);
  }
}

// The end of the range is not included: 0 to 6 are the seven entries of Cases(). A new entry is
// not run until the 7 is raised.
INSTANTIATE_TEST_SUITE_P(Kinds, InjectedFault, ::testing::Range<std::size_t>(0, 7),
                         [](const auto& info) { return std::string(Cases()[info.param].name); });

TEST(FaultInjection, AFullDiskWritesPartOfTheBlockAndReportsNoError) {
  DosFixture d;
  DosResult<DosHandle> h = d.fs.Create("C:\\FULL.DAT");
  ASSERT_TRUE(h);
  const std::vector<std::uint8_t> block(1000, 'x');
  d.fs.FillDiskAtNthWrite(2);
  // The three writes of 1000 bytes store 1000, 500 and 1000, which makes the 2500 bytes of the
  // file. The disk is full for the second write only.
  EXPECT_EQ(*d.fs.Write(*h, block), 1000u);
  DosResult<std::size_t> second = d.fs.Write(*h, block);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, 500u);
  EXPECT_EQ(*d.fs.Write(*h, block), 1000u);
  d.fs.Close(*h);
  EXPECT_EQ(fs::file_size(d.C() / "FULL.DAT"), 2500u);
  // A short write shows in the returned count alone; the critical-error record stays empty.
  EXPECT_FALSE(d.fs.LastCriticalError());
  EXPECT_EQ(d.fs.Calls(FileCall::kWrite), 3);
}

TEST(FaultInjection, SettingAFaultRestartsTheCountsAndZeroFailsNothing) {
  DosFixture d;
  WriteHostFile(d.C() / "OLD.TXT", "old text");
  // Calls are numbered from 1, so 0 matches none and serves to count without failing.
  d.fs.FailNthCall(FileCall::kOpen, 0, DosError::kGeneralFailure);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ErrorOf(d.fs.Open("C:\\OLD.TXT", DosAccess::kRead), d.fs), DosError::kNone);
  EXPECT_EQ(d.fs.Calls(FileCall::kOpen), 3);
  EXPECT_EQ(d.fs.Calls(FileCall::kRead), 0);
  d.fs.FailNthCall(FileCall::kOpen, 1, DosError::kGeneralFailure);
  // Setting the fault again puts the count of 3 back to 0. The next open is then number 1 and
  // fails, though it is the fourth in this test.
  EXPECT_EQ(d.fs.Calls(FileCall::kOpen), 0);
  EXPECT_EQ(ErrorOf(d.fs.Open("C:\\OLD.TXT", DosAccess::kRead), d.fs), DosError::kGeneralFailure);
}

}  // namespace
}  // namespace qm
