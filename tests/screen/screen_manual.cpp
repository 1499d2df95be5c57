// A hand test of the terminal presenter: draws a framed, coloured screen like
// an installer's and shows the BIOS code of every key until Esc. Run it in a
// real terminal (or tmux) and look: box-drawing frames, bright backgrounds,
// the shadow, all 256 glyphs, no stray characters.
//
//   screen_manual [--blink] [--block-cursor|--no-cursor]
//
// Keys: b rings the speaker; q calls exit(3) without giving the terminal back
// (the exit hook must); k raises SIGSEGV (the crash handler must).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "base/run_end.h"
#include "machine/ncurses_presenter.h"
#include "machine/tick_clock.h"

namespace {

using qm::VideoMemory;

void Fill(VideoMemory& video, int row, int column, int height, int width, std::uint8_t character,
          std::uint8_t attribute) {
  for (int r = row; r < row + height; ++r) {
    for (int c = column; c < column + width; ++c) video.At(r, c) = {character, attribute};
  }
}

void Text(VideoMemory& video, int row, int column, const std::string& text, std::uint8_t attribute) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < qm::kScreenColumns; ++i) {
    video.At(row, column + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), attribute};
  }
}

void Frame(VideoMemory& video, int row, int column, int height, int width, std::uint8_t attribute, bool twin) {
  const std::uint8_t h = twin ? 0xCD : 0xC4, v = twin ? 0xBA : 0xB3;
  Fill(video, row, column, 1, width, h, attribute);
  Fill(video, row + height - 1, column, 1, width, h, attribute);
  Fill(video, row, column, height, 1, v, attribute);
  Fill(video, row, column + width - 1, height, 1, v, attribute);
  video.At(row, column).character = twin ? 0xC9 : 0xDA;
  video.At(row, column + width - 1).character = twin ? 0xBB : 0xBF;
  video.At(row + height - 1, column).character = twin ? 0xC8 : 0xC0;
  video.At(row + height - 1, column + width - 1).character = twin ? 0xBC : 0xD9;
}

void Shadow(VideoMemory& video, int row, int column, int height, int width) {
  for (int r = row + 1; r <= row + height; ++r) video.At(r, column + width).attribute = 0x07;
  for (int c = column + 1; c <= column + width; ++c) video.At(row + height, c).attribute = 0x07;
}

void Draw(VideoMemory& video, std::uint16_t lastKey, int keys) {
  Fill(video, 0, 0, qm::kScreenRows, qm::kScreenColumns, 0xB1, 0x91);  // light blue on bright blue shade
  Frame(video, 0, 0, qm::kScreenRows, qm::kScreenColumns, 0x9F, true);
  Fill(video, 0, 1, 1, 78, ' ', 0x7F);
  Text(video, 0, 28, " Quillmar screen check ", 0x70);
  // A popup with a single frame and its shadow.
  Fill(video, 3, 8, 12, 64, ' ', 0x3F);
  Frame(video, 3, 8, 12, 64, 0x3F, false);
  Text(video, 3, 30, " All 256 characters ", 0x3E);
  for (int code = 0; code < 256; ++code) {
    video.At(5 + code / 32, 24 + code % 32) = {static_cast<std::uint8_t>(code), 0x30};
  }
  Text(video, 5, 11, "00-1F", 0x3F);
  Text(video, 12, 11, "E0-FF", 0x3F);
  Text(video, 13, 11, "\x10 Press keys; Esc ends. \x11", 0x3F);
  Shadow(video, 3, 8, 12, 64);
  // The sixteen backgrounds with their numbers.
  for (int colour = 0; colour < 16; ++colour) {
    char label[4];
    std::snprintf(label, sizeof label, " %X ", colour);
    Text(video, 17, 8 + colour * 4, label, static_cast<std::uint8_t>(colour << 4 | (colour == 15 ? 0 : 15)));
    Text(video, 18, 8 + colour * 4, " \xDB ", static_cast<std::uint8_t>(colour | (colour == 0 ? 0x70 : 0)));
  }
  Text(video, 19, 8, "Blinking text if the blink switch is on", 0xCE);
  char status[80];
  std::snprintf(status, sizeof status, " Last key: %04Xh   keys read: %d ", lastKey, keys);
  Fill(video, 24, 1, 1, 78, ' ', 0x70);
  Text(video, 24, 2, status, 0x70);
  Text(video, 24, 60, " Esc = end ", 0x74);
  video.cursorRow = 21;
  video.cursorColumn = 10;
  ++video.generation;
}

}  // namespace

int main(int argc, char** argv) {
  VideoMemory video;
  video.blink = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--blink") == 0) video.blink = true;
    if (std::strcmp(argv[i], "--block-cursor") == 0) video.cursorStartLine = 0;
    if (std::strcmp(argv[i], "--no-cursor") == 0) video.cursorStartLine = 0x20;
  }
  std::string error;
  std::unique_ptr<qm::Presenter> presenter = qm::MakeNcursesPresenter(error);
  if (!presenter) {
    std::cerr << "screen_manual: " << error << "\n";
    return 255;
  }
  auto clock = qm::MakeRealTickClock();
  int keys = 0;
  std::uint16_t lastKey = 0;
  try {
    Draw(video, lastKey, keys);
    presenter->Show(video);
    while (true) {
      lastKey = presenter->ReadKey(video);
      ++keys;
      if (lastKey == qm::key::kEsc) break;
      if (lastKey == 'b') {
        presenter->Tone(500);
        clock->WaitMilliseconds(160);
        presenter->Tone(0);
      }
      if (lastKey == 'q') std::exit(3);
      if (lastKey == 'k') std::raise(SIGSEGV);
      Draw(video, lastKey, keys);
      presenter->Show(video);
    }
  } catch (const qm::RunEnd& end) {
    presenter->Finish(video, end.exitCode);
    return end.exitCode;
  }
  presenter->Finish(video, 0);
  std::printf("screen_manual: %d keys read\n", keys);
  return 0;
}
