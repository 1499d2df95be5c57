// The screen log as an HTML page and as an asciinema recording: what a cell
// shows is checked cell by cell in the page, and the recording keeps to the
// asciinema v2 form, drawing only what changed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "machine/screen_cast.h"
#include "machine/screen_html.h"
#include "machine/screen_log.h"

namespace qm {
namespace {

// One screen cell as the page presents it. The class list is kept as a single string, so tests
// compare the order of the classes too.
struct HtmlCell {
  std::string classes;
  std::string glyph;  // UTF-8
};

// Turns entities back into characters so that an escaped "<" counts as one cell. An entity other
// than the three named ones is read as a double quote.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    const std::string entity = text.substr(i, end - i + 1);
    out += entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&amp;" ? "&" : "\"";
    i = end;
  }
  return out;
}

// The cells of every row of the first screen of a page, read back from its
// spans.
std::vector<std::vector<HtmlCell>> ReadCells(const std::string& page) {
  std::vector<std::vector<HtmlCell>> rows;
  std::size_t at = page.find("<pre class=\"screen\">");
  // Skips the opening tag itself, which is 20 characters long.
  at += 20;
  const std::size_t end = page.find("</pre>", at);
  std::istringstream lines(page.substr(at, end - at));
  for (std::string line; std::getline(lines, line);) {
    std::vector<HtmlCell> cells;
    // The 13 in the offsets below is the length of the searched text up to and including the
    // opening quote, so open + 13 is where the class list starts.
    for (std::size_t open = line.find("<span class=\""); open != std::string::npos;
         open = line.find("<span class=\"", open + 1)) {
      const std::size_t classEnd = line.find('"', open + 13);
      const std::string classes = line.substr(open + 13, classEnd - open - 13);
      const std::size_t textStart = line.find('>', classEnd) + 1;
      const std::string text = Unescaped(line.substr(textStart, line.find("</span>", textStart) - textStart));
      for (std::size_t i = 0; i < text.size();) {
        // A span can cover a run of cells, so its text is cut into characters, each taking the
        // span's classes. Bytes of the form 10xxxxxx continue a UTF-8 character: E2 95 94 becomes
        // one cell, not three.
        std::size_t length = 1;
        while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        cells.push_back({classes, text.substr(i, length)});
        i += length;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// Mostly blanks in 0x1F, whose low half gives foreground 15 and whose high half gives background
// 1, with a few cells that stand out. The tests below rely on these positions and on the visible
// cursor at row 5, column 10.
VideoMemory KnownScreen() {
  VideoMemory video;
  for (Cell& cell : video.cells) cell = {' ', 0x1F};
  video.At(0, 0) = {'A', 0x1F};
  video.At(0, 1) = {'<', 0x70};
  video.At(10, 40) = {0xC9, 0x4E};   // box corner, yellow on red
  video.At(24, 79) = {0xDB, 0xE0};   // full block: bright background 14 with blinking off
  video.blink = false;
  video.cursorRow = 5;
  video.cursorColumn = 10;
  video.cursorStartLine = 6;
  return video;
}

TEST(ScreenHtml, EachCellShowsItsGlyphAndColours) {
  const std::string page = HtmlPageStart() + HtmlScreen(KnownScreen(), "--- screen 1: waiting for a key ---") + HtmlPageEnd();
  EXPECT_NE(page.find("<figcaption>--- screen 1: waiting for a key ---</figcaption>"), std::string::npos);
  EXPECT_NE(page.find(".b14 { background: #ffff55; }"), std::string::npos);
  // The page must work without any script.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  const auto rows = ReadCells(page);
  ASSERT_EQ(rows.size(), 25u);
  for (const auto& row : rows) ASSERT_EQ(row.size(), 80u);
  struct Expect {
    int row, column;
    const char* classes;
    const char* glyph;
  };
  // Besides letters and colours, the list covers a character that needs escaping, the last cell of
  // the screen, and the cell right of the cursor, which must not take on the cursor's class.
  const Expect expected[] = {
      {0, 0, "f15 b1", "A"}, {0, 1, "f0 b7", "<"},          {10, 40, "f14 b4", "\xE2\x95\x94"},
      {24, 79, "f0 b14", "\xE2\x96\x88"}, {5, 10, "f15 b1 cur", " "}, {5, 11, "f15 b1", " "},
  };
  for (const Expect& e : expected) {
    const HtmlCell& cell = rows[static_cast<std::size_t>(e.row)][static_cast<std::size_t>(e.column)];
    EXPECT_EQ(cell.classes, e.classes) << e.row << "," << e.column;
    EXPECT_EQ(cell.glyph, e.glyph) << e.row << "," << e.column;
  }
}

// The cell at 24, 79 has attribute 0xE0. With blinking off its high half is background 14; with
// blinking on, bit 7 turns into the blink class k and the remaining three bits leave background 6.
// The hidden cursor must also leave no class on its cell.
TEST(ScreenHtml, WithBlinkingOnBit7BlinksInsteadOfBrightening) {
  VideoMemory video = KnownScreen();
  video.blink = true;
  video.cursorStartLine = 0x20;  // hidden
  const auto rows = ReadCells(HtmlScreen(video, "x"));
  EXPECT_EQ(rows[24][79].classes, "f0 b6 k");
  EXPECT_EQ(rows[5][10].classes, "f15 b1");
}

// The extension counts regardless of case and needs its dot: a file called just "cast" stays a
// text log.
TEST(ScreenLogForms, TheFileNameChoosesTheForm) {
  EXPECT_EQ(ScreenLogFormFor("run.log"), ScreenLogForm::kText);
  EXPECT_EQ(ScreenLogFormFor("out/RUN.HTML"), ScreenLogForm::kHtml);
  EXPECT_EQ(ScreenLogFormFor("run.htm"), ScreenLogForm::kHtml);
  EXPECT_EQ(ScreenLogFormFor("run.cast"), ScreenLogForm::kCast);
  EXPECT_EQ(ScreenLogFormFor("cast"), ScreenLogForm::kText);
}

TEST(ScreenLogForms, AnHtmlLogIsOnePageOfEveryDump) {
  std::ostringstream out;
  {
    // The inner block destroys the log before the text is read, since the closing tags are
    // expected only once the log is gone.
    ScreenLog log(out, ScreenLogForm::kHtml);
    log.DumpWaiting(KnownScreen());
    log.DumpEnd(KnownScreen(), 3);
  }
  const std::string page = out.str();
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("--- screen 1: waiting for a key ---"), std::string::npos);
  EXPECT_NE(page.find("--- screen 2: end, exit code 3 ---"), std::string::npos);
  // The two closing lines are eight characters each, newline included, so the last 16 characters
  // are the whole page ending.
  EXPECT_EQ(page.substr(page.size() - 16), "</body>\n</html>\n");
  EXPECT_EQ(page.find("</html>"), page.size() - 8);  // closed once
}

// Event lines of a recording: [time, "o", text].
std::vector<std::string> EventLines(const std::string& recording) {
  std::vector<std::string> lines;
  std::istringstream in(recording);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Two events are expected from three change reports and the final dump: the repeated screen and
// the dump of an already recorded screen add nothing.
TEST(ScreenCast, RecordsChangedRowsWithTheMachineTime) {
  std::ostringstream out;
  ScreenLog log(out, ScreenLogForm::kCast);
  VideoMemory video = KnownScreen();
  log.ScreenChanged(video);
  log.ScreenChanged(video);  // nothing changed: no event
  // Row 7 counts from zero, while terminal rows count from one, so the event must move the cursor
  // to row 8.
  video.At(7, 3) = {'Z', 0x1F};
  // The PC timer ticks about 18.2065 times a second, so 182 ticks are 9.996 seconds, not a full
  // ten.
  video.elapsedTicks = 182;  // about ten seconds later
  log.ScreenChanged(video);
  log.DumpEnd(video, 0);
  const std::string recording = out.str();
  EXPECT_EQ(recording.rfind("{\"version\": 2, \"width\": 80, \"height\": 25", 0), 0u) << recording.substr(0, 80);
  const std::vector<std::string> events = EventLines(recording);
  ASSERT_EQ(events.size(), 2u) << recording;
  EXPECT_EQ(events[0].rfind("[0.000000, \"o\", \"", 0), 0u) << events[0].substr(0, 40);
  EXPECT_NE(events[0].find("\\u001b[25;1H"), std::string::npos);  // the first event draws every row
  EXPECT_EQ(events[1].rfind("[9.996", 0), 0u) << events[1].substr(0, 40);
  EXPECT_NE(events[1].find("\\u001b[8;1H"), std::string::npos);
  EXPECT_EQ(events[1].find("\\u001b[1;1H"), std::string::npos);  // unchanged rows are not drawn again
  EXPECT_EQ(events[1].substr(events[1].size() - 2), "\"]");
  // Yellow on red, in terminal colour numbers (red and blue swap places).
  EXPECT_NE(events[0].find("\\u001b[0;93;41m\xE2\x95\x94"), std::string::npos);
}

}  // namespace
}  // namespace qm
