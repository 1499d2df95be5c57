#include "machine/ncurses_presenter.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <atomic>
#include <bitset>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <string_view>
#include <vector>

#include "base/run_end.h"
#include "machine/cp437.h"
#include "machine/screen_log.h"
#include "machine/terminal_colours.h"
#include "machine/terminal_guard.h"
#include "machine/terminal_keys.h"

namespace qm {
namespace {

// One terminal, one presenter: curses keeps its screen in process-wide state.
std::atomic<bool> presenterExists{false};

// Short enough that Esc feels immediate, long enough for a terminal's key
// sequences to arrive whole over a network link. ESCDELAY in the environment wins.
constexpr int kEscapeDelayMs = 50;

// curses learns of a resize from SIGWINCH, but a signal that lands between its
// check for one and its blocking read is only seen with the next key. Waiting
// for a key in slices of this length bounds how long a resize can go unseen.
constexpr int kResizeCheckMs = 200;

void EndCursesAtExit() { endwin(); }

std::string TerminfoString(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// The DOS screen as plain text from the terminal's top-left corner: the rows
// down to the last one with text, then the cursor at the start of the next
// row, or of the DOS cursor's row when that is lower. CR LF ends each row, so
// the text reads the same whether or not the terminal still translates LF.
std::string ScreenAsText(const VideoMemory& video) {
  const std::string rows = FormatScreenRows(video);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < rows.size();) {
    std::size_t end = rows.find('\n', start);
    if (end == std::string::npos) end = rows.size();
    lines.emplace_back(rows.data() + start, end - start);
    start = end + 1;
  }
  int count = 0;
  for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
    if (!lines[static_cast<std::size_t>(row)].empty()) count = row + 1;
  }
  const int cursorRow = video.cursorRow < 0 ? 0 : (video.cursorRow >= kScreenRows ? kScreenRows - 1 : video.cursorRow);
  if (cursorRow > count) count = cursorRow;
  std::string text;
  for (int row = 0; row < count && row < static_cast<int>(lines.size()); ++row) {
    text += lines[static_cast<std::size_t>(row)];
    text += "\r\n";
  }
  return text;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

class NcursesPresenter final : public Presenter {
 public:
  NcursesPresenter() = default;
  NcursesPresenter(const NcursesPresenter&) = delete;
  NcursesPresenter& operator=(const NcursesPresenter&) = delete;
  ~NcursesPresenter() override {
    Stop();
    presenterExists.store(false);
  }

  void Show(const VideoMemory& video) override {
    if (!Start() || suspended_) return;
    if (!dirty_ && video.generation == shownGeneration_ && SameCursor(video)) return;
    Draw(video);
  }

  bool KeyAvailable(const VideoMemory& video) override {
    if (!Start()) return !pending_.empty();
    Show(video);
    nodelay(stdscr, TRUE);
    wint_t ch = 0;
    int result;
    while ((result = wget_wch(stdscr, &ch)) != ERR) Take(result, ch, video);
    nodelay(stdscr, FALSE);
    return !pending_.empty();
  }

  std::uint16_t ReadKey(const VideoMemory& video) override {
    if (!Start() && pending_.empty()) Fail("a key was awaited after the terminal was given back");
    while (pending_.empty()) {
      Show(video);
      wint_t ch = 0;
      wtimeout(stdscr, kResizeCheckMs);  // after nodelay() elsewhere, which resets it
      int result = wget_wch(stdscr, &ch);
      if (result == ERR) continue;  // no key yet, or a signal (a resize): look again
      Take(result, ch, video);
    }
    std::uint16_t code = pending_.front();
    pending_.pop_front();
    return code;
  }

  void FlushKeys() override {
    pending_.clear();
    if (started_ && !stopped_) flushinp();
  }

  void Tone(unsigned hertz) override {
    if (hertz != 0 && !toneOn_ && started_ && !stopped_) beep();
    toneOn_ = hertz != 0;
  }

  bool OwnsTerminal() const override { return started_ && !stopped_; }

  void Suspend() override {
    if (!started_ || stopped_ || suspended_) return;
    suspended_ = true;
    curs_set(1);
    endwin();
  }

  // The child may have left anything on the terminal: everything is drawn anew.
  void Resume(const VideoMemory& video) override {
    if (!suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    clearok(curscr, TRUE);
    dirty_ = true;
    cursorVisibility_ = -1;
    Draw(video);
  }

  // The terminal ends showing what the DOS screen ends with. When the exit put
  // the user's screen back, an alternate screen's own copy of it (the shell's
  // output) is the better one, and the machine prints the held console text
  // after it. Otherwise (the installer's own end screen, or no alternate
  // screen, where the last popup would stay) the terminal is cleared and the
  // DOS screen written as text.
  bool Finish(const VideoMemory& video, int) override {
    if (!started_ || stopped_) {
      Stop();
      return false;
    }
    const bool writeScreen = !alternateScreen_ || !video.usersScreen;
    Stop();
    if (!writeScreen) return false;
    const std::string text = clear_ + ScreenAsText(video);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
  }

 private:
  // Takes the terminal over on first use; false once it has been given back.
  bool Start() {
    if (started_) return !stopped_;
    started_ = true;
    std::setlocale(LC_CTYPE, "");
    if (!LocaleIsUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");

    std::string error;
    if (!ArmTerminalRestore(STDIN_FILENO, STDOUT_FILENO, EndCursesAtExit, error)) Fail(error);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
      DisarmTerminalRestore();
      Fail("the terminal (TERM) cannot be used for the full-screen display");
    }
    set_term(screen_);
    raw();  // Ctrl-C, Ctrl-Z, Ctrl-S are keys
    noecho();
    nonl();  // Enter reads as CR (13); Ctrl-J as LF (10), the Ctrl-Enter of many terminals
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
    leaveok(stdscr, FALSE);
    for (const KeySequence& entry : ExtraKeySequences()) {
      std::string sequence(entry.sequence);
      if (key_defined(sequence.c_str()) == 0) define_key(sequence.c_str(), entry.cursesKey);
    }
    if (has_colors() && start_color() == OK) {
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      colourCount_ = UsableColourCount(COLORS, COLOR_PAIRS);
    }
    const std::string enterAlternate = TerminfoString("smcup");
    const std::string leaveAlternate = TerminfoString("rmcup");
    alternateScreen_ = !enterAlternate.empty() && !leaveAlternate.empty();
    clear_ = TerminfoString("clear");
    if (clear_.empty()) clear_ = "\033[H\033[2J";
    // A signal ends the process without the installer's exit, so there is no
    // end screen to write: without an alternate screen the terminal is cleared,
    // so that neither the last popup stays nor the shell's next line lands in it.
    SetTerminalLeaveSequence(TerminfoString("sgr0") + TerminfoString("cnorm") + TerminfoString("rmkx") +
                             (alternateScreen_ ? leaveAlternate : clear_));
    cursorVisibility_ = -1;
    return true;
  }

  [[noreturn]] void Fail(const std::string& reason) {
    stopped_ = true;
    std::cerr << "quillmar: " << reason << "\n";
    throw RunEnd{255};
  }

  void Stop() {
    if (!started_ || stopped_) {
      stopped_ = true;
      return;
    }
    stopped_ = true;
    curs_set(1);
    endwin();
    DisarmTerminalRestore();
    delscreen(screen_);
    screen_ = nullptr;
  }

  void Take(int result, wint_t ch, const VideoMemory& video) {
    if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
      dirty_ = true;
      Draw(video);
      return;
    }
    if (tooSmall_) {
      RefuseKeys(video);
      return;
    }
    if (result != KEY_CODE_YES && ch == 0x1B && TakeAltKey(video)) return;
    std::optional<std::uint16_t> code = BiosKeyForCurses(result == KEY_CODE_YES, static_cast<std::uint32_t>(ch));
    if (code) pending_.push_back(*code);
  }

  // While the "too small" notice stands the installer's screen cannot be
  // seen, so keys are thrown away with a beep rather than held: a held key
  // would still answer a question nobody saw once the terminal grows. What
  // arrived with the key (the rest of its sequence, a paste) goes with it,
  // for one beep; a resize among it is still taken.
  void RefuseKeys(const VideoMemory& video) {
    beep();
    const bool wasNoDelay = is_nodelay(stdscr);
    nodelay(stdscr, TRUE);
    wint_t ch = 0;
    int result;
    while ((result = wget_wch(stdscr, &ch)) != ERR) {
      if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
        nodelay(stdscr, wasNoDelay);
        Take(result, ch, video);
        return;
      }
    }
    nodelay(stdscr, wasNoDelay);
  }

  // An Esc with a character already behind it is Alt and that character. True
  // when something was taken (the Alt key, or Esc and whatever followed it).
  bool TakeAltKey(const VideoMemory& video) {
    const bool wasNoDelay = is_nodelay(stdscr);
    nodelay(stdscr, TRUE);
    wint_t next = 0;
    int result = wget_wch(stdscr, &next);
    nodelay(stdscr, wasNoDelay);
    if (result == ERR) return false;
    if (result != KEY_CODE_YES) {
      if (std::optional<std::uint16_t> alt = AltKeyFor(static_cast<std::uint32_t>(next))) {
        pending_.push_back(*alt);
        return true;
      }
    }
    pending_.push_back(key::kEsc);
    Take(result, next, video);
    return true;
  }

  bool SameCursor(const VideoMemory& video) const {
    return video.cursorRow == cursorRow_ && video.cursorColumn == cursorColumn_ &&
           video.cursorStartLine == cursorStart_ && video.cursorEndLine == cursorEnd_;
  }

  int Pair(int foreground, int background) {
    int pair = PairForColours(foreground, background, colourCount_);
    if (pair != 0 && !pairReady_[static_cast<std::size_t>(pair)]) {
      init_extended_pair(pair, foreground, background);
      pairReady_[static_cast<std::size_t>(pair)] = true;
    }
    return pair;
  }

  void Draw(const VideoMemory& video) {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    if (rows != terminalRows_ || columns != terminalColumns_ || dirty_) {
      terminalRows_ = rows;
      terminalColumns_ = columns;
      erase();
    }
    dirty_ = false;
    shownGeneration_ = video.generation;
    cursorRow_ = video.cursorRow;
    cursorColumn_ = video.cursorColumn;
    cursorStart_ = video.cursorStartLine;
    cursorEnd_ = video.cursorEndLine;

    tooSmall_ = rows < kScreenRows || columns < kScreenColumns;
    if (tooSmall_) {
      DrawTooSmall(rows, columns);
      return;
    }
    const int top = (rows - kScreenRows) / 2;
    const int left = (columns - kScreenColumns) / 2;
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const Cell& cell = video.At(row, column);
        CellLook look = LookForAttribute(cell.attribute, video.blink, colourCount_);
        attr_t attributes = A_NORMAL;
        if (look.bold) attributes |= A_BOLD;
        if (look.blink) attributes |= A_BLINK;
        if (look.reverse) attributes |= A_REVERSE;
        int pair = colourCount_ > 0 ? Pair(look.foreground, look.background) : 0;
        wchar_t glyph[2] = {static_cast<wchar_t>(Cp437Glyph(cell.character)), L'\0'};
        cchar_t drawn;
        setcchar(&drawn, glyph, attributes, 0, &pair);
        mvadd_wch(top + row, left + column, &drawn);  // the terminal's last cell reports ERR but is drawn
      }
    }
    int visibility = CursorVisibilityForShape(video.cursorStartLine, video.cursorEndLine);
    if (visibility != cursorVisibility_) {
      if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
      cursorVisibility_ = visibility;
    }
    int cursorRow = video.cursorRow < 0 ? 0 : (video.cursorRow >= kScreenRows ? kScreenRows - 1 : video.cursorRow);
    int cursorColumn =
        video.cursorColumn < 0 ? 0 : (video.cursorColumn >= kScreenColumns ? kScreenColumns - 1 : video.cursorColumn);
    move(top + cursorRow, left + cursorColumn);
    refresh();
  }

  void DrawTooSmall(int rows, int columns) {
    char notice[200];
    std::snprintf(notice, sizeof notice,
                  "The installer needs a terminal of at least %d x %d characters; this one is %d x %d. "
                  "Please enlarge the window.",
                  kScreenColumns, kScreenRows, columns, rows);
    attrset(A_NORMAL);
    const int width = columns > 0 ? columns : 1;
    // Word-wrapped from the top-left corner; words longer than a row are cut.
    const char* text = notice;
    for (int row = 0; row < rows && *text != '\0'; ++row) {
      int length = static_cast<int>(std::strlen(text));
      int take = length <= width ? length : width;
      if (take < length) {
        int space = take;
        while (space > 0 && text[space] != ' ') --space;
        if (space > 0) take = space;
      }
      mvaddnstr(row, 0, text, take);
      text += take;
      while (*text == ' ') ++text;
    }
    curs_set(0);
    cursorVisibility_ = 0;
    refresh();
  }

  SCREEN* screen_ = nullptr;
  bool started_ = false;
  bool stopped_ = false;
  bool suspended_ = false;  // a child program has the terminal
  bool dirty_ = true;
  bool toneOn_ = false;
  bool tooSmall_ = false;         // the notice stands instead of the screen
  bool alternateScreen_ = false;  // leaving it gives back the terminal's own content
  std::string clear_;             // clears the terminal, the cursor to the top-left corner
  int colourCount_ = 0;
  int terminalRows_ = -1;
  int terminalColumns_ = -1;
  int cursorVisibility_ = -1;
  std::uint64_t shownGeneration_ = 0;
  int cursorRow_ = -1;
  int cursorColumn_ = -1;
  std::uint8_t cursorStart_ = 0;
  std::uint8_t cursorEnd_ = 0;
  std::bitset<256> pairReady_;
  std::deque<std::uint16_t> pending_;
};

}  // namespace

std::unique_ptr<Presenter> MakeNcursesPresenter(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal for the full-screen display (or use --headless)";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    error = "TERM names no terminal that can show the full-screen display (or use --headless)";
    return nullptr;
  }
  if (presenterExists.exchange(true)) {
    error = "the terminal is already in use by another presenter";
    return nullptr;
  }
  return std::make_unique<NcursesPresenter>();
}

}  // namespace qm
