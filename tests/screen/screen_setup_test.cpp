/*
 * Checks how MakeScreen turns a ScreenOptions into a presenter and a clock, or into an error text
 * and no presenter. A test fills in the options, builds a ScreenSetup and checks ok() before it
 * uses the presenter or the clock. Keys are then read one by one with ReadKey, and the log and
 * recording files are compared after Finish. The fixture holds what the tests share: a temporary
 * folder, a stream for diagnostics and a VideoMemory for the presenter calls.
 */
#include "machine/screen_setup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/run_end.h"
#include "machine/key_recorder.h"
#include "machine/tick_clock.h"
#include "screen_test_support.h"

namespace qm {
namespace {

// googletest builds a new fixture for each test, so files from one test cannot be seen by the
// next, and the folder goes away with the fixture.
class ScreenSetupTest : public testing::Test {
 protected:
  ScreenOptions Headless() {
    ScreenOptions options;
    options.headless = true;
    return options;
  }
  test::TempDir dir_;
  std::ostringstream diagnostics_;
  VideoMemory video_;
};

TEST_F(ScreenSetupTest, HeadlessWithInlineKeysAndVirtualTime) {
  ScreenOptions options = Headless();
  // keysGiven is separate from the text of keys: the "interactive keys" case below sets it with no
  // keys at all and still expects an error about --keys.
  options.keysGiven = true;
  options.keys = "Down Enter";
  ScreenSetup setup = MakeScreen(options, diagnostics_);
  ASSERT_TRUE(setup.ok()) << setup.error;
  // Down has no character, so its scan code 50h stands in the high byte over a zero low byte;
  // Enter comes back as plain 13.
  EXPECT_EQ(setup.presenter->ReadKey(video_), 0x5000);
  EXPECT_EQ(setup.presenter->ReadKey(video_), 13);
  // Both keys are used up, so the third read must end the run by throwing, not return a code or
  // wait.
  EXPECT_THROW(setup.presenter->ReadKey(video_), RunEnd);
  // The virtual clock starts at a fixed count and the key reads leave it there, which is why exact
  // comparisons work here and after the wait.
  EXPECT_EQ(setup.clock->Ticks(), kVirtualClockStart);
  setup.clock->WaitTicks(1000);
  EXPECT_EQ(setup.clock->Ticks(), kVirtualClockStart + 1000);
}

TEST_F(ScreenSetupTest, RealTimeOnRequest) {
  ScreenOptions options = Headless();
  options.realTime = true;
  ScreenSetup setup = MakeScreen(options, diagnostics_);
  ASSERT_TRUE(setup.ok()) << setup.error;
  auto before = std::chrono::steady_clock::now();
  setup.clock->WaitTicks(1);  // takes real time: about 55 ms
  // Only a lower bound is checked, a little under one tick, because a busy host may make the wait
  // longer.
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
  EXPECT_LT(setup.clock->Ticks(), kTicksPerDay);
}

TEST_F(ScreenSetupTest, KeysFileWithLogAndRecording) {
  std::string keys = dir_.File("keys.txt");
  std::string log = dir_.File("screens.log");
  std::string recording = dir_.File("again.txt");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before MakeScreen reads the file.
  std::ofstream(keys) << "# the answers\nEnter \"yes\"\n";
  ScreenOptions options = Headless();
  options.keysFile = keys;
  options.screenLog = log;
  options.recordKeys = recording;
  ScreenSetup setup = MakeScreen(options, diagnostics_);
  ASSERT_TRUE(setup.ok()) << setup.error;
  // The comment line gives no keys and the quoted word gives one key for each character, so four
  // reads return 13, y, e, s.
  for (std::uint16_t expected : {13, int{'y'}, int{'e'}, int{'s'}}) EXPECT_EQ(setup.presenter->ReadKey(video_), expected);
  setup.presenter->Finish(video_, 0);
  std::string logText = test::ReadFile(log);
  // rfind with position 0 can match only at the start, so this asks whether the log begins with
  // the line.
  EXPECT_EQ(logText.rfind("--- screen 1: waiting for a key ---\n", 0), 0u);
  // The four key reads logged screens 1 to 4, so the dump made by Finish is number 5.
  EXPECT_NE(logText.find("--- screen 5: end, exit code 0 ---\n"), std::string::npos);
  // The recording is not a copy of the keys file: the comment is gone, Enter has its own line, and
  // the three typed letters are joined again into one quoted word.
  EXPECT_EQ(test::ReadFile(recording), std::string(kRecordingHeader) + "Enter\n\"yes\"\n");
}

struct OptionError {
  const char* what;
  ScreenOptions options;
  std::string error;
};

// Each case fails for one option and compares the whole message, so a changed wording, word number
// or column breaks it. Messages with a path are put together here because the folder name differs
// from run to run.
TEST_F(ScreenSetupTest, OptionErrorsNameTheOption) {
  std::string missingKeys = dir_.File("nope.txt");
  std::string badKeys = dir_.File("bad.txt");
  std::ofstream(badKeys) << "Enter\nEnter Bogus\n";
  // The parent folders do not exist, so creating the file fails whatever rights the user has.
  std::string badLog = dir_.File("no/dir/log");
  std::string badRecording = dir_.File("no/dir/rec");
  std::string wrongDisk = dir_.File("disk.txt");
  std::ofstream(wrongDisk) << "Enter\n# the third disk\nInsert:A:3 Enter\n";
  MachineConfig machine;
  HostDrive a;
  a.letter = 'A';
  a.kind = DriveKind::kFloppy;
  // Only the number of entries matters: A: has disks 1 and 2, so Insert:A:3 asks for one too many.
  a.media = {dir_.File(""), dir_.File("")};
  PutDrive(machine, a);

  std::vector<OptionError> cases;
  {
    ScreenOptions o = Headless();
    o.keysGiven = true;
    // This file has a bad word too, but the clash of the two options must be reported first.
    o.keysFile = badKeys;
    cases.push_back({"both", o, "--keys and --keys-file cannot be used together"});
  }
  {
    ScreenOptions o = Headless();
    o.keysGiven = true;
    o.keys = "Enter Wait";
    cases.push_back({"bad inline", o, "--keys: word 2 Wait (line 1, column 7) is not a key name"});
  }
  {
    ScreenOptions o = Headless();
    o.keysFile = missingKeys;
    cases.push_back({"missing file", o, "--keys-file " + missingKeys + ": cannot read it: No such file or directory"});
  }
  {
    ScreenOptions o = Headless();
    o.keysFile = badKeys;
    cases.push_back({"bad file", o, "--keys-file " + badKeys + ": word 3 Bogus (line 2, column 7) is not a key name"});
  }
  {
    ScreenOptions o = Headless();
    o.keysGiven = true;
    o.keys = "Enter Insert:D:1 Enter";
    // The case keeps a pointer to the local machine, which must therefore outlive the loop that
    // runs the cases.
    o.machine = &machine;
    cases.push_back({"no such drive", o,
                     "--keys: word 2 Insert:D:1 (line 1, column 7) names drive D:, which the machine does not have"});
  }
  {
    ScreenOptions o = Headless();
    o.keysFile = wrongDisk;
    o.machine = &machine;
    cases.push_back({"no such disk", o,
                     "--keys-file " + wrongDisk +
                         ": word 2 Insert:A:3 (line 3, column 1) names disk 3, but drive A: has only 2 disks"});
  }
  {
    ScreenOptions o = Headless();
    o.keysGiven = true;
    o.keys = "Eject:1";
    cases.push_back({"bad letter", o, "--keys: word 1 Eject:1 (line 1, column 1) names no drive letter A to Z (write Eject:A)"});
  }
  {
    ScreenOptions o = Headless();
    o.screenLog = badLog;
    cases.push_back({"log", o, "--screen-log: cannot open the screen log " + badLog + ": No such file or directory"});
  }
  {
    ScreenOptions o = Headless();
    o.recordKeys = badRecording;
    cases.push_back({"recording", o,
                     "--record-keys: cannot create the key recording " + badRecording + ": No such file or directory"});
  }
  {
    // These options are not headless, and the message must be about --headless even when the test
    // has no terminal.
    ScreenOptions o;
    o.keysGiven = true;
    cases.push_back({"interactive keys", o, "--keys needs --headless (keys are typed in the terminal otherwise)"});
  }
  {
    ScreenOptions o;
    o.keysFile = badKeys;
    cases.push_back({"interactive file", o, "--keys-file needs --headless (keys are typed in the terminal otherwise)"});
  }
  for (const OptionError& c : cases) {
    ScreenSetup setup = MakeScreen(c.options, diagnostics_);
    EXPECT_FALSE(setup.ok()) << c.what;
    EXPECT_EQ(setup.error, c.error) << c.what;
    EXPECT_EQ(setup.presenter, nullptr) << c.what;
  }
}

TEST_F(ScreenSetupTest, DiskChangesReachTheMachineThroughTheDecorators) {
  ScreenOptions options = Headless();
  options.keysGiven = true;
  options.keys = "Insert:B:2 Enter";
  options.screenLog = dir_.File("screens.log");
  options.recordKeys = dir_.File("again.txt");
  // No options.machine: the words are not checked before the run.
  ScreenSetup setup = MakeScreen(options, diagnostics_);
  ASSERT_TRUE(setup.ok()) << setup.error;
  std::string changed;
  // The changer gets a zero-based index: Insert:B:2 arrives as 'B' and 1, giving "B1". The 99
  // would show up if no medium were passed.
  setup.presenter->ConnectMediaChanger([&](char letter, std::optional<std::size_t> medium) {
    changed = std::string(1, letter) + std::to_string(medium.value_or(99));
    return std::string();
  });
  // A disk word is not a key: one read carries out the change and goes on to return the Enter
  // after it.
  EXPECT_EQ(setup.presenter->ReadKey(video_), key::kEnter);
  EXPECT_EQ(changed, "B1");
  setup.presenter->Finish(video_, 0);
  // The recording must keep the disk change in front of its key, or a replay would lack the disk.
  EXPECT_NE(test::ReadFile(options.recordKeys).find("Insert:B:2 Enter"), std::string::npos);
}

TEST_F(ScreenSetupTest, InteractiveNeedsATerminal) {
  // With both streams on a terminal the expected error would not arise, so the test is skipped
  // there.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) GTEST_SKIP() << "runs under a terminal";
  ScreenSetup setup = MakeScreen(ScreenOptions{}, diagnostics_);
  EXPECT_FALSE(setup.ok());
  EXPECT_EQ(setup.error,
            "standard input and output must be a terminal for the full-screen display (or use --headless)");
}

}  // namespace
}  // namespace qm
