// The small interactive pieces every part of the installer uses: the Yes/No
// question, the message box, the press-a-key box, the timed box, the
// scrolling text box, the static box, the Ctrl-X exit confirmation and the
// one-moment notice. Every key is read through the KeyReader, so a key bound
// to a procedure works in each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/error_reporter.h"
#include "messages/message_catalog.h"
#include "tui/key_reader.h"
#include "tui/prompt_settings.h"
#include "tui/screen.h"
#include "tui/window_stack.h"

namespace qm {

// Messages the prompts show.
namespace prompt_message {
inline constexpr int kConfirmQuit = 44;      // ".c Please confirm that you wish to quit installing."
inline constexpr int kOneMoment = 58;        // "One moment, please..."
inline constexpr int kPressAKey = 125;       // ".c Press a key to continue."
inline constexpr int kYesOrNo = 126;         // ".c Press "Y" for Yes or "N" for No"
inline constexpr int kYesNoOrQuit = 198;     // ... "or %1 to quit."
}  // namespace prompt_message

inline constexpr std::string_view kQuitKeyName = "<Ctrl X>";
inline constexpr std::size_t kYesNoLineLimit = 21;
inline constexpr std::size_t kPressKeyLineLimit = 22;
inline constexpr std::size_t kTimedLineLimit = 24;
inline constexpr std::size_t kStaticLineLimit = 22;
inline constexpr std::uint32_t kOneMomentPauseMs = 750;
inline constexpr std::uint32_t kTimerTickMs = 55;

// What the prompts ask of the rest of the installer.
struct PromptHooks {
  // AbortInstallation (not quietly): closing notices, then the end of the run.
  // Expected not to return.
  std::function<void()> abortInstallation;
  // The country's upper case of a character (the Yes/No letters).
  std::function<char(char)> upperCase;
  // The interpreter has started the script; without it the prompt settings'
  // interpreterStarted flag answers.
  std::function<bool()> interpreterStarted;
};

class Prompts {
 public:
  Prompts(Screen& screen, WindowStack& windows, const MessageCatalog& catalog, PromptSettings& settings,
          ReporterState& run, KeyReader& keys)
      : screen_(screen), windows_(windows), catalog_(catalog), settings_(settings), run_(run), keys_(keys) {}

  void SetHooks(PromptHooks hooks) { hooks_ = std::move(hooks); }

  // The Yes/No question: true when the answer is the Yes letter. Esc, when
  // escape is allowed, answers No and sets ESCAPED.
  bool AskYesNo(int row, int column, std::string_view style, std::vector<std::string> lines);
  // ".c text " and the press-a-key line, centred in the attention attribute.
  void ShowMessageBox(std::string_view text);
  // The lines, a blank line and the press-a-key line; the key that closed it.
  std::uint16_t ShowPressKeyBox(int row, int column, std::string_view style, std::vector<std::string> lines);
  // The lines as they are, for a message that ends with its own
  // press-a-key line; the key that closed it.
  std::uint16_t ShowKeyBox(int row, int column, std::string_view style, std::vector<std::string> lines);
  // The lines for ms milliseconds, in steps of the timer tick.
  void ShowTimedBox(int row, int column, std::string_view style, std::vector<std::string> lines,
                    std::uint32_t milliseconds);
  // A window that pages through the lines until Esc; width 0: the longest
  // line. Answers the last key handled.
  std::uint16_t ShowScrollingBox(int row, int column, std::string_view style, const std::vector<std::string>& lines,
                                 int width);
  // The lines drawn as a window that is not kept: it stays painted until
  // something draws over it.
  void ShowStaticBox(int row, int column, std::string_view style, std::vector<std::string> lines);
  // Ctrl-X: returns when the user declines; otherwise the installation ends.
  void ConfirmExit();
  // Opens (true) or closes (false) the one-moment notice.
  void ShowOneMoment(bool open);

  // The attribute of a window style name: "NONE" the popup attribute, "attn"
  // the attention attribute, otherwise an attribute text (an unreadable one
  // falls back to the popup attribute).
  std::uint16_t StyleAttribute(std::string_view style) const;
  // Ctrl-X while exit is allowed leads to the confirmation; true when the
  // key was Ctrl-X (handled or not).
  bool HandleQuitKey(std::uint16_t key);

  Screen& GetScreen() { return screen_; }
  WindowStack& Windows() { return windows_; }
  KeyReader& Keys() { return keys_; }
  PromptSettings& Settings() { return settings_; }
  const MessageCatalog& Catalog() const { return catalog_; }

 private:
  // The pending title (the script's UseHeader) goes to the next window.
  bool Open(int row, int column, std::vector<std::string>& lines, std::uint16_t attribute);
  char Upper(char c) const;
  bool IsYes(std::uint16_t key) const;
  bool IsNo(std::uint16_t key) const;
  enum class YesNoKey { kYes, kNo, kEsc };
  // Reads keys until the Yes or the No letter, or Esc while escape is
  // allowed. Other keys go to HandleQuitKey when quitKeyWorks.
  YesNoKey ReadYesNoKey(bool quitKeyWorks);
  std::vector<std::string> MessageLines(int number) const;

  Screen& screen_;
  WindowStack& windows_;
  const MessageCatalog& catalog_;
  PromptSettings& settings_;
  ReporterState& run_;
  KeyReader& keys_;
  PromptHooks hooks_;
};

}  // namespace qm
