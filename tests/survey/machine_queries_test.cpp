// The machine queries that concern no drive.
#include <string>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/machine_queries.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Runs the machine queries against a simulated machine and checks the figures they return.
// ProfileOf reads the DOS version and the processor, which several queries take into account
// besides what the port answers. A test can thus change two things separately: the machine's
// facts, which the port sees at once, and the profile, where an edited version or processor
// changes the result on the same machine.
MachineProfile ProfileOf(SurveyPort& port) {
  MachineProfile profile;
  ReadDosVersion(port, profile);
  profile.processor = DetectProcessor(port);
  return profile;
}

TEST(MemoryQueries, FiguresOfTheDefaultMachine) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  const MachineProfile profile = ProfileOf(port);
  EXPECT_EQ(ConventionalMemoryKb(port), 640);
  // 7000h paragraphs of 16 bytes are 458752 bytes, or 448 KB.
  EXPECT_EQ(FreeRunMemoryBytes(port), 0x7000u * 16);
  EXPECT_EQ(ExtendedMemoryAvailableKb(port, profile), 7168u);
  EXPECT_EQ(ExtendedMemoryPresentKb(port, profile), 7168u);
  // 64 KB less than the 7168 KB of extended memory above.
  EXPECT_EQ(XmsFreeKb(port, profile), 7104u);
}

TEST(MemoryQueries, OldProcessorsAndOs2) {
  TestMachineOptions options;
  options.config.facts.cpu = ProcessorFacts{ProcessorClass::k8086, false};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  MachineProfile profile = ProfileOf(port);
  EXPECT_EQ(ExtendedMemoryAvailableKb(port, profile), 0u);  // INT 15h 88h fails on a PC
  EXPECT_EQ(XmsFreeKb(port, profile), 0u);
  EXPECT_EQ(CmosFloppyTypes(port, profile), 0);
  // The profile alone now says OS/2. That takes precedence over what the machine answers: the same
  // 8086 returned 0 for available extended memory above.
  profile.dosMajor = 20;
  EXPECT_EQ(ExtendedMemoryAvailableKb(port, profile), 0xFFFFu);
  EXPECT_EQ(ExtendedMemoryPresentKb(port, profile), 0xFFFFu);
  EXPECT_EQ(FreeEnvironmentBytes(port, profile), 0xFFFFu);
}

TEST(EmsQueries, PagesAndVersion) {
  TestMachineOptions options;
  options.config.facts.memory.ems = true;
  options.config.facts.memory.emsTotalPages = 256;
  options.config.facts.memory.emsFreePages = 200;
  options.config.facts.memory.emsVersionBcd = 0x32;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_TRUE(EmsPresent(port));
  EmsPageCounts pages = EmsPages(port);
  EXPECT_EQ(pages.active, 256);
  EXPECT_EQ(pages.available, 200);
  // BCD 32h becomes 3 * 100 + 2 * 10 = 320, and in the same way 40h gives 400.
  EXPECT_EQ(EmsVersion(port), 320);
  test.Get().Facts().memory.emsVersionBcd = 0x40;
  EXPECT_EQ(EmsVersion(port), 400);
  // The page and version facts stay set, so the zeros below come from the missing driver alone.
  test.Get().Facts().memory.ems = false;
  EXPECT_FALSE(EmsPresent(port));
  EXPECT_EQ(EmsPages(port).active, 0);
  EXPECT_EQ(EmsVersion(port), 0);
}

TEST(EnvironmentQueries, StringsSizeAndFreeBytes) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  const MachineProfile profile = ProfileOf(port);
  DosEnvironment& environment = test.Get().Environment();
  EXPECT_EQ(EnvironmentStringFor(port, "COMSPEC"), std::optional<std::string>("C:\\COMMAND.COM"));
  EXPECT_EQ(EnvironmentStringFor(port, "comspec"), std::nullopt);  // compared exactly
  ASSERT_EQ(environment.Set("LONG", std::string(300, 'v')), EnvironmentChange::kDone);
  // A value longer than 255 characters is cut, here from 300.
  EXPECT_EQ(EnvironmentStringFor(port, "LONG")->size(), 255u);
  EXPECT_EQ(EnvironmentSize(port), environment.BlockSize());
  // Two bytes of the unused rest are held back and not reported as free.
  EXPECT_EQ(FreeEnvironmentBytes(port, profile), environment.BlockSize() - environment.UsedBytes() - 2);
}

TEST(CountryQueries, CodeOrThousand) {
  TestMachineOptions options;
  options.config.facts.country.code = 49;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  MachineProfile profile = ProfileOf(port);
  EXPECT_EQ(CountryCode(port, profile), 49);
  test.Get().Facts().country.code.reset();
  EXPECT_EQ(CountryCode(port, profile), 1000);
  // The code is put back, so DOS 3.20 is the one reason for the second 1000.
  test.Get().Facts().country.code = 49;
  profile.dosMajor = 3;
  profile.dosMinor = 20;
  EXPECT_EQ(CountryCode(port, profile), 1000);
}

TEST(DeviceQueries, PortsMouseBusAndShells) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  const MachineProfile profile = ProfileOf(port);
  EXPECT_TRUE(ComPortPresent(port, 1));
  EXPECT_TRUE(ComPortPresent(port, 2));
  EXPECT_FALSE(ComPortPresent(port, 3));
  // Ports are numbered from 1, and the BIOS data area has room for four COM ports, so 5 is out of
  // range.
  EXPECT_FALSE(ComPortPresent(port, 5));
  EXPECT_TRUE(PrinterPortPresent(port, 1));
  EXPECT_FALSE(PrinterPortPresent(port, 2));
  EXPECT_TRUE(MouseDriverLoaded(port));
  EXPECT_FALSE(MicroChannel(port));
  EXPECT_FALSE(NetWareShellLoaded(port));
  EXPECT_FALSE(AppendLoaded(port, profile));
  EXPECT_FALSE(AssignLoaded(port, profile));
  EXPECT_FALSE(ShareLoaded(port, profile));

  // A reference to the live facts: the queries below go through the same port and see the changes
  // at once.
  MachineFacts& facts = test.Get().Facts();
  facts.devices.mouse = false;
  facts.bios.microChannel = true;
  facts.devices.netware = true;
  facts.devices.append = facts.devices.assign = facts.devices.share = true;
  EXPECT_FALSE(MouseDriverLoaded(port));
  EXPECT_TRUE(MicroChannel(port));
  EXPECT_TRUE(NetWareShellLoaded(port));
  EXPECT_TRUE(AppendLoaded(port, profile));
  EXPECT_TRUE(AssignLoaded(port, profile));
  EXPECT_TRUE(ShareLoaded(port, profile));

  // APPEND and ASSIGN are still loaded, but with DOS 3.10 in the profile those two queries report
  // false. The SHARE query still answers.
  MachineProfile dos31 = profile;
  dos31.dosMajor = 3;
  dos31.dosMinor = 10;
  EXPECT_FALSE(AppendLoaded(port, dos31));
  EXPECT_FALSE(AssignLoaded(port, dos31));
  EXPECT_TRUE(ShareLoaded(port, dos31));
}

TEST(AnsiProbe, TheCursorMovesOnlyWithTheDriver) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_FALSE(ProbeAnsiDriver(port));
  // The probe has to ask again on each call; a remembered first result would fail here.
  test.Get().Facts().devices.ansi = true;
  EXPECT_TRUE(ProbeAnsiDriver(port));
}

TEST(CmosQuery, FloppyTypesFromThe286On) {
  TestMachineOptions options = MachineWith({{'A', DriveKind::kFloppy}, {'B', DriveKind::kFloppy}, {'C'}});
  options.config.facts.bios.floppyTypes = std::array<FloppyType, 2>{FloppyType::k1440K, FloppyType::k360K};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  MachineProfile profile = ProfileOf(port);
  // The first floppy is in the high nibble and the second in the low one: type 4 for 1440K and
  // type 1 for 360K give 41h.
  EXPECT_EQ(CmosFloppyTypes(port, profile), 0x41);
  // Below the 286 the query returns 0 without regard to the floppies, which the machine still has.
  profile.processor = ProcessorClass::k80186;
  EXPECT_EQ(CmosFloppyTypes(port, profile), 0);
}

}  // namespace
}  // namespace qm
