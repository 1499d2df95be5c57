/*
 * Takes a Markdown text apart line by line and by plain string search, without a full parser.
 * FencedBlocks collects the lines between two fences and passes the rest of the opening fence to
 * InfoWords, which splits it at blanks outside quotes. The quotes stay in those words, and
 * InfoValue strips them when a value is asked for. MarkedSection works on the whole text,
 * independently of the fences.
 */
#include "doc_blocks.h"

#include <sstream>

namespace qm::docs_test {

namespace {

// Splits the info string into words; a part in single or double quotes
// keeps its blanks (and the other kind of quote).
std::vector<std::string> InfoWords(const std::string& info) {
  std::vector<std::string> words;
  std::string word;
  char quote = 0;
  for (char c : info) {
    // Only the kind that opened a quoted part closes it: in keys='"ab" Enter' the double quotes
    // and the blank are kept, and the whole is one word.
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
      word += c;
    } else if (c == quote) {
      quote = 0;
      word += c;
    } else if (c == ' ' && quote == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no blank after it, so it is added here.
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

// A line starting with three backticks opens a block or closes the open one, whatever follows the
// backticks. A block still open at the end of the text is dropped.
std::vector<FencedBlock> FencedBlocks(const std::string& markdown) {
  std::vector<FencedBlock> blocks;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  std::optional<FencedBlock> open;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (open) {
        blocks.push_back(std::move(*open));
        open.reset();
      } else {
        open = FencedBlock{number, InfoWords(line.substr(3)), {}};
      }
      continue;
    }
    if (open) open->text += line + "\n";
  }
  return blocks;
}

std::optional<std::string> InfoValue(const FencedBlock& block, const std::string& name) {
  // The "=" is part of the comparison, so a longer name with the same beginning does not match.
  // The first matching word wins.
  const std::string prefix = name + "=";
  for (const std::string& word : block.info) {
    if (word.rfind(prefix, 0) != 0) continue;
    std::string value = word.substr(prefix.size());
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (quoted) value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

std::optional<std::string> MarkedSection(const std::string& markdown, const std::string& name) {
  // The line break belongs to the marker, so the section starts with the line after it.
  const std::string begin = "<!-- " + name + ":begin -->\n";
  const std::string end = "<!-- " + name + ":end -->";
  const std::size_t from = markdown.find(begin);
  if (from == std::string::npos) return std::nullopt;
  // The search starts at the begin marker, so an end marker further up is ignored.
  const std::size_t to = markdown.find(end, from);
  if (to == std::string::npos) return std::nullopt;
  return markdown.substr(from + begin.size(), to - from - begin.size());
}

}  // namespace qm::docs_test
