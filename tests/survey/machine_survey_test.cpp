// Processor, coprocessor, video adapter, keyboard, DOS version and the
// Windows directory, classified from the machine's answers.
#include <string>

#include <gtest/gtest.h>

#include "survey_test_support.h"
#include "values/machine_survey.h"

namespace qm {
namespace {

// Configures facts in a TestMachine, wraps the machine in a MachineSurveyPort and checks what the
// survey functions conclude from the port's answers. Most cases are round trips: the configured
// value must come back out of the probes. ProbePort and VideoPort override single answers, so that
// a test can combine answers freely and reach one rule at a time. A port is built on test.Get(),
// so the machine is checked with Ok() first and outlives the port. The last test runs
// SurveyMachine over a whole configuration and checks the profile and the drive table together.
struct ProcessorCase {
  const char* name;
  ProcessorClass facts;
  bool coprocessor;
};

class Processor : public testing::TestWithParam<ProcessorCase> {};

TEST_P(Processor, ClassAndCoprocessorFromTheProbes) {
  const ProcessorCase& c = GetParam();
  TestMachineOptions options;
  options.config.facts.cpu = ProcessorFacts{c.facts, c.coprocessor};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(DetectProcessor(port), c.facts);
  EXPECT_EQ(DetectCoprocessor(port), c.coprocessor);
}

// The names only label the cases: an 8088 and an 8086 share k8086, and the coprocessor flag varies
// independently of the class. The lambda turns each name into the test's suffix, so names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Classes, Processor,
                         testing::Values(ProcessorCase{"I8088With8087", ProcessorClass::k8086, true},
                                         ProcessorCase{"I8086", ProcessorClass::k8086, false},
                                         ProcessorCase{"I80188", ProcessorClass::k80186, false},
                                         ProcessorCase{"I80286With80287", ProcessorClass::k80286, true},
                                         ProcessorCase{"I386SX", ProcessorClass::k80386, false},
                                         ProcessorCase{"I486DX", ProcessorClass::k80486, true},
                                         ProcessorCase{"I486SX", ProcessorClass::k80486, false}),
                         [](const testing::TestParamInfo<ProcessorCase>& info) { return std::string(info.param.name); });

// The probes decide, not the facts: answers no real class gives still classify.
class ProbePort : public MachineSurveyPort {
 public:
  using MachineSurveyPort::MachineSurveyPort;
  ProcessorAnswers answers;
  // Zero means "echo the preset", as if no coprocessor had written its control word. A control
  // word of zero can therefore not be scripted as a real answer.
  std::uint16_t controlWord = 0;
  ProcessorAnswers ProbeProcessor() override { return answers; }
  std::uint16_t FpuControlWord(std::uint16_t preset) override { return controlWord ? controlWord : preset; }
};

// The parameterized cases are registered as Classes/Processor, so this plain TEST of the same name
// forms a suite of its own and does not clash with the fixture class.
TEST(Processor, RulesOnTheAnswers) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  ProbePort port(test.Get());
  // The first flag puts the processor below the 286, and the second value then separates 0x0000
  // (8086) from 0xFFFE (80186). With the first flag false, the third separates the 286 from later
  // ones and the fourth the 386 from the 486. The 286 case sets the fourth flag to show that it is
  // ignored while the third is false.
  port.answers = ProcessorAnswers{true, 0x0000, true, true};
  EXPECT_EQ(DetectProcessor(port), ProcessorClass::k8086);  // the later bits do not count below the 286
  port.answers = ProcessorAnswers{true, 0xFFFE, false, false};
  EXPECT_EQ(DetectProcessor(port), ProcessorClass::k80186);
  port.answers = ProcessorAnswers{false, 0x0000, false, true};
  EXPECT_EQ(DetectProcessor(port), ProcessorClass::k80286);
  port.answers = ProcessorAnswers{false, 0x0000, true, false};
  EXPECT_EQ(DetectProcessor(port), ProcessorClass::k80386);
  port.answers = ProcessorAnswers{false, 0x0000, true, true};
  EXPECT_EQ(DetectProcessor(port), ProcessorClass::k80486);

  // The high byte has to equal 03h. 0x037F and 0x03FF pass, while 0x137F fails although its low
  // byte is the one that passed here.
  port.controlWord = 0x037F;
  EXPECT_TRUE(DetectCoprocessor(port));
  port.controlWord = 0x03FF;  // only the high byte counts
  EXPECT_TRUE(DetectCoprocessor(port));
  port.controlWord = 0x0000;  // the preset stays: nothing answered
  EXPECT_FALSE(DetectCoprocessor(port));
  port.controlWord = 0x137F;
  EXPECT_FALSE(DetectCoprocessor(port));
}

// The expected adapter is kept apart from the configured one because they can differ: the VgaMono
// case configures kVga and expects kMda.
struct VideoCase {
  const char* name;
  VideoAdapter adapter;
  bool monochrome;
  VideoAdapter expected;
};

class Video : public testing::TestWithParam<VideoCase> {};

TEST_P(Video, AdapterFromTheVideoProbes) {
  const VideoCase& c = GetParam();
  TestMachineOptions options;
  options.config.facts.video = VideoFacts{c.adapter, c.monochrome};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(DetectVideoAdapter(port), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Video,
    testing::Values(VideoCase{"Mda", VideoAdapter::kMda, false, VideoAdapter::kMda},
                    VideoCase{"Hgc", VideoAdapter::kHgc, false, VideoAdapter::kHgc},
                    VideoCase{"HgcPlus", VideoAdapter::kHgcPlus, false, VideoAdapter::kHgcPlus},
                    VideoCase{"InColor", VideoAdapter::kHerculesInColor, false, VideoAdapter::kHerculesInColor},
                    VideoCase{"Cga", VideoAdapter::kCga, false, VideoAdapter::kCga},
                    VideoCase{"Ega", VideoAdapter::kEga, false, VideoAdapter::kEga},
                    VideoCase{"Vga", VideoAdapter::kVga, false, VideoAdapter::kVga},
                    VideoCase{"Mcga", VideoAdapter::kMcga, false, VideoAdapter::kMcga},
                    VideoCase{"McgaMono", VideoAdapter::kMcga, true, VideoAdapter::kMcga},
                    VideoCase{"Pga", VideoAdapter::kPga, false, VideoAdapter::kPga},
                    // A VGA on a monochrome monitor sits at 3B4h and has no
                    // retrace bit to watch: it answers as an MDA.
                    VideoCase{"VgaMono", VideoAdapter::kVga, true, VideoAdapter::kMda}),
    [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// Display codes through INT 10h 1A00h and the EGA fallback, answered directly.
class VideoPort : public MachineSurveyPort {
 public:
  using MachineSurveyPort::MachineSurveyPort;
  // When empty, function 1A00h returns its registers unchanged. AL then stays 00h instead of
  // becoming 1Ah, which is how a BIOS without the function shows itself.
  std::optional<std::uint8_t> displayCode;
  // The default leaves the EGA question unanswered, so a test sees an EGA through it only after
  // setting another value.
  std::uint8_t egaBh = 0x10;
  int retraceReads = 0;
  Registers Interrupt(std::uint8_t vector, Registers in) override {
    if (vector == 0x10 && in.ax == 0x1A00) {
      // The display code goes into BL with BH zero, and AL = 1Ah marks the function as supported.
      if (displayCode) return Registers{0x001A, *displayCode, 0, 0, false};
      return in;
    }
    // The value is shifted into BH, so 0x10 gives BX = 1000h. The shift yields an int, and the
    // cast is needed because brace initialization refuses to narrow it.
    if (vector == 0x10 && in.Ah() == 0x12) return Registers{in.ax, static_cast<std::uint16_t>(egaBh << 8), 0, 0, false};
    return MachineSurveyPort::Interrupt(vector, in);
  }
  std::uint8_t ReadPort(std::uint16_t port) override {
    // Only reads of the monochrome status port are counted. The value still comes from the
    // machine, so counting does not change the outcome.
    if (port == 0x3BA) ++retraceReads;
    return MachineSurveyPort::ReadPort(port);
  }
};

TEST(Video, DisplayCodesAndTheEgaQuestion) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  VideoPort port(test.Get());
  const std::pair<std::uint8_t, VideoAdapter> codes[] = {
      {0x02, VideoAdapter::kCga}, {0x04, VideoAdapter::kEga},  {0x05, VideoAdapter::kEga},
      {0x06, VideoAdapter::kPga}, {0x07, VideoAdapter::kVga},  {0x08, VideoAdapter::kVga},
      {0x0B, VideoAdapter::kMcga}, {0x0C, VideoAdapter::kMcga}};
  for (auto [code, adapter] : codes) {
    port.displayCode = code;
    // int{code} makes a failure print the code as a number; a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(DetectVideoAdapter(port), adapter) << int{code};
  }
  port.displayCode = 0x01;  // MDA code on a colour CRTC: the EGA question decides
  port.egaBh = 0x01;
  EXPECT_EQ(DetectVideoAdapter(port), VideoAdapter::kEga);
  // Without a display code the EGA question is the only one left. BH = 00h and 01h both count as
  // an answer, and with 10h the colour machine falls through to CGA.
  port.displayCode.reset();
  port.egaBh = 0x00;
  EXPECT_EQ(DetectVideoAdapter(port), VideoAdapter::kEga);
  port.egaBh = 0x10;  // BX came back unchanged
  EXPECT_EQ(DetectVideoAdapter(port), VideoAdapter::kCga);
}

// On an MDA the watch runs to its limit. The exact count shows that it gives up after
// kRetraceReads reads, and also that no other probe reads port 3BAh on the way.
TEST(Video, TheRetraceWatchIsBounded) {
  TestMachineOptions options;
  options.config.facts.video = VideoFacts{VideoAdapter::kMda, false};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  VideoPort port(test.Get());
  EXPECT_EQ(DetectVideoAdapter(port), VideoAdapter::kMda);
  EXPECT_EQ(port.retraceReads, kRetraceReads);
}

// Both values are run, each on a machine of its own, so a detector with a constant answer fails
// one pass.
TEST(Keyboard, EnhancedFromBit4) {
  for (bool enhanced : {true, false}) {
    TestMachineOptions options;
    options.config.facts.bios.enhancedKeyboard = enhanced;
    TestMachine test(std::move(options));
    ASSERT_TRUE(test.Ok()) << test.Error();
    MachineSurveyPort port(test.Get());
    EXPECT_EQ(DetectEnhancedKeyboard(port), enhanced);
  }
}

struct VersionCase {
  int major;
  int minor;
  int shownMinor;
  bool oldDos;
};

// The minor number is cut, not rounded: 22 becomes 20 and 5 becomes 0. Versions below 3.10 count
// as old, so 3.5 is old and 3.10 is not. Version 20.0 has minor 0 as well but is not old, because
// the major number is compared first.
TEST(DosVersion, MinorCutToTensAndTheOldDosFlag) {
  const VersionCase cases[] = {{6, 22, 20, false}, {3, 10, 10, false}, {3, 0, 0, true},  {3, 5, 0, true},
                               {2, 11, 10, true},  {20, 0, 0, false},  {5, 0, 0, false}, {3, 30, 30, false}};
  for (const VersionCase& c : cases) {
    TestMachineOptions options;
    options.config.facts.dos = DosVersionFacts{c.major, c.minor, 'C'};
    TestMachine test(std::move(options));
    ASSERT_TRUE(test.Ok()) << test.Error();
    MachineSurveyPort port(test.Get());
    MachineProfile profile;
    ReadDosVersion(port, profile);
    EXPECT_EQ(profile.dosMajor, c.major);
    EXPECT_EQ(profile.dosMinor, c.shownMinor) << c.major << "." << c.minor;
    EXPECT_EQ(profile.oldDos, c.oldDos) << c.major << "." << c.minor;
  }
}

TEST(WindowsDirectory, TheDirectoryOfWinIniOnThePath) {
  TestMachineOptions options = MachineWith({{'C'}, {'D'}});
  // The second entry has spaces around it and is in lower case, and the expected result is trimmed
  // and upper case with a closing backslash. Both D:\WIN31 and C:\WINDOWS get a WIN.INI, so the
  // order of the PATH decides.
  options.config.environment.Set("PATH", "C:\\DOS; d:\\win31 ;C:\\WINDOWS");
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('D', "WIN31/WIN.INI", "[windows]\r\n"));
  ASSERT_TRUE(test.WriteHostFile('C', "WINDOWS/WIN.INI", "[windows]\r\n"));
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(LocateWindowsDirectory(port), "D:\\WIN31\\");
}

TEST(WindowsDirectory, EmptyWithoutWinIniOnThePath) {
  TestMachineOptions options;
  options.config.environment.Set("PATH", "C:\\DOS;C:\\WINDOWS");
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  ASSERT_TRUE(test.WriteHostFile('C', "WIN.INI", "[windows]\r\n"));  // the root is not on the PATH
  MachineSurveyPort port(test.Get());
  EXPECT_EQ(LocateWindowsDirectory(port), "");
  // A missing PATH gives the same empty string as a PATH without a match.
  test.Get().Environment().Remove("PATH");
  EXPECT_EQ(LocateWindowsDirectory(port), "");
}

TEST(SurveyMachine, FillsTheProfile) {
  TestMachineOptions options = MachineWith({{'A', DriveKind::kFloppy}, {'C'}});
  options.config.facts.cpu = ProcessorFacts{ProcessorClass::k8086, true};
  options.config.facts.video = VideoFacts{VideoAdapter::kHgc, false};
  options.config.facts.bios.enhancedKeyboard = false;
  options.config.facts.dos = DosVersionFacts{6, 22, 'C'};
  options.config.environment.Set("PATH", "C:\\WINDOWS");
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  // An empty WIN.INI is enough: the search goes by the file's presence, not its contents.
  ASSERT_TRUE(test.WriteHostFile('C', "WINDOWS/WIN.INI", ""));
  MachineSurveyPort port(test.Get());
  // The output callback is null here, and both settings that would print are off.
  SurveyResults results = SurveyMachine(port, SurveySettings{}, nullptr);
  const MachineProfile& p = results.profile;
  EXPECT_EQ(p.dosMajor, 6);
  EXPECT_EQ(p.dosMinor, 20);
  EXPECT_FALSE(p.oldDos);
  EXPECT_EQ(p.processor, ProcessorClass::k8086);
  EXPECT_TRUE(p.coprocessor);
  EXPECT_EQ(p.video, VideoAdapter::kHgc);
  EXPECT_FALSE(p.enhancedKeyboard);
  EXPECT_EQ(p.floppyCount, 1);
  EXPECT_EQ(p.presentDriveCount, 2);
  EXPECT_EQ(p.windowsDirectory, "C:\\WINDOWS\\");
  // The facts name C: as the boot drive, but the survey leaves the number at 0 and only marks it
  // as doubtful.
  EXPECT_TRUE(p.bootDriveInDoubt);
  EXPECT_EQ(p.bootDrive, 0);  // probed when the interpreter starts
  EXPECT_EQ(results.drives.Row('A'), (DriveRow{DriveClass::kLocal, DriveType::kFloppyOrRemovable}));
  // B: keeps the floppy type although its class is absent, so the type alone does not show that a
  // drive exists. It is not part of the two present drives counted above.
  EXPECT_EQ(results.drives.Row('B'), (DriveRow{DriveClass::kAbsent, DriveType::kFloppyOrRemovable}));
  EXPECT_EQ(results.drives.Row('C'), (DriveRow{DriveClass::kLocal, DriveType::kFixedDrive}));
  EXPECT_TRUE(test.ConsoleText().empty());
}

}  // namespace
}  // namespace qm
