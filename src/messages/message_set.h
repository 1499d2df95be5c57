// The contents of a language module as a maker edits them: the two header
// texts and the numbered messages, each a list of lines. Texts are code page
// 437 bytes.
#pragma once

#include <string>
#include <vector>

namespace qm {

struct MessageSet {
  std::string language;  // e.g. "English"
  std::string title;     // the product title
  std::vector<std::vector<std::string>> messages;  // messages[n] = lines of message n

  bool operator==(const MessageSet&) const = default;
};

}  // namespace qm
