#include "machine/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qm {
namespace {

constexpr std::size_t kContext = 3;

enum class Op : std::uint8_t { kSame, kRemove, kAdd };

struct Edit {
  Op op;
  std::size_t oldLine;  // 0-based, in the old text (kSame, kRemove)
  std::size_t newLine;  // 0-based, in the new text (kSame, kAdd)
};

// The edit script from an LCS table over the lines between the common head
// and tail, which are cut off first (boot-file edits are mostly small).
std::vector<Edit> EditScript(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const std::size_t n = a.size() - head - tail;
  const std::size_t m = b.size() - head - tail;
  // lcs[i][j]: the common length of a[head+i..] and b[head+j..] in the middle.
  std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
  auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      lcs[at(i, j)] = a[head + i] == b[head + j] ? lcs[at(i + 1, j + 1)] + 1
                                                 : std::max(lcs[at(i + 1, j)], lcs[at(i, j + 1)]);
    }
  }
  std::vector<Edit> edits;
  for (std::size_t k = 0; k < head; ++k) edits.push_back({Op::kSame, k, k});
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[head + i] == b[head + j]) {
      edits.push_back({Op::kSame, head + i, head + j});
      ++i;
      ++j;
    } else if (i < n && (j == m || lcs[at(i + 1, j)] >= lcs[at(i, j + 1)])) {
      edits.push_back({Op::kRemove, head + i, head + j});  // removals first, as diff -u shows them
      ++i;
    } else {
      edits.push_back({Op::kAdd, head + i, head + j});
      ++j;
    }
  }
  for (std::size_t k = 0; k < tail; ++k) edits.push_back({Op::kSame, head + n + k, head + m + k});
  return edits;
}

// "l,n" of a hunk's range; an empty range names the line before it.
std::string Range(std::size_t first, std::size_t count) {
  const std::size_t start = count == 0 ? first : first + 1;
  return count == 1 ? std::to_string(start) : std::to_string(start) + "," + std::to_string(count);
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string UnifiedDiff(std::string_view oldText, std::string_view newText, std::string_view oldName,
                        std::string_view newName) {
  const std::vector<std::string> a = SplitTextLines(oldText);
  const std::vector<std::string> b = SplitTextLines(newText);
  const std::vector<Edit> edits = EditScript(a, b);
  std::string out;
  std::size_t k = 0;
  while (k < edits.size()) {
    // The next change, with its context before and every change within
    // twice the context after it.
    while (k < edits.size() && edits[k].op == Op::kSame) ++k;
    if (k == edits.size()) break;
    std::size_t begin = k >= kContext ? k - kContext : 0;
    while (begin < k && edits[begin].op != Op::kSame) ++begin;
    std::size_t end = k;
    std::size_t sameRun = 0;
    for (std::size_t e = k; e < edits.size(); ++e) {
      if (edits[e].op == Op::kSame) {
        if (++sameRun > 2 * kContext) break;
      } else {
        sameRun = 0;
        end = e + 1;
      }
    }
    end = std::min(edits.size(), end + kContext);
    std::size_t oldCount = 0, newCount = 0;
    std::string body;
    for (std::size_t e = begin; e < end; ++e) {
      const Edit& edit = edits[e];
      if (edit.op != Op::kAdd) ++oldCount;
      if (edit.op != Op::kRemove) ++newCount;
      const char mark = edit.op == Op::kSame ? ' ' : edit.op == Op::kRemove ? '-' : '+';
      body += mark;
      body += edit.op == Op::kAdd ? b[edit.newLine] : a[edit.oldLine];
      body += '\n';
    }
    if (out.empty()) out = "--- " + std::string(oldName) + "\n+++ " + std::string(newName) + "\n";
    out += "@@ -" + Range(edits[begin].oldLine, oldCount) + " +" + Range(edits[begin].newLine, newCount) + " @@\n";
    out += body;
    k = end;
  }
  return out;
}

}  // namespace qm
