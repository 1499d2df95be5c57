/*
 * Checks what a Machine answers to DOS, BIOS and device questions, and how its screen, keys,
 * speaker and clock behave. A test fills in TestMachineOptions or takes the defaults, builds a
 * TestMachine from them, and asserts Ok() before it calls Get(). Drives, keys and the starting
 * calendar go in before construction, while a change made through Facts() on a running machine
 * shows in the next answer. Results are read back from the Machine itself or from what the harness
 * recorded, such as the screen log, the console text and the diagnostics.
 */
#include <gtest/gtest.h>

#include "base/run_end.h"
#include "machine/test_machine.h"

namespace qm {
namespace {

// B: is left out on purpose: one floppy without a second is what gives the phantom B: and the
// one-drive equipment word checked below.
TestMachineOptions FloppyAndHardDisk() {
  TestMachineOptions options;
  options.drives = {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C', DriveKind::kFixed}};
  return options;
}

TEST(MachineServices, DefaultsAnswerLikeA486WithDos622) {
  TestMachine test(FloppyAndHardDisk());
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  // The major version is in the low byte and the minor in the high byte, as INT 21h returns them
  // in AL and AH: 6 is 0x06 and 22 is 0x16.
  EXPECT_EQ(machine.DosVersion(), 0x1606);
  EXPECT_EQ(machine.BootDrive(), 'C');
  EXPECT_EQ(machine.CountryCode(), 1);
  ASSERT_TRUE(machine.CountryUpperCaseTable().has_value());
  // The table covers only the characters from 0x80 up, so a character's entry is its code less
  // 0x80; 0x81 is entry 1.
  EXPECT_EQ((*machine.CountryUpperCaseTable())[0x81 - 0x80], 0x9A);
  EXPECT_EQ(machine.Environment().Get("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(machine.ConventionalMemoryKb(), 640);
  // Counted in paragraphs of 16 bytes: 0x7000 of them are 448 KB, which fits inside the 640 KB
  // above.
  EXPECT_EQ(machine.LargestFreeParagraphs(), 0x7000);
  EXPECT_EQ(machine.ExtendedMemoryKb(), 7168);
  EXPECT_EQ(machine.CmosExtendedMemoryKb(), 7168);
  EXPECT_TRUE(machine.XmsInstalled());
  EXPECT_EQ(machine.XmsLargestFreeKb(), 7104);
  EXPECT_FALSE(machine.EmsPresent());
  EXPECT_EQ(machine.EmsVersion(), std::nullopt);
  EXPECT_EQ(machine.EmsPageCounts().has_value(), false);
  EXPECT_EQ(machine.Processor(), ProcessorClass::k80486);
  EXPECT_TRUE(machine.Coprocessor());
  EXPECT_EQ(machine.DisplayCombination(), 0x08);
  EXPECT_EQ(machine.CrtcPortAddress(), 0x3D4);
  EXPECT_EQ(machine.ComPortAddress(1), 0x3F8);
  // Ports are numbered from 1. A port without hardware and a number outside the range both answer
  // 0, so a caller needs just the one check.
  EXPECT_EQ(machine.ComPortAddress(3), 0);
  EXPECT_EQ(machine.ComPortAddress(5), 0);
  EXPECT_EQ(machine.PrinterPortAddress(1), 0x378);
  EXPECT_EQ(machine.PrinterPortAddress(0), 0);
  EXPECT_EQ(machine.KeyboardStatusByte() & 0x10, 0x10);
  // The fallback 0xFF has the tested bit set, so a missing answer fails here instead of passing as
  // a clear bit.
  EXPECT_EQ(machine.SystemFeatureByte1().value_or(0xFF) & 0x02, 0);
  MouseAnswer mouse = machine.ResetMouse();
  EXPECT_TRUE(mouse.present);
  EXPECT_EQ(mouse.buttons, 2);
  EXPECT_FALSE(machine.AppendLoaded() || machine.AssignLoaded() || machine.ShareLoaded());
  EXPECT_TRUE(machine.MscdexInstalled());
  EXPECT_FALSE(machine.NetWareShell());
  EXPECT_FALSE(machine.DnetSignature());
  // One floppy drive: the equipment word says one, the CMOS a 1.44 MB drive A:.
  EXPECT_EQ(machine.EquipmentWord() & 0x00C1, 0x0001);
  // Drive A: has the upper four bits and B: the lower four. The phantom B: is no hardware, so its
  // half stays 0.
  EXPECT_EQ(machine.CmosFloppyTypes(), 0x40);
}

TEST(MachineServices, OneFloppyMachineHasAPhantomB) {
  TestMachine test(FloppyAndHardDisk());
  ASSERT_TRUE(test.Ok()) << test.Error();
  DosFileSystem& files = test.Get().Files();
  const HostDrive* b = files.Drive('B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->letter, 'A');  // B: is the second letter of A:'s unit
  auto map = files.LogicalDriveMap('A');
  ASSERT_TRUE(map.Ok());
  // As with the DOS call for logical drives, 0 would mean that the unit has a single letter; here
  // A: and B: share it.
  EXPECT_NE(*map, 0);
}

TEST(MachineServices, PhantomBCanBeSwitchedOff) {
  TestMachineOptions options = FloppyAndHardDisk();
  options.config.phantomDriveB = false;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  EXPECT_EQ(test.Get().Files().Drive('B'), nullptr);
}

TEST(MachineServices, TwoFloppiesCountTwice) {
  TestMachineOptions options;
  options.drives = {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'B', DriveKind::kFloppy}, TestDriveSpec{'C'}};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  // Bit 0 says that there are floppy drives, and bits 6 and 7 hold their number less one: two
  // drives give 0x01 + 0x40 = 0x41.
  EXPECT_EQ(test.Get().EquipmentWord() & 0x00C1, 0x0041);
  EXPECT_EQ(test.Get().CmosFloppyTypes(), 0x44);
}

TEST(MachineServices, FactsSetPerTestChangeTheAnswers) {
  TestMachine test(FloppyAndHardDisk());
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  // An 8088 with an 8087: no extended memory, no CMOS, no system configuration call.
  machine.Facts().cpu.processorClass = ProcessorClass::k8086;
  // The coprocessor is a fact of its own and does not follow from the processor class.
  EXPECT_TRUE(machine.Coprocessor());
  EXPECT_EQ(machine.ExtendedMemoryKb(), 0);
  EXPECT_EQ(machine.CmosExtendedMemoryKb(), 0);
  EXPECT_EQ(machine.CmosFloppyTypes(), 0);
  EXPECT_FALSE(machine.XmsInstalled());
  EXPECT_EQ(machine.XmsLargestFreeKb(), std::nullopt);
  EXPECT_EQ(machine.SystemFeatureByte1(), std::nullopt);
  // EMS present with its figures.
  machine.Facts().memory.ems = true;
  machine.Facts().memory.emsTotalPages = 128;
  machine.Facts().memory.emsFreePages = 96;
  // The version is packed decimal, 4.0 as 0x40. The processor is still the k8086 set above, so the
  // EMS answers do not depend on it.
  EXPECT_EQ(machine.EmsVersion(), 0x40);
  EXPECT_EQ(machine.EmsStatus(), 0);
  EXPECT_EQ(machine.EmsPageFrame(), 0xE000);
  ASSERT_TRUE(machine.EmsPageCounts().has_value());
  EXPECT_EQ(machine.EmsPageCounts()->total, 128);
  EXPECT_EQ(machine.EmsPageCounts()->free, 96);
  // DOS 3.30 does not know the boot-drive call; OS/2 2.0 answers 20.00.
  machine.Facts().dos = DosVersionFacts{3, 30, 'C'};
  // The answer is withheld although the facts still name C: as the boot drive; the version
  // decides.
  EXPECT_EQ(machine.BootDrive(), std::nullopt);
  machine.Facts().dos = DosVersionFacts{20, 0, 'C'};
  // Major 20 is 0x14 in the low byte and minor 0 leaves the high byte clear.
  EXPECT_EQ(machine.DosVersion(), 0x0014);
  machine.Facts().bios.microChannel = true;
  // Needed before the next check: with k8086 still set there would be no feature byte at all,
  // whatever the bus.
  machine.Facts().cpu.processorClass = ProcessorClass::k80286;
  // The fallback is 0 this time, so a missing answer fails the check for a set bit.
  EXPECT_EQ(machine.SystemFeatureByte1().value_or(0) & 0x02, 0x02);
  machine.Facts().devices.mouse = false;
  EXPECT_FALSE(machine.ResetMouse().present);
  machine.Facts().country.code.reset();
  EXPECT_EQ(machine.CountryCode(), std::nullopt);
}

TEST(MachineServices, CdRomAndNetworkAnswersFollowTheDriveKinds) {
  TestMachineOptions options;
  options.drives = {TestDriveSpec{'C'}, TestDriveSpec{'D', DriveKind::kCdRom, std::string("PRODUCT")},
                    TestDriveSpec{'F', DriveKind::kRemote}};
  // Rights are indexed by letter from A:, so F: is entry 5.
  options.config.facts.networkRights['F' - 'A'] = 0x1F;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  EXPECT_TRUE(machine.IsCdRom('D'));
  EXPECT_FALSE(machine.IsCdRom('C'));
  EXPECT_FALSE(machine.IsCdRom('Q'));
  EXPECT_EQ(machine.NetWareRights('F'), std::nullopt);  // no shell loaded
  // The rights were in the facts from the start; they are answered only once the shell is loaded
  // too.
  machine.Facts().devices.netware = true;
  EXPECT_EQ(machine.NetWareRights('F'), 0x1F);
  EXPECT_EQ(machine.NetWareRights('f'), 0x1F);
  EXPECT_EQ(machine.NetWareRights('C'), std::nullopt);  // not a network drive
  // '@' is the character just before 'A' and would give index -1, so the letter has to be checked
  // before the lookup.
  EXPECT_EQ(machine.NetWareRights('@'), std::nullopt);
  machine.Facts().devices.mscdex = false;
  // The drive is still of the CD-ROM kind, but without MSCDEX nobody answers for it.
  EXPECT_FALSE(machine.IsCdRom('D'));
}

TEST(MachineServices, FreeSpaceOfAHugeHostDiskIsClampedThroughTheMachine) {
  TestMachineOptions options;
  // Replaces the query of the real disk, so the result does not hang on the machine the test runs
  // on. The path is ignored and the figures are total, then free.
  options.fileOptions.spaceSource = [](const std::filesystem::path&) {
    return std::optional<HostSpace>(HostSpace{64ull << 30, 60ull << 30});  // 64 GiB, 60 GiB free
  };
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  DiskFreeSpace space = test.Get().Files().GetDiskFreeSpace('C');
  ASSERT_TRUE(space.Valid());
  EXPECT_LE(space.FreeBytes(), kDosMaxBytes);
  EXPECT_LE(space.TotalBytes(), kDosMaxBytes);
  // Both 64 GiB and 60 GiB are multiples of 4 GiB, so cutting them to 32 bits would give 0. The
  // upper bounds alone would let that pass; this lower bound does not.
  EXPECT_GT(space.FreeBytes(), 2000000000u);  // a little under 2 GiB, not wrapped or negative
  EXPECT_FALSE(test.Get().Files().GetDiskFreeSpace('Q').Valid());
}

TEST(MachineServices, ScreenWritesChangeCellsAndGeneration) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  std::uint64_t start = machine.Video().generation;
  machine.PutCell(3, 4, Cell{'X', 0x1F});
  EXPECT_EQ(machine.GetCell(3, 4).character, 'X');
  EXPECT_EQ(machine.GetCell(3, 4).attribute, 0x1F);
  // The generation counts changes to the screen, so a reader can compare two values to learn
  // whether anything needs drawing again.
  EXPECT_EQ(machine.Video().generation, start + 1);
  machine.PutCell(3, 4, Cell{'X', 0x1F});  // the same cell again changes nothing
  EXPECT_EQ(machine.Video().generation, start + 1);
  // Rows run from 0 to 24, so 25 is the first one past the end.
  machine.PutCell(25, 0, Cell{'Y', 0x1F});  // outside the screen: ignored
  machine.PutCell(0, -1, Cell{'Y', 0x1F});
  EXPECT_EQ(machine.Video().generation, start + 1);
  // Reading outside the screen gives a blank cell and no error.
  EXPECT_EQ(machine.GetCell(99, 99).character, ' ');

  machine.PutText(0, 77, "ABCDE", 0x70);  // cut at the end of the row
  // A, B and C fill columns 77 to 79; D and E are dropped, not wrapped to row 1.
  EXPECT_EQ(machine.GetCell(0, 79).character, 'C');
  EXPECT_EQ(machine.GetCell(1, 0).character, ' ');
  // Of the 20 cells asked for, the ten in columns 70 to 79 are filled and the rest are cut.
  machine.FillCells(24, 70, 20, Cell{0xCD, 0x1E});
  EXPECT_EQ(machine.GetCell(24, 79).character, 0xCD);
  EXPECT_EQ(machine.GetCell(24, 69).character, ' ');

  // Unlike a cell write outside the screen, this is not ignored: row and column are each clamped
  // to the nearest valid value.
  machine.SetCursorPosition(30, -5);
  EXPECT_EQ(machine.Video().cursorRow, 24);
  EXPECT_EQ(machine.Video().cursorColumn, 0);
  // Bit 5 of the start line, 0x20, turns the cursor off on the CRTC.
  machine.SetCursorShape(0x20, 0);
  EXPECT_TRUE(machine.Video().CursorHidden());
  std::uint64_t before = machine.Video().generation;
  machine.SetBlink(false);
  EXPECT_FALSE(machine.Video().blink);
  // Blinking alters how existing cells look, so it counts as a change though no cell was written.
  EXPECT_EQ(machine.Video().generation, before + 1);
}

TEST(MachineServices, KeysComeFromTheScriptAndAUsedUpScriptEndsTheRun) {
  TestMachineOptions options;
  // Keys are separated by spaces; a name gives its key code and a single character stands for
  // itself.
  options.keys = "Down Enter y";
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  machine.PutText(0, 0, "Question?", 0x07);
  EXPECT_EQ(test.KeysLeft(), 3u);
  EXPECT_EQ(machine.ReadKey(), key::kDown);
  EXPECT_EQ(machine.ReadKey(), key::kEnter);
  EXPECT_EQ(test.KeysLeft(), 1u);
  EXPECT_EQ(machine.ReadKey(), 'y');
  try {
    // The fourth read finds no key. It must throw, since waiting for input that cannot come would
    // hang the test.
    machine.ReadKey();
    FAIL() << "a used-up key script must end the run";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_NE(test.Diagnostics().find("key script is used up"), std::string::npos) << test.Diagnostics();
  // The exception was caught above, so the test has to finish the run itself to get the closing
  // line into the log.
  machine.Finish(255);
  machine.Finish(0);  // only the first counts
  std::string log = test.ScreenLogText();
  // The blanks to the right of the text are not logged: the line ends right after the question
  // mark.
  EXPECT_NE(log.find("--- screen 1: waiting for a key ---\nQuestion?\n"), std::string::npos) << log;
  EXPECT_NE(log.find("end, exit code 255 ---"), std::string::npos) << log;
  EXPECT_EQ(log.find("exit code 0 ---"), std::string::npos) << log;
}

TEST(MachineServices, TheSpeakerGoesThroughThePresenter) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  test.Get().Tone(440);
  test.Get().Tone(880);  // still sounding: not a new start
  test.Get().Tone(0);
  test.Get().Tone(1000);
  test.Get().Tone(0);
  // A start is a change from silence to a tone: 440 and 1000 count, while 880 only changes the
  // pitch.
  EXPECT_EQ(test.ToneStarts(), 2u);
}

TEST(MachineServices, VirtualTimeCostsNothingAndMovesTheCalendar) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  EXPECT_EQ(machine.Now(), (CalendarTime{1995, 3, 15, 9, 0, 0, 0}));
  std::uint32_t start = machine.Ticks();
  machine.WaitTicks(182);  // ten seconds
  EXPECT_EQ(machine.Ticks() - start, 182u);
  CalendarTime later = machine.Now();
  EXPECT_EQ(later.hour, 9);
  EXPECT_EQ(later.minute, 0);
  EXPECT_EQ(later.second, 9);  // 182 ticks are 9.996 seconds
  // A day and a half later the date has moved on (the tick count wraps at midnight).
  for (int i = 0; i < 36; ++i) machine.WaitTicks(65543);  // one hour each
  // An hour is 65543.33 ticks, so the 36 waits fall about 12 ticks short. The 182 ticks waited
  // before make up for it, and the clock stands some nine seconds past 21:00.
  CalendarTime next = machine.Now();
  EXPECT_EQ(next.year, 1995);
  EXPECT_EQ(next.month, 3);
  EXPECT_EQ(next.day, 16);
  EXPECT_EQ(next.hour, 21);
}

TEST(MachineServices, ALongWaitCountsItsWholeDays) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  // A day is 0x1800B0 ticks. Afterwards the tick count is only 10 higher than at the start, so
  // both midnights inside this single wait must be counted for the date to reach the 17th.
  test.Get().WaitTicks(2 * 0x1800B0 + 10);  // two days and a little
  CalendarTime now = test.Get().Now();
  EXPECT_EQ(now.day, 17);
  EXPECT_EQ(now.hour, 9);
}

TEST(MachineServices, CalendarCrossesMonthsAndLeapDays) {
  TestMachineOptions options;
  options.config.calendarStart = CalendarTime{1996, 2, 28, 23, 59, 59, 50};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  EXPECT_GT(test.Get().Ticks(), 0x1800B0u - 20);  // the tick count is just before midnight too
  test.Get().WaitTicks(19);  // 1.04 seconds: half a second before midnight to just after it
  EXPECT_LT(test.Get().Ticks(), 20u);
  // 59.50 seconds and 1.04 make 60.54, which carries through minute and hour into the 29th, a day
  // that exists because 1996 is a leap year.
  EXPECT_EQ(test.Get().Now(), (CalendarTime{1996, 2, 29, 0, 0, 0, 54}));
}

TEST(MachineServices, ConsoleOutputWithoutAnsiPassesEscapesThrough) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  test.Get().SetCursorPosition(0, 0);
  test.Get().ConsoleWrite("\x1B[9;9HHello\r\n");
  EXPECT_EQ(test.ConsoleText(), "\x1B[9;9HHello\r\n");
  // Without the driver the escape shows as its glyph, and the line ends below.
  EXPECT_EQ(test.Get().GetCell(0, 0).character, 0x1B);
  // The escape character and "[9;9H" take columns 0 to 5, so the text itself starts in column 6.
  EXPECT_EQ(test.Get().GetCell(0, 6).character, 'H');
  EXPECT_EQ(test.Get().GetCell(0, 10).character, 'o');
  EXPECT_EQ(test.Get().Video().cursorRow, 1);
  EXPECT_EQ(test.Get().Video().cursorColumn, 0);
}

TEST(MachineServices, AnsiDriverMovesTheCursorAndSwallowsSequences) {
  TestMachineOptions options;
  options.config.facts.devices.ansi = true;
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Machine& machine = test.Get();
  machine.SetCursorPosition(0, 0);
  machine.ConsoleWrite("a\x1B[9;9Hb");
  EXPECT_EQ(machine.GetCell(0, 0).character, 'a');
  // Positions in a sequence count from 1 and cells from 0, so 9;9 is cell 8, 8.
  EXPECT_EQ(machine.GetCell(8, 8).character, 'b');
  EXPECT_EQ(machine.Video().cursorRow, 8);
  EXPECT_EQ(machine.Video().cursorColumn, 9);
  // The parser has to keep its state between calls, or the rest of the sequence would be printed
  // as text.
  machine.ConsoleWrite("\x1B[");  // a sequence split across writes
  machine.ConsoleWrite("3;4f\x1B[2Jc\x1B[H");
  EXPECT_EQ(machine.Video().cursorRow, 0);
  EXPECT_EQ(machine.Video().cursorColumn, 0);
  // The console text keeps what was printed without the sequences; clearing the screen does not
  // clear it.
  EXPECT_EQ(test.ConsoleText(), "abc");
  machine.ConsoleWrite("\x1BZ");  // not a control sequence: both characters show
  EXPECT_EQ(test.ConsoleText(), "abc\x1BZ");
}

TEST(MachineServices, DrivesThatCannotBeSetUpAreReported) {
  TestMachineOptions options;
  options.drives = {TestDriveSpec{'1'}};
  TestMachine test(std::move(options));
  // A bad drive does not throw from the constructor; Ok() and Error() carry the failure.
  EXPECT_FALSE(test.Ok());
  EXPECT_NE(test.Error().find("drive 1"), std::string::npos) << test.Error();
}

TEST(MachineServices, MachinesInOneProcessShareNothing) {
  TestMachineOptions first;
  first.keys = "a b";
  first.config.facts.video.adapter = VideoAdapter::kCga;
  TestMachineOptions second;
  second.keys = "x";
  second.config.environment.Set("PATH", "D:\\BIN");
  TestMachine one(std::move(first));
  TestMachine two(std::move(second));
  ASSERT_TRUE(one.Ok() && two.Ok()) << one.Error() << two.Error();
  EXPECT_NE(one.Root(), two.Root());
  // The reads alternate, so a key queue shared by the two machines would hand out the wrong keys.
  EXPECT_EQ(one.Get().ReadKey(), 'a');
  EXPECT_EQ(two.Get().ReadKey(), 'x');
  EXPECT_EQ(one.Get().ReadKey(), 'b');
  EXPECT_EQ(one.Get().DisplayCombination(), std::nullopt);
  EXPECT_EQ(two.Get().DisplayCombination(), 0x08);
  EXPECT_EQ(one.Get().Environment().Get("PATH"), "C:\\DOS");
  EXPECT_EQ(two.Get().Environment().Get("PATH"), "D:\\BIN");
  one.Get().PutCell(0, 0, Cell{'1', 0x07});
  EXPECT_EQ(two.Get().GetCell(0, 0).character, ' ');
}

TEST(MachineServices, TestMachineFoldersGoAway) {
  std::filesystem::path root;
  {
    TestMachine test;
    ASSERT_TRUE(test.Ok()) << test.Error();
    // The path is copied out because the TestMachine, whose end removes the folder, is gone after
    // this block.
    root = test.Root();
    ASSERT_TRUE(test.WriteHostFile('C', "SUB/README.TXT", "text"));
    // Removal must also cope with a file marked read-only.
    ASSERT_EQ(test.Get().Files().SetAttributes("C:\\SUB\\README.TXT", kDosAttrReadOnly), DosError::kNone);
    EXPECT_TRUE(std::filesystem::exists(test.DrivePath('C') / "SUB" / "README.TXT"));
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
}  // namespace qm
