// The translator's text source of a language module:
//
//   # comment
//   language: English
//   title: Quillmar Installer
//
//   @0
//   |first line of message 0
//   @1
//   |Yes
//
// Header lines come before the first message. "@N" starts message N
// (numbered 0, 1, 2, ... without gaps); each "|" line that follows is one line
// of it, exactly as written after the "|". Comments and blank lines are
// ignored everywhere. The file is UTF-8; texts are converted to code page 437.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "messages/message_set.h"

namespace qm {

struct MessageSourceParse {
  std::optional<MessageSet> messages;  // set when the whole source is correct
  std::string error;                   // "file:line: what is wrong" otherwise
};

MessageSourceParse ParseMessageSource(std::string_view text, std::string_view fileName);

struct MessageSourceWrite {
  std::string text;   // UTF-8
  std::string error;  // set when a text cannot be written as a source
  bool ok() const { return error.empty(); }
};

// The canonical source of a message set: header lines, then each message
// with its lines, a blank line between messages. Parsing it gives the same set.
MessageSourceWrite WriteMessageSource(const MessageSet& messages);

}  // namespace qm
