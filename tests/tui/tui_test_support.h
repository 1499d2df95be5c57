// Helpers of the window system's tests: a test machine with a screen and a
// window stack on it, the screen as the screen log writes it, and the
// attributes of a rectangle as hexadecimal text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "machine/screen_log.h"
#include "machine/test_machine.h"
#include "tui/screen.h"
#include "tui/window_stack.h"

namespace qm::testing {

// Rows of a screen-log dump, one string each (trailing blanks removed).
inline std::vector<std::string> ScreenRows(const VideoMemory& video) {
  std::vector<std::string> rows;
  std::istringstream in(FormatScreenRows(video));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The attributes of cells [column, column + width) of rows [row, row + height),
// two upper-case hexadecimal digits a cell, one string a row.
inline std::vector<std::string> AttributeRows(const VideoMemory& video, int row, int column, int height, int width) {
  std::vector<std::string> rows;
  for (int r = row; r < row + height; ++r) {
    std::string text;
    for (int c = column; c < column + width; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", video.At(r, c).attribute);
      text += hex;
    }
    rows.push_back(text);
  }
  return rows;
}

// The characters of a run of cells as code page 437 bytes.
inline std::string CellText(const VideoMemory& video, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count && c < kScreenColumns; ++c) {
    text.push_back(static_cast<char>(video.At(row, c).character));
  }
  return text;
}

// Where two screens' cells differ first ("row 3 column 7: 41/1F against 42/1F"); empty when they are equal.
inline std::string CellsDiffer(const VideoMemory& a, const VideoMemory& b) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell x = a.At(r, c), y = b.At(r, c);
      if (x.character != y.character || x.attribute != y.attribute) {
        char text[96];
        std::snprintf(text, sizeof text, "row %d column %d: %02X/%02X against %02X/%02X", r, c, x.character,
                      x.attribute, y.character, y.attribute);
        return text;
      }
    }
  }
  return {};
}

// A UTF-8 row of the screen log cut to the columns [from, from + count) of its glyphs.
inline std::string Glyphs(const std::string& utf8Row, std::size_t from, std::size_t count) {
  std::string out;
  std::size_t glyph = 0;
  for (std::size_t i = 0; i < utf8Row.size();) {
    std::size_t length = 1;
    const auto byte = static_cast<unsigned char>(utf8Row[i]);
    if (byte >= 0xF0) length = 4;
    else if (byte >= 0xE0) length = 3;
    else if (byte >= 0xC0) length = 2;
    if (glyph >= from && glyph < from + count) out += utf8Row.substr(i, length);
    i += length;
    ++glyph;
  }
  return out;
}

class TuiTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(TestMachineOptions{}); }

  void Start(TestMachineOptions options) {
    windows_.reset();
    screen_.reset();
    machine_ = std::make_unique<TestMachine>(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    screen_ = std::make_unique<Screen>(machine_->Get());
    windows_ = std::make_unique<WindowStack>(*screen_);
  }

  // InitWindows on a colour VGA unless told otherwise.
  void Init(DisplayKind kind = {}, bool delayScreenDraw = false) {
    WindowStartup startup;
    startup.kind = kind;
    startup.delayScreenDraw = delayScreenDraw;
    screen_->InitWindows(startup);
  }

  Machine& M() { return machine_->Get(); }
  const VideoMemory& Video() { return machine_->Get().Video(); }
  Screen& S() { return *screen_; }
  WindowStack& W() { return *windows_; }
  std::vector<std::string> Rows() { return ScreenRows(Video()); }

  std::unique_ptr<TestMachine> machine_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<WindowStack> windows_;
};

}  // namespace qm::testing
