/*
 * Converts between a translator's text source and a MessageSet. Parsing goes line by line:
 * ParseLine picks a handler by the first character, the handlers fill one shared set, and the
 * first error ends the run with its file and line. The parser applies the module's size limits as
 * it reads, so that a text too long is reported at the line that causes it. Writing runs the other
 * way and gives up at the first text that cannot be converted.
 */
#include "messages/message_source.h"

#include <charconv>

#include "base/ascii_text.h"
#include "messages/language_module_file.h"
#include "messages/source_text.h"

namespace qm {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

class SourceParser {
 public:
  explicit SourceParser(std::string_view fileName) : fileName_(fileName) {}

  MessageSourceParse Parse(std::string_view text) {
    // The byte order mark would otherwise be part of the first line and hide its '#', '@' or
    // header name.
    if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
    int lineNumber = 0;
    while (!text.empty() || lineNumber == 0) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
      ++lineNumber;
      if (line.ends_with('\r')) line.remove_suffix(1);  // sources saved with CR LF line ends
      if (!ParseLine(line, lineNumber)) return Failure();
    }
    if (set_.messages.empty()) {
      Fail(lineNumber, "the source holds no messages; the first one starts with @0");
      return Failure();
    }
    // Moves the set out of the parser, so a parser serves for one source only.
    MessageSourceParse result;
    result.messages = std::move(set_);
    return result;
  }

 private:
  bool ParseLine(std::string_view line, int lineNumber) {
    // A lone "|" is not blank: it goes on to AddLine and becomes an empty message line. The
    // markers count only in the first column.
    if (line.starts_with('#') || TrimBlanksAndTabs(line).empty()) return true;
    if (line.starts_with('@')) return StartMessage(line.substr(1), lineNumber);
    if (line.starts_with('|')) return AddLine(line.substr(1), lineNumber);
    if (set_.messages.empty()) return HeaderLine(line, lineNumber);
    return Fail(lineNumber, "stray line in message " + std::to_string(set_.messages.size() - 1) +
                                ": a message line starts with '|', a new message with '@'");
  }

  bool StartMessage(std::string_view rest, int lineNumber) {
    std::string_view digits = TrimBlanksAndTabs(rest);
    std::size_t number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character that is no digit, so the end must be compared as
    // well: "12x" would otherwise pass as 12.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
      if (ec == std::errc::result_out_of_range) return Fail(lineNumber, "the message number is too large");
      return Fail(lineNumber, "'@' must be followed by a message number");
    }
    // The count of messages so far is the next number due. After @0 and @1 it is 2, so @3 is
    // refused; a repeated @1 is refused the same way.
    std::size_t expected = set_.messages.size();
    if (number != expected) {
      if (expected == 0) return Fail(lineNumber, "the first message must be @0, not @" + std::to_string(number));
      return Fail(lineNumber, "message @" + std::to_string(number) + " follows @" + std::to_string(expected - 1) +
                                  "; the next one must be @" + std::to_string(expected) +
                                  " (messages are numbered without gaps)");
    }
    if (expected >= kModuleMessageLimit) {
      return Fail(lineNumber, "a module holds at most " + std::to_string(kModuleMessageLimit) + " messages");
    }
    set_.messages.emplace_back();
    return true;
  }

  bool AddLine(std::string_view text, int lineNumber) {
    if (set_.messages.empty()) return Fail(lineNumber, "a message line before the first message (@0)");
    SourceTextConversion converted = SourceLineToCp437(text);
    if (!converted.ok()) return Fail(lineNumber, converted.error);
    // Measured after the conversion, because the module stores one byte for each character, while
    // UTF-8 may take several.
    if (converted.bytes.size() > kMessageTextLineLimit) {
      return Fail(lineNumber, "the line has " + std::to_string(converted.bytes.size()) + " characters; at most " +
                                  std::to_string(kMessageTextLineLimit) + " are allowed");
    }
    // Counts the length byte as well, just as BuildLanguageModule lays the text out: a line of 3
    // characters costs 4 bytes.
    textSize_ += 1 + converted.bytes.size();
    if (textSize_ > kModuleAreaLimit) {
      return Fail(lineNumber, "the messages so far need " + std::to_string(textSize_) +
                                  " bytes of text; a module holds at most " + std::to_string(kModuleAreaLimit));
    }
    set_.messages.back().push_back(std::move(converted.bytes));
    return true;
  }

  bool HeaderLine(std::string_view line, int lineNumber) {
    // Only the first colon divides name and value, so "title: A: B" gives the title "A: B".
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      return Fail(lineNumber, "stray line before the first message: expected \"language:\", \"title:\" or @0");
    }
    std::string_view name = TrimBlanksAndTabs(line.substr(0, colon));
    std::string_view value = TrimBlanksAndTabs(line.substr(colon + 1));
    std::string* field = nullptr;
    bool* seen = nullptr;
    std::size_t limit = 0;
    if (name == "language") {
      field = &set_.language, seen = &seenLanguage_, limit = kModuleLanguageLimit;
    } else if (name == "title") {
      field = &set_.title, seen = &seenTitle_, limit = kModuleTitleLimit;
    } else {
      return Fail(lineNumber, "unknown header \"" + std::string(name) + ":\"; the headers are language: and title:");
    }
    // Looks at the flag and not at the text, so a header given with an empty value also counts as
    // given. A header left out altogether is no error and leaves its text empty.
    if (*seen) return Fail(lineNumber, "the header \"" + std::string(name) + ":\" is given twice");
    SourceTextConversion converted = SourceLineToCp437(value);
    if (!converted.ok()) return Fail(lineNumber, converted.error);
    if (converted.bytes.size() > limit) {
      return Fail(lineNumber, "the " + std::string(name) + " has " + std::to_string(converted.bytes.size()) +
                                  " characters; at most " + std::to_string(limit) + " are allowed");
    }
    *field = std::move(converted.bytes);
    *seen = true;
    return true;
  }

  // Returns false so that a handler can record the error and stop in one return statement; Parse
  // then hands the text on through Failure.
  bool Fail(int lineNumber, const std::string& what) {
    error_ = std::string(fileName_) + ":" + std::to_string(lineNumber) + ": " + what;
    return false;
  }

  MessageSourceParse Failure() {
    MessageSourceParse result;
    result.error = error_;
    return result;
  }

  std::string_view fileName_;
  MessageSet set_;
  std::size_t textSize_ = 0;
  bool seenLanguage_ = false;
  bool seenTitle_ = false;
  std::string error_;
};

}  // namespace

// The parser keeps only a view of the file name, which lasts long enough because the parser is
// gone when this returns.
MessageSourceParse ParseMessageSource(std::string_view text, std::string_view fileName) {
  return SourceParser(fileName).Parse(text);
}

MessageSourceWrite WriteMessageSource(const MessageSet& messages) {
  MessageSourceWrite result;
  // Sets the error and yields nothing when a text cannot be converted; each caller must then
  // return at once. The where text tells the user which text it was.
  auto convert = [&](std::string_view cp437, const std::string& where) -> std::optional<std::string> {
    std::optional<std::string> utf8 = Cp437ToSourceLine(cp437);
    if (!utf8) result.error = where + " holds a character that a source cannot hold";
    return utf8;
  };
  std::string& out = result.text;
  std::optional<std::string> language = convert(messages.language, "the language name");
  if (!language) return result;
  std::optional<std::string> title = convert(messages.title, "the title");
  if (!title) return result;
  out += "language:";
  // The blank is for reading only; the parser trims it away again.
  if (!language->empty()) out += " " + *language;
  out += "\ntitle:";
  if (!title->empty()) out += " " + *title;
  out += "\n";
  for (std::size_t n = 0; n < messages.messages.size(); ++n) {
    // Numbers come from the position in the list, which gives the sequence without gaps that
    // StartMessage demands.
    out += "\n@" + std::to_string(n) + "\n";
    const std::vector<std::string>& lines = messages.messages[n];
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::optional<std::string> line =
          convert(lines[i], "message " + std::to_string(n) + " line " + std::to_string(i + 1));
      if (!line) {
        // Earlier messages are already in the text, so it is emptied to leave no partial source
        // beside the error.
        out.clear();
        return result;
      }
      // Nothing may stand between the bar and the text, since the parser takes everything after
      // the bar as part of the line.
      out += "|" + *line + "\n";
    }
  }
  return result;
}

}  // namespace qm
