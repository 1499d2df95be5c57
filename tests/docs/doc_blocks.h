// The parts of a Markdown document the doc tests read: fenced blocks with
// their info words, and the text between two marker comments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qm::docs_test {

struct FencedBlock {
  int line = 0;                    // 1-based line of the opening fence
  std::vector<std::string> info;   // the words after the fence: language first
  std::string text;                // the lines inside, each ending in "\n"
};

std::vector<FencedBlock> FencedBlocks(const std::string& markdown);

// The value of an info word "name=value" or name="value with blanks" (or in single quotes).
std::optional<std::string> InfoValue(const FencedBlock& block, const std::string& name);

// The lines between "<!-- NAME:begin -->" and "<!-- NAME:end -->", or
// nothing when the markers are missing.
std::optional<std::string> MarkedSection(const std::string& markdown, const std::string& name);

}  // namespace qm::docs_test
