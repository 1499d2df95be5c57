// A unified diff of two texts, line by line ("--- a", "+++ b", "@@ -l,n +l,n @@"
// hunks with three lines of context), as diff -u prints it. Lines end at LF;
// a CR before it belongs to the line, so CR-LF files diff as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

std::vector<std::string> SplitTextLines(std::string_view text);

// Empty when the texts are equal. The comparison is a longest common
// subsequence, so a very long file with many changes costs old x new steps.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText, std::string_view oldName,
                        std::string_view newName);

}  // namespace qm
