// The critical-error handler on a test machine: an empty floppy drive read
// through the file services, the box in the screen log, the keys that retry
// and end, the fixed line, quiet mode, the beta lines and the counter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "english_module.h"
#include "machine/screen_log.h"
#include "machine/test_machine.h"
#include "messages/message_catalog.h"
#include "run/installer.h"
#include "screen_dumps.h"
#include "startup/critical_error.h"
#include "startup/critical_error_run.h"

namespace qm {
namespace {

using ::testing::HasSubstr;

using test_support::LoadEnglish;

using test_support::Dump;
using test_support::Dumps;

// Provokes critical errors and checks how the handler answers them, either by failing drives under
// the file services, whose hook reaches HandleHook, or by calling Handle directly. Fourteen calls
// are answered with a silent retry and counted; the fifteenth is handled, with a box and a key in
// interactive mode or with ignore in quiet mode, and the count starts again. Fixture tests that
// use M() or handler_ must call Make first, since both depend on objects it creates. Results are
// read from screen log dumps, video cells and the handler's counter, flag and last error. The
// later tests cover the code tables and the handler installed in a run.
constexpr const char* kDoorLineA = "Please close drive A's door or check the disk.";

// A machine with an empty floppy drive A:, a fixed C: and a handler with the
// English box; the screen filled with dots so that every change shows.
class CriticalErrorTest : public ::testing::Test {
 protected:
  // The whole key script is fixed here, before any error occurs. Its names are separated by
  // blanks, and a test needs one key for each wait it expects.
  void Make(const std::string& keys) {
    TestMachineOptions options;
    TestDriveSpec floppy('A', DriveKind::kFloppy);
    floppy.ready = false;
    options.drives = {floppy, TestDriveSpec{'C'}};
    options.keys = keys;
    test_ = std::make_unique<TestMachine>(std::move(options));
    ASSERT_TRUE(test_->Ok()) << test_->Error();
    Machine& machine = test_->Get();
    // Attribute 17h differs from the 4Fh of the box and the 07h of the shadow and the blanked
    // screen, so a change of attribute alone is noticed too.
    for (int row = 0; row < kScreenRows; ++row) machine.FillCells(row, 0, kScreenColumns, Cell{'.', 0x17});
    LoadEnglish(catalog_);
    ASSERT_TRUE(catalog_.Loaded());
    CriticalErrorContext context;
    // Settings and beta mode are handed over as callbacks, so a test can change settings_ or beta_
    // after Make and still affect the next box.
    context.displaySettings = [this]() -> const DisplaySettings& { return settings_; };
    context.betaTestMode = [this] { return beta_; };
    // Throwing unwinds out of the hook and the file service call, so the failed operation does not
    // resume after Esc. The 7 is the value a test can recognise in its catch.
    context.terminate = [this] {
      ++terminations_;
      throw RunEnd{7};
    };
    handler_ = std::make_unique<CriticalErrorHandler>(machine, std::move(context));
    // Texts, width and left edge are settled here from the border in force now. The frame
    // characters follow the setting at the time of drawing.
    handler_->SetBox(MakeCriticalErrorBox(catalog_, settings_.popupBorder));
    // The lambda looks up handler_ on each call. A test that installs its own hook replaces this
    // one and must count for itself.
    machine.Files().SetCriticalErrorHook([this](const CriticalError& e) {
      ++hookCalls_;
      return handler_->HandleHook(e);
    });
  }

  Machine& M() { return test_->Get(); }
  std::vector<Dump> LogDumps() { return Dumps(test_->ScreenLogText()); }

  // Members are destroyed in reverse order, so handler_ goes before the settings, the catalog and
  // the machine it was built on. Keep test_ first and handler_ last.
  std::unique_ptr<TestMachine> test_;
  MessageCatalog catalog_;
  DisplaySettings settings_;
  bool beta_ = false;
  int terminations_ = 0;
  // Counts errors arriving through the hook; direct calls to Handle leave it unchanged.
  int hookCalls_ = 0;
  std::unique_ptr<CriticalErrorHandler> handler_;
};

TEST_F(CriticalErrorTest, BoxTextsComeFromMessages41And206) {
  Make("");
  const CriticalErrorBox& box = handler_->Box();
  EXPECT_EQ(box.line1, "Please close drive %'s door or check the disk.");
  // Zero-based offset of the % that the drive letter replaces: "Please close drive " takes up
  // offsets 0 to 18.
  EXPECT_EQ(box.drivePosition, 19u);
  // (46 - 28) / 2 = 9 leading blanks.
  EXPECT_EQ(box.line2, std::string(9, ' ') + "To quit trying, press <Esc>.");
  // The 46 characters of line1 plus two frame columns give 48, and (80 - 48) / 2 = 16 is the left
  // edge.
  EXPECT_EQ(box.width, 48);
  EXPECT_EQ(box.left, 16);
}

TEST_F(CriticalErrorTest, BoxWithoutBorderIsNarrower) {
  Make("");
  CriticalErrorBox box = MakeCriticalErrorBox(catalog_, BorderStyle::kNone);
  // Without the two frame columns the width is the text's 46, and (80 - 46) / 2 = 17.
  EXPECT_EQ(box.width, 46);
  EXPECT_EQ(box.left, 17);
}

// Takes a string because a frame character is several bytes long in UTF-8, which the fill
// constructor of std::string cannot repeat.
std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string Dots(int count) { return std::string(static_cast<std::size_t>(count), '.'); }

// The four box rows as the screen log shows them (single frame, English).
std::vector<std::string> BoxRows(const std::string& line1) {
  // 9 + 28 + 9 = 46, the inner width. line1 is not padded, so callers must pass a text of exactly
  // 46 characters.
  const std::string line2 = std::string(9, ' ') + "To quit trying, press <Esc>." + std::string(9, ' ');
  return {Dots(16) + "┌" + Repeat("─", 46) + "┐" + Dots(16), Dots(16) + "│" + line1 + "│" + Dots(16),
          Dots(16) + "│" + line2 + "│" + Dots(16), Dots(16) + "└" + Repeat("─", 46) + "┘" + Dots(16)};
}

// Compares attributes as well as characters, since a shadow left behind would still show dots.
bool ScreenIsDots(const Machine& machine) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell cell = machine.GetCell(row, column);
      if (cell.character != '.' || cell.attribute != 0x17) return false;
    }
  }
  return true;
}

TEST_F(CriticalErrorTest, EmptyDriveRetriesFourteenTimesThenShowsTheBoxAKeyRetriesAndEscEnds) {
  Make("Space Esc");
  FindData data;
  int exitCode = -1;
  try {
    M().Files().FindFirst("A:\\*.*", 0, data);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(terminations_, 1);
  // Fourteen silent retries, the box, a key: fourteen more and the box again.
  EXPECT_EQ(hookCalls_, 30);
  // Each wait for a key adds one dump: one for the box that Space answers, one for the box that
  // Esc answers.
  std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  for (const Dump& dump : dumps) {
    EXPECT_THAT(dump.header, HasSubstr("waiting for a key"));
    ASSERT_EQ(dump.rows.size(), 25u);
    const std::vector<std::string> box = BoxRows(kDoorLineA);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dump.rows[static_cast<std::size_t>(10 + i)], box[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(dump.rows[9], Dots(80));
    // Row 14 lies under the box, in its shadow. The dump rows hold characters without attributes,
    // so it still reads as dots.
    EXPECT_EQ(dump.rows[14], Dots(80));
  }
  // Esc: the whole screen blank in attribute 07h, the cursor home and shown.
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell cell = M().GetCell(row, column);
      ASSERT_EQ(cell.character, ' ');
      ASSERT_EQ(cell.attribute, 0x07);
    }
  }
  EXPECT_EQ(M().Video().cursorRow, 0);
  EXPECT_EQ(M().Video().cursorColumn, 0);
  EXPECT_FALSE(M().Video().CursorHidden());
  ASSERT_TRUE(handler_->LastError().has_value());
  // Drives count from zero, so A: is 0 and C: is 2.
  EXPECT_EQ(handler_->LastError()->drive, 0);
  EXPECT_EQ(handler_->LastError()->code, 2);
}

TEST_F(CriticalErrorTest, TheBoxNamesTheDriveThatFailed) {
  Make("Esc");
  M().Files().SetDriveFailure('C', DosError::kDriveNotReady);
  FindData data;
  EXPECT_THROW(M().Files().FindFirst("C:\\*.*", 0, data), RunEnd);
  std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].rows[11], BoxRows("Please close drive C's door or check the disk.")[1]);
}

TEST_F(CriticalErrorTest, RemovingTheBoxGivesBackCellsAndShadowAttributes) {
  Make("Space");
  Machine& machine = M();
  VideoMemory during;
  // Read while the box and its shadow are up, before the text is written.
  CriticalErrorContext context;
  context.displaySettings = [this]() -> const DisplaySettings& { return settings_; };
  // The handler asks for beta mode once the box and shadow are drawn, which makes this callback a
  // place to copy the screen. Returning false keeps the beta lines out.
  context.betaTestMode = [&] {
    during = machine.Video();
    return false;
  };
  handler_ = std::make_unique<CriticalErrorHandler>(machine, std::move(context));
  handler_->SetBox(MakeCriticalErrorBox(catalog_, settings_.popupBorder));
  // The order is information, drive, code: no information bits, drive A:, and code 2 for a drive
  // that is not ready.
  const CriticalErrorInfo notReady{0, 0, 2};
  for (int i = 0; i < 14; ++i) ASSERT_EQ(handler_->Handle(notReady), CriticalAnswer::kRetry);
  EXPECT_TRUE(ScreenIsDots(machine));  // the silent retries draw nothing
  EXPECT_EQ(handler_->Handle(notReady), CriticalAnswer::kRetry);
  // The box in the attention attribute; the shadow right of rows 11-13 and under it.
  EXPECT_EQ(during.At(10, 16).attribute, 0x4F);
  EXPECT_EQ(during.At(13, 63).attribute, 0x4F);
  // The shadow is the box moved one row down and one column right, so column 64 is still untouched
  // at row 10, and column 16 at row 14.
  EXPECT_EQ(during.At(10, 64).attribute, 0x17);
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(during.At(row, 64).attribute, 0x07) << row;
  for (int column = 17; column <= 64; ++column) EXPECT_EQ(during.At(14, column).attribute, 0x07) << column;
  EXPECT_EQ(during.At(14, 16).attribute, 0x17);
  // The shadow recolours a cell and keeps its character.
  EXPECT_EQ(during.At(14, 17).character, '.');
  EXPECT_TRUE(ScreenIsDots(machine));
  // A box answered with a key clears both the count and the flag, although the silent calls before
  // it had raised them.
  EXPECT_EQ(handler_->RetryCount(), 0);
  EXPECT_FALSE(handler_->Flag());
}

TEST_F(CriticalErrorTest, CtrlCInTheBoxIsNoAnswer) {
  Make("CtrlC CtrlC Space");
  const CriticalErrorInfo notReady{0, 0, 2};
  for (int i = 0; i < 14; ++i) handler_->Handle(notReady);
  EXPECT_EQ(handler_->Handle(notReady), CriticalAnswer::kRetry);
  EXPECT_EQ(test_->KeysLeft(), 0u);  // both Ctrl-C read and passed over, then the retry key
  // Each Ctrl-C leads to another wait and so another dump: two for Ctrl-C, one for Space.
  EXPECT_EQ(LogDumps().size(), 3u);
  EXPECT_TRUE(ScreenIsDots(M()));
}

TEST_F(CriticalErrorTest, NoShadowWhenShadowsAreOff) {
  Make("Space");
  // Takes effect although the handler already exists, because the settings are read through the
  // callback.
  settings_.shadows = false;
  const CriticalErrorInfo notReady{0, 0, 2};
  for (int i = 0; i < 15; ++i) handler_->Handle(notReady);
  EXPECT_TRUE(ScreenIsDots(M()));
}

TEST_F(CriticalErrorTest, DoubleFrameAndBlankFrame) {
  Make("Space Space");
  settings_.popupBorder = BorderStyle::kDouble;
  const CriticalErrorInfo notReady{0, 0, 2};
  for (int i = 0; i < 15; ++i) handler_->Handle(notReady);
  settings_.popupBorder = BorderStyle::kNone;  // the width stays that of the start
  // A full fifteen calls are needed again, since the first box reset the count.
  for (int i = 0; i < 15; ++i) handler_->Handle(notReady);
  std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0].rows[10], Dots(16) + "╔" + Repeat("═", 46) + "╗" + Dots(16));
  EXPECT_EQ(dumps[0].rows[11], Dots(16) + "║" + kDoorLineA + "║" + Dots(16));
  // With no border the frame cells are drawn as blanks, and the box keeps the 48 columns computed
  // in Make.
  EXPECT_EQ(dumps[1].rows[10], Dots(16) + std::string(48, ' ') + Dots(16));
}

TEST_F(CriticalErrorTest, WriteProtectShowsTheFixedLine) {
  Make("Space");
  M().Files().SetDriveFailure('C', DosError::kWriteProtected);
  // Reads are not concerned.
  FindData data;
  M().Files().FindFirst("C:\\*.*", 0, data);
  EXPECT_EQ(hookCalls_, 0);
  M().Files().SetDriveFailure('C', std::nullopt);
  // A write: the fifteenth call shows the fixed line; the key retries.
  int calls = 0;
  M().Files().SetCriticalErrorHook([&](const CriticalError& e) {
    ++calls;
    EXPECT_EQ(e.error, DosError::kWriteProtected);
    // Calls 1 to 14 retry silently, call 15 shows the box that Space answers, and 16 to 20 are
    // silent again. The failure is lifted during call 20, so the retry it answers lets Create
    // succeed.
    if (calls == 20) M().Files().SetDriveFailure('C', std::nullopt);  // the tab moved back
    return handler_->HandleHook(e);
  });
  M().Files().SetDriveFailure('C', DosError::kWriteProtected);
  DosResult<DosHandle> created = M().Files().Create("C:\\NEW.TXT");
  EXPECT_TRUE(created.Ok());
  EXPECT_EQ(calls, 20);
  std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  // Six blanks pad the line to the inner width of 46, wiping the full text area.
  EXPECT_EQ(dumps[0].rows[11], Dots(16) + "│" + kCriticalFixedLine + std::string(6, ' ') + "│" + Dots(16));
  ASSERT_TRUE(handler_->LastError().has_value());
  EXPECT_EQ(handler_->LastError()->code, 0);
  EXPECT_EQ(handler_->LastError()->information & 0x01, 0x01);  // a write
  EXPECT_EQ(handler_->LastError()->drive, 2);
}

TEST_F(CriticalErrorTest, DeviceErrorsShowTheFixedLineEvenWithCodeTwo) {
  Make("Space");
  // Bit 80h of the information marks a device error and outweighs code 2, which would otherwise
  // select the door line.
  for (int i = 0; i < 15; ++i) handler_->Handle(CriticalErrorInfo{0x80, 0, 2});
  std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_THAT(dumps[0].rows[11], HasSubstr(kCriticalFixedLine));
}

TEST_F(CriticalErrorTest, QuietModeAnswersIgnoreWithoutABox) {
  Make("");
  handler_->SetMode(CriticalErrorMode::kQuiet);
  FindData data;
  EXPECT_EQ(M().Files().FindFirst("A:\\*.*", 0, data), DosError::kDriveNotReady);
  // Fourteen retries, then the fifteenth call answers ignore and FindFirst returns the error to
  // its caller.
  EXPECT_EQ(hookCalls_, 15);
  EXPECT_TRUE(LogDumps().empty());
  EXPECT_TRUE(ScreenIsDots(M()));
  EXPECT_EQ(handler_->RetryCount(), 0);
  // TakeFlag reads the flag and clears it, hence the different result of the second call.
  EXPECT_TRUE(handler_->TakeFlag());
  EXPECT_FALSE(handler_->TakeFlag());
  ASSERT_TRUE(handler_->LastError().has_value());
  EXPECT_EQ(handler_->LastError()->code, 2);
}

TEST_F(CriticalErrorTest, EveryCallRaisesTheFlag) {
  Make("");
  EXPECT_FALSE(handler_->Flag());
  EXPECT_EQ(handler_->Handle(CriticalErrorInfo{0, 0, 2}), CriticalAnswer::kRetry);
  EXPECT_TRUE(handler_->Flag());
  EXPECT_EQ(handler_->RetryCount(), 1);
  EXPECT_FALSE(handler_->LastError().has_value());  // kept only when handled
}

TEST_F(CriticalErrorTest, SuccessDoesNotResetTheCounter) {
  Make("Esc");
  // Ten errors on C: that went away after retries.
  M().Files().SetDriveFailure('C', DosError::kDriveNotReady);
  M().Files().SetCriticalErrorHook([this](const CriticalError& e) {
    ++hookCalls_;
    // The failure is lifted inside the tenth call, which still answers retry and is still counted,
    // so the count stands at 10 when the search succeeds.
    if (hookCalls_ == 10) M().Files().SetDriveFailure('C', std::nullopt);
    return handler_->HandleHook(e);
  });
  FindData data;
  // No more files is the answer of a working but empty drive, so the retry got through.
  EXPECT_EQ(M().Files().FindFirst("C:\\*.*", 0, data), DosError::kNoMoreFiles);
  EXPECT_EQ(handler_->RetryCount(), 10);
  EXPECT_EQ(M().Files().FindFirst("C:\\*.*", 0, data), DosError::kNoMoreFiles);
  // The empty floppy: the box after five more calls.
  EXPECT_THROW(M().Files().FindFirst("A:\\*.*", 0, data), RunEnd);
  EXPECT_EQ(hookCalls_, 15);
  std::vector<Dump> dumps = LogDumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].rows[11], BoxRows(kDoorLineA)[1]);
}

TEST_F(CriticalErrorTest, BetaLinesShowTheExtendedErrorFirst) {
  Make("Space Space");
  beta_ = true;
  for (int i = 0; i < 15; ++i) handler_->Handle(CriticalErrorInfo{0, 0, 2});
  std::vector<Dump> dumps = LogDumps();
  // The beta lines wait for a key of their own before the box text appears, so one error uses both
  // keys.
  ASSERT_EQ(dumps.size(), 2u);
  const std::string code = FormatBetaCodeLine(DescribeDosError(DosError::kDriveNotReady));
  // The code line is 58 characters long and starts at column 17. It runs over the right frame at
  // column 63 up to column 74, leaving five dots.
  EXPECT_EQ(dumps[0].rows[11], Dots(16) + "│" + code + Dots(5));
  EXPECT_EQ(dumps[0].rows[12], Dots(16) + "│" + kCriticalBetaLine + Dots(5));
  // Then the box text over it; what the longer lines left beyond the box stays until the key.
  EXPECT_EQ(dumps[1].rows[11], Dots(16) + "│" + kDoorLineA + code.substr(46) + Dots(5));
  // The cells overrun beyond the box must be restored as well, not just the box and its shadow.
  EXPECT_TRUE(ScreenIsDots(M()));
}

TEST_F(CriticalErrorTest, BetaLinesNeedDosThree) {
  TestMachineOptions options;
  // Under DOS 2 the handler skips the beta lines even with beta mode on, so a single key and a
  // single dump are enough.
  options.config.facts.dos.major = 2;
  options.keys = "Space";
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  LoadEnglish(catalog_);
  CriticalErrorContext context;
  context.displaySettings = [this]() -> const DisplaySettings& { return settings_; };
  context.betaTestMode = [] { return true; };
  CriticalErrorHandler handler(test.Get(), std::move(context));
  handler.SetBox(MakeCriticalErrorBox(catalog_, settings_.popupBorder));
  for (int i = 0; i < 15; ++i) handler.Handle(CriticalErrorInfo{0, 0, 2});
  std::vector<Dump> dumps = Dumps(test.ScreenLogText());
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_THAT(dumps[0].rows[11], HasSubstr(kDoorLineA));
}

TEST(BetaCodeLine, HexadecimalInUpperCase) {
  ExtendedError extended{DosError::kDriveNotReady, 0x0B, 0x04, 0x02};
  // Each value is padded to two digits, so 0x0B prints as 0Bh and the line keeps its 58
  // characters.
  EXPECT_EQ(FormatBetaCodeLine(extended), "     Code: 15h   Class: 0Bh  Action: 04h  Locus: 02h      ");
  EXPECT_EQ(FormatBetaCodeLine(ExtendedError{DosError::kGeneralFailure, 0xAB, 0xCD, 0xEF}),
            "     Code: 1Fh   Class: ABh  Action: CDh  Locus: EFh      ");
}

struct CodeCase {
  DosError error;
  std::uint8_t code;
};

class CriticalCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CriticalCodeTest, FromTheFileServicesError) { EXPECT_EQ(CriticalCodeOf(GetParam().error), GetParam().code); }

// Access denied shares code 0Ch with the general failure, so the error cannot be recovered from
// the code.
INSTANTIATE_TEST_SUITE_P(Codes, CriticalCodeTest,
                         ::testing::Values(CodeCase{DosError::kWriteProtected, 0}, CodeCase{DosError::kDriveNotReady, 2},
                                           CodeCase{DosError::kSeekError, 6}, CodeCase{DosError::kGeneralFailure, 0x0C},
                                           CodeCase{DosError::kAccessDenied, 0x0C}));

// The handler as part of a run: Esc ends the run with its ExitCode and the
// exit handler leaves the blank screen as it is.
TEST(CriticalErrorRun, EscEndsTheRunWithItsExitCode) {
  TestMachineOptions options;
  TestDriveSpec floppy('B', DriveKind::kFloppy);
  floppy.ready = false;
  options.drives = {floppy, TestDriveSpec{'C'}};
  options.keys = "Esc";
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  Installer installer(test.Get());
  // The catalog must be loaded before PrepareCriticalErrorBox, which builds the box texts from it.
  LoadEnglish(installer.catalog);
  InstallCriticalErrorHandler(installer);
  PrepareCriticalErrorBox(installer);
  ASSERT_NE(RunCriticalErrorHandler(installer), nullptr);
  // Set after the handler is installed, so the test also shows that the exit code is read when Esc
  // is pressed.
  installer.run.exitCode = 42;
  installer.exitState.exitMessage = "Thank you";
  bool screenRestored = false;
  // Message and restore callback are filled in so that the test can tell dropped from carried out:
  // afterwards both must be empty and the callback not called.
  installer.exitState.restoreScreen = [&] { screenRestored = true; };
  FindData data;
  int exitCode = -1;
  try {
    test.Get().Files().FindFirst("B:\\*.*", 0, data);
  } catch (const RunEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 42);
  EXPECT_FALSE(installer.exitState.restoreScreen);
  EXPECT_TRUE(installer.exitState.exitMessage.empty());
  EXPECT_FALSE(screenRestored);
  std::vector<Dump> dumps = Dumps(test.ScreenLogText());
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_THAT(dumps[0].rows[11], HasSubstr("Please close drive B's door or check the disk."));
}

TEST(CriticalErrorRun, QuietAndInteractiveModes) {
  TestMachine test;
  ASSERT_TRUE(test.Ok()) << test.Error();
  Installer installer(test.Get());
  SetCriticalErrorMode(installer, CriticalErrorMode::kQuiet);  // nothing installed: nothing happens
  InstallCriticalErrorHandler(installer);
  CriticalErrorHandler* handler = RunCriticalErrorHandler(installer);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->Mode(), CriticalErrorMode::kInteractive);
  SetCriticalErrorMode(installer, CriticalErrorMode::kQuiet);
  EXPECT_EQ(handler->Mode(), CriticalErrorMode::kQuiet);
  SetCriticalErrorMode(installer, CriticalErrorMode::kInteractive);
  EXPECT_EQ(handler->Mode(), CriticalErrorMode::kInteractive);
}

TEST(CriticalErrorRun, TheHookOutlivingTheRunAsksNothing) {
  TestMachineOptions options;
  TestDriveSpec floppy('A', DriveKind::kFloppy);
  floppy.ready = false;
  options.drives = {floppy, TestDriveSpec{'C'}};
  TestMachine test(std::move(options));
  ASSERT_TRUE(test.Ok()) << test.Error();
  {
    // The inner scope destroys the installer while the machine, and the hook installed on it, live
    // on.
    Installer installer(test.Get());
    InstallCriticalErrorHandler(installer);
  }
  FindData data;
  // With its run gone, the hook must not ask for a retry; the error goes straight back to the
  // caller, and no key is supplied for a box.
  EXPECT_EQ(test.Get().Files().FindFirst("A:\\*.*", 0, data), DosError::kDriveNotReady);
  EXPECT_TRUE(Dumps(test.ScreenLogText()).empty());
}

}  // namespace
}  // namespace qm
