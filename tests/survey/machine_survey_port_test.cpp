// The registers MachineSurveyPort answers with, as DOS and the BIOS give them.
#include <gtest/gtest.h>

#include "survey_test_support.h"

namespace qm {
namespace {

Registers Dos(MachineSurveyPort& port, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0) {
  Registers in;
  in.ax = ax;
  in.bx = bx;
  in.dx = dx;
  return port.Interrupt(0x21, in);
}

TEST(PortAnswers, CurrentDriveAndSelection) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'D'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(Dos(port, 0x1900).ax, 0x1902);
  EXPECT_EQ(Dos(port, 0x0E00, 0, 3).ax, 0x0E1A);  // AL: 26 letters
  EXPECT_EQ(Dos(port, 0x1900).ax, 0x1903);
  Dos(port, 0x0E00, 0, 7);  // H: does not exist
  EXPECT_EQ(Dos(port, 0x1900).ax, 0x1903);
}

TEST(PortAnswers, IoctlOfEachDriveKind) {
  TestMachine test(MachineWith({{'A', DriveKind::kFloppy}, {'C'}, {'E', DriveKind::kRemote}, {'F', DriveKind::kCdRom}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  Registers a = Dos(port, 0x4409, 1);
  EXPECT_FALSE(a.carry);
  EXPECT_EQ(a.dx, kDeviceLocal);
  EXPECT_EQ(a.ax, 0x4409);  // only DX is answered
  EXPECT_EQ(Dos(port, 0x4408, 1).ax, 0);  // removable
  EXPECT_EQ(Dos(port, 0x4408, 3).ax, 1);  // fixed
  EXPECT_EQ(Dos(port, 0x4409, 5).dx, kDeviceRemote);
  EXPECT_EQ(Dos(port, 0x4409, 6).dx, kDeviceRemote);  // CD-ROM drives come through the redirector
  Registers cd = Dos(port, 0x4408, 6);
  EXPECT_TRUE(cd.carry);
  EXPECT_EQ(cd.ax, 1);
  Registers none = Dos(port, 0x4409, 4);
  EXPECT_TRUE(none.carry);
  EXPECT_EQ(none.ax, 0x0F);
  EXPECT_EQ(Dos(port, 0x440E, 1).Al(), 1);  // A: shares its unit with B:, and was used last
  ASSERT_TRUE(test.Get().Files().GetDiskFreeSpace('B').Valid());
  EXPECT_EQ(Dos(port, 0x440E, 1).Al(), 2);  // now B: was
  EXPECT_EQ(Dos(port, 0x440E, 3).Al(), 0);  // C: has one letter
}

TEST(PortAnswers, VersionAndBootDrive) {
  TestMachineOptions options;
  options.config.facts.dos = DosVersionFacts{5, 0, 'D'};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(Dos(port, 0x3000).ax, 0x0005);
  EXPECT_EQ(Dos(port, 0x3305).Dl(), 4);
  test.Get().Facts().dos = DosVersionFacts{3, 30, 'D'};
  Registers old = Dos(port, 0x3305);
  EXPECT_EQ(old.Al(), 0xFF);
  EXPECT_EQ(old.Dl(), 0);
}

TEST(PortAnswers, FreeSpaceOfAnInvalidDrive) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(Dos(port, 0x3600, 0, 17).ax, 0xFFFF);
  EXPECT_NE(Dos(port, 0x3600, 0, 3).ax, 0xFFFF);
  EXPECT_NE(Dos(port, 0x3600, 0, 0).ax, 0xFFFF);  // 0: the current drive
}

TEST(PortAnswers, CriticalErrorModeNestsAndComesBack) {
  TestDriveSpec empty('A', DriveKind::kFloppy);
  empty.ready = false;
  TestMachine test(MachineWith({empty, {'C'}}));
  ASSERT_TRUE(test.Ok()) << test.Error();
  int asked = 0;
  test.Get().Files().SetCriticalErrorHook([&asked](const CriticalError&) {
    ++asked;
    return CriticalAction::kFail;
  });
  {
    MachineSurveyPort port(test.Get());
    {
      QuietCriticalErrors outer(port, 6);
      {
        QuietCriticalErrors inner(port, 6);
        EXPECT_TRUE(port.CriticalErrorsQuiet());
      }
      EXPECT_TRUE(port.CriticalErrorsQuiet());  // the inner guard did not switch
      Dos(port, 0x3600, 0, 1);
      EXPECT_TRUE(port.TakeCriticalErrorFlag());
      EXPECT_FALSE(port.TakeCriticalErrorFlag());  // taking clears it
    }
    EXPECT_FALSE(port.CriticalErrorsQuiet());
    EXPECT_EQ(asked, 0);
    {
      QuietCriticalErrors os2(port, 20);  // no quiet mode under OS/2
      EXPECT_FALSE(port.CriticalErrorsQuiet());
    }
    port.SetCriticalErrorsQuiet(true);
  }  // a port that goes while quiet gives the handler back
  test.Get().Files().GetDiskFreeSpace('A');
  EXPECT_EQ(asked, 1);
}

TEST(PortAnswers, MemoryBlockRequestFailsWithTheLargestBlock) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  Registers out = Dos(port, 0x4800, 0xFFFF);
  EXPECT_TRUE(out.carry);
  EXPECT_EQ(out.ax, 8);
  EXPECT_EQ(out.bx, 0x7000);
}

}  // namespace
}  // namespace qm
