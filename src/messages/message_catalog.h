// The loaded language module as the installer uses it: numbered messages of
// one or more lines, fetched with their placeholders %1..%9 filled in and, for
// windows, wrapped to the width the borders leave.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A message line never grows beyond what the installer's 500-byte line buffers hold.
inline constexpr std::size_t kMessageLineLimit = 499;
// A fetched line list holds at most this many lines.
inline constexpr std::size_t kMessageListLimit = 27;
// Stands in for a message number the module does not have.
inline constexpr int kUnrecognizedErrorMessage = 165;

// Width of wrapped message lines: 80 less two columns for each border
// (main screen border, popup border) that is not NONE.
int MessageWidth(int bordersShown);

class MessageCatalog {
 public:
  // Raised when a line names a placeholder %n that got no argument. The
  // owner reports error 999 (which normally ends the run); fromGetMessage
  // tells which fetch asked, since the two report different line numbers.
  using MissingArgumentHandler = std::function<void(bool fromGetMessage)>;

  // Takes the module's message index (4 bytes a message: 16-bit offset of the
  // first line in the text area, 16-bit line count) and its unpacked text area
  // (counted strings). Replaces any earlier contents; lists fetched before stay
  // valid since they own their text.
  void Load(std::vector<std::uint8_t> index, std::vector<std::uint8_t> textArea);
  void Unload();
  bool Loaded() const { return loaded_; }
  int MessageCount() const { return static_cast<int>(index_.size() / 4); }

  void SetMissingArgumentHandler(MissingArgumentHandler handler) { onMissingArgument_ = std::move(handler); }

  // First line of the message, placeholders replaced, no wrapping.
  std::string GetMessage(int number, std::span<const std::string> args = {}) const;
  std::string GetMessage(int number, std::initializer_list<std::string> args) const {
    return GetMessage(number, std::span<const std::string>(args.begin(), args.size()));
  }

  // Every line of the message, placeholders replaced, each wrapped to width.
  std::vector<std::string> GetMessageLines(int number, int width, std::span<const std::string> args = {}) const;
  std::vector<std::string> GetMessageLines(int number, int width, std::initializer_list<std::string> args) const {
    return GetMessageLines(number, width, std::span<const std::string>(args.begin(), args.size()));
  }

  // First characters of messages 2 and 4: the answers of every yes/no question
  // and the truth letters of conditions.
  char YesLetter() const { return yesLetter_; }
  char NoLetter() const { return noLetter_; }

 private:
  int CheckedNumber(int number) const;
  std::vector<std::string> RawLines(int number, bool firstOnly) const;
  std::string FillPlaceholders(std::string_view line, std::span<const std::string> args, bool fromGetMessage) const;

  std::vector<std::uint8_t> index_;
  std::vector<std::uint8_t> text_;
  bool loaded_ = false;
  char yesLetter_ = 0;
  char noLetter_ = 0;
  MissingArgumentHandler onMissingArgument_;
};

// Breaks one line into pieces of at most width characters: at the last white
// space found from index width - 6 back over at most 16 characters (the white
// space is dropped), or else before index width - 22 (nothing is lost).
std::vector<std::string> WrapMessageLine(std::string_view line, int width);

}  // namespace qm
