/*
 * Holds a module's index and text area and cuts messages out of them on request. A fetch passes
 * through CheckedNumber, RawLines and FillPlaceholders; GetMessage takes the first line only,
 * while GetMessageLines takes them all and sends each filled line through WrapMessageLine. Load
 * also caches the two answer letters by way of that same fetch path, so it must have stored the
 * index and text before it asks for them.
 */
#include "messages/message_catalog.h"

#include <cctype>

namespace qm {

namespace {

// White space as std::isspace sees it in the host's locale.
bool IsLocaleSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Does no bounds check: CheckedNumber and the trimmed index make sure that both bytes exist.
std::uint16_t ReadWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

int MessageWidth(int bordersShown) { return 80 - 2 * bordersShown; }

void MessageCatalog::Load(std::vector<std::uint8_t> index, std::vector<std::uint8_t> textArea) {
  index_ = std::move(index);
  // Drops an incomplete last entry, so that each number below MessageCount has all four bytes.
  index_.resize(index_.size() / 4 * 4);
  text_ = std::move(textArea);
  loaded_ = true;
  std::string yes = GetMessage(2);
  std::string no = GetMessage(4);
  yesLetter_ = yes.empty() ? 0 : yes[0];
  noLetter_ = no.empty() ? 0 : no[0];
}

void MessageCatalog::Unload() {
  index_.clear();
  text_.clear();
  loaded_ = false;
  yesLetter_ = noLetter_ = 0;
}

// With 200 messages, number 250 becomes 165; with 100 messages it becomes -1, which RawLines turns
// into an empty list.
int MessageCatalog::CheckedNumber(int number) const {
  if (number >= 0 && number < MessageCount()) return number;
  // A module too short to hold the stand-in as well yields an empty message.
  return kUnrecognizedErrorMessage < MessageCount() ? kUnrecognizedErrorMessage : -1;
}

std::vector<std::string> MessageCatalog::RawLines(int number, bool firstOnly) const {
  std::vector<std::string> lines;
  int checked = CheckedNumber(number);
  if (checked < 0) return lines;
  std::size_t entry = static_cast<std::size_t>(checked) * 4;
  std::size_t offset = ReadWord(index_, entry);
  std::size_t count = ReadWord(index_, entry + 2);
  if (firstOnly && count > 1) count = 1;
  // The counted strings are read with bounds checks: a damaged index yields
  // fewer lines, never a read outside the text area.
  for (std::size_t i = 0; i < count && offset < text_.size(); ++i) {
    std::size_t length = text_[offset];
    std::size_t start = offset + 1;
    // offset is inside the text, so start is at most its size and the subtraction cannot wrap.
    if (start + length > text_.size()) length = text_.size() - start;
    lines.emplace_back(reinterpret_cast<const char*>(text_.data() + start), length);
    offset = start + length;
  }
  return lines;
}

std::string MessageCatalog::FillPlaceholders(std::string_view line, std::span<const std::string> args,
                                             bool fromGetMessage) const {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // Only %1..%9 are placeholders; any other percent sign is text.
    if (c == '%' && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '9') {
      // One digit only: "%12" is the first argument followed by the character 2.
      std::size_t n = static_cast<std::size_t>(line[i + 1] - '1');
      ++i;
      if (n < args.size()) {
        out += args[n];  // inserted as it is: an argument's own "%1" stays
      } else if (onMissingArgument_) {
        onMissingArgument_(fromGetMessage);
      }
      continue;
    }
    out += c;
  }
  // Cut after filling, so that long arguments count towards the limit too.
  if (out.size() > kMessageLineLimit) out.resize(kMessageLineLimit);
  return out;
}

std::string MessageCatalog::GetMessage(int number, std::span<const std::string> args) const {
  std::vector<std::string> lines = RawLines(number, true);
  if (lines.empty()) return {};
  return FillPlaceholders(lines.front(), args, true);
}

std::vector<std::string> MessageCatalog::GetMessageLines(int number, int width,
                                                         std::span<const std::string> args) const {
  std::vector<std::string> result;
  for (const std::string& raw : RawLines(number, false)) {
    for (std::string& piece : WrapMessageLine(FillPlaceholders(raw, args, false), width)) {
      // The limit counts wrapped pieces, not the module's lines, so a message may end in the
      // middle of a line.
      if (result.size() == kMessageListLimit) return result;
      result.push_back(std::move(piece));
    }
  }
  return result;
}

// The width must be above 22, or the lowest cut position would be 0 or wrap around. With width 80
// the search runs from index 74 down to 58: a 100-character line with white space at 70 gives
// pieces of 70 and 29, and one without any gives 58 and 42.
std::vector<std::string> WrapMessageLine(std::string_view line, int width) {
  std::vector<std::string> pieces;
  const std::size_t w = static_cast<std::size_t>(width);
  while (line.size() > w) {
    std::size_t look = w - 6;
    std::size_t lowest = w - 22;
    std::size_t at = look;
    while (!IsLocaleSpace(line[at]) && at > lowest) --at;
    if (IsLocaleSpace(line[at])) {
      pieces.emplace_back(line.substr(0, at));
      line.remove_prefix(at + 1);
    } else {
      pieces.emplace_back(line.substr(0, lowest));
      line.remove_prefix(lowest);
    }
  }
  // An empty line also ends here as one empty piece, so blank lines of a message are kept.
  pieces.emplace_back(line);
  return pieces;
}

}  // namespace qm
