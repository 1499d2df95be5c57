#include "machine/screen_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/run_end.h"
#include "machine/headless_presenter.h"
#include "screen_test_support.h"

namespace qm {
namespace {

using test::WriteText;

// A final newline ends the last line and does not add an empty one, so 25 rows that each end in a
// newline give exactly 25 entries.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty rows still get their newline, which keeps a dump at a fixed height whatever the screen
// shows.
TEST(ScreenLog, BlankScreenIsTwentyFiveEmptyRows) {
  VideoMemory video;
  EXPECT_EQ(FormatScreenRows(video), std::string(25, '\n'));
}

TEST(ScreenLog, RowsShowGlyphsWithoutTrailingBlanks) {
  VideoMemory video;
  WriteText(video, 0, 0, "\xC9\xCD\xCD\xBB");
  WriteText(video, 1, 0, "\xBA Hi \xBA   ");
  // The explicit length of 4 is needed because the literal holds a zero byte, where a plain C
  // string would end.
  WriteText(video, 2, 3, std::string("a\0b\xFF", 4));
  // Codes below 20h must come out as glyphs. If 0Ah were written as a real newline, the line count
  // checked below would be wrong.
  WriteText(video, 3, 0, "\x01\x0A\x7F");
  WriteText(video, 24, 75, "end  ");
  // Puts a 00h after the trailing blanks of the last row, to show that it is trimmed like them.
  video.At(24, 79).character = 0x00;
  std::vector<std::string> lines = Lines(FormatScreenRows(video));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "╔══╗");
  EXPECT_EQ(lines[1], "║ Hi ║");
  EXPECT_EQ(lines[2], "   a b");  // 00h inside a row shows as a blank; trailing FFh is trimmed
  EXPECT_EQ(lines[3], "☺◙⌂");
  EXPECT_EQ(lines[24], std::string(75, ' ') + "end");
  for (int row = 4; row < 24; ++row) EXPECT_EQ(lines[static_cast<std::size_t>(row)], "") << row;
}

// The row glyph takes three bytes in UTF-8, so 80 cells make 240 bytes. The test guards against
// cutting a row by bytes and against trimming cells that are not blank.
TEST(ScreenLog, FullRowKeepsAllEightyCells) {
  VideoMemory video;
  for (int column = 0; column < kScreenColumns; ++column) video.At(5, column).character = 0xC4;
  std::vector<std::string> lines = Lines(FormatScreenRows(video));
  std::string expected;
  for (int i = 0; i < 80; ++i) expected += "─";
  EXPECT_EQ(lines[5], expected);
}

TEST(ScreenLog, HeadersNumberTheDumps) {
  VideoMemory video;
  WriteText(video, 0, 0, "Welcome");
  std::ostringstream out;
  ScreenLog log(out);
  log.DumpWaiting(video);
  log.DumpWaiting(video);
  log.DumpEnd(video, 3);
  EXPECT_EQ(log.DumpCount(), 3u);
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u * 26u);
  EXPECT_EQ(lines[0], "--- screen 1: waiting for a key ---");
  EXPECT_EQ(lines[1], "Welcome");
  EXPECT_EQ(lines[26], "--- screen 2: waiting for a key ---");
  EXPECT_EQ(lines[52], "--- screen 3: end, exit code 3 ---");
  EXPECT_EQ(lines[53], "Welcome");
}

TEST(ScreenLog, FileIsAppendedTo) {
  test::TempDir dir;
  std::string path = dir.File("screens.log");
  {
    // The unnamed stream is closed at the end of this statement, so the earlier text is in the
    // file before the log opens it.
    std::ofstream(path) << "earlier run\n";
  }
  std::string error;
  std::unique_ptr<ScreenLog> log = ScreenLog::OpenFile(path, error);
  ASSERT_NE(log, nullptr) << error;
  VideoMemory video;
  log->DumpEnd(video, 0);
  std::string text = test::ReadFile(path);  // flushed at once, before the log is closed
  EXPECT_EQ(text, "earlier run\n--- screen 1: end, exit code 0 ---\n" + std::string(25, '\n'));
}

TEST(ScreenLog, UnwritableFileIsNamed) {
  test::TempDir dir;
  // The folder "missing" is never created, so opening has to fail, and the error must carry the
  // path and the system's reason.
  std::string path = dir.File("missing/screens.log");
  std::string error;
  EXPECT_EQ(ScreenLog::OpenFile(path, error), nullptr);
  EXPECT_EQ(error, "cannot open the screen log " + path + ": No such file or directory");
}

// The second text is one letter longer than the first and overwrites it in place. Each dump must
// show the screen as it was at that wait, and the repeated Finish must not add a fourth dump.
TEST(ScreenLoggingPresenter, DumpsAtEachWaitAndOnceAtTheEnd) {
  std::ostringstream out;
  std::ostringstream diagnostics;
  auto presenter = MakeScreenLoggingPresenter(
      MakeHeadlessPresenter({{13, false}, {27, false}}, diagnostics), std::make_unique<ScreenLog>(out));
  VideoMemory video;
  WriteText(video, 2, 2, "first");
  EXPECT_EQ(presenter->ReadKey(video), 13);
  WriteText(video, 2, 2, "second");
  EXPECT_FALSE(presenter->KeyAvailable(video));  // a check is no wait: no dump
  EXPECT_EQ(presenter->ReadKey(video), 27);
  presenter->Finish(video, 7);
  presenter->Finish(video, 7);  // only the first counts
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u * 26u);
  EXPECT_EQ(lines[0], "--- screen 1: waiting for a key ---");
  EXPECT_EQ(lines[3], "  first");
  EXPECT_EQ(lines[26], "--- screen 2: waiting for a key ---");
  EXPECT_EQ(lines[29], "  second");
  EXPECT_EQ(lines[52], "--- screen 3: end, exit code 7 ---");
}

// The screen has to be logged before the wait is passed on: the inner presenter ends the run by
// throwing RunEnd, and its message already names screen 2. Finish after that exception still
// writes the end dump, as screen 3.
TEST(ScreenLoggingPresenter, UsedUpScriptNamesTheScreenItLogged) {
  std::ostringstream out;
  std::ostringstream diagnostics;
  auto presenter = MakeScreenLoggingPresenter(MakeHeadlessPresenter({{13, false}}, diagnostics),
                                              std::make_unique<ScreenLog>(out));
  VideoMemory video;
  EXPECT_EQ(presenter->ReadKey(video), 13);
  WriteText(video, 10, 30, "Install now?");
  try {
    presenter->ReadKey(video);
    FAIL() << "the used-up script must end the run";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  presenter->Finish(video, 255);
  EXPECT_EQ(diagnostics.str(), "quillmar: the key script is used up while the installer waits for a key (screen 2)\n");
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u * 26u);
  EXPECT_EQ(lines[26], "--- screen 2: waiting for a key ---");
  EXPECT_EQ(lines[37], std::string(30, ' ') + "Install now?");
  EXPECT_EQ(lines[52], "--- screen 3: end, exit code 255 ---");
}

}  // namespace
}  // namespace qm
