// How a condition asks the logical tests (VGA, FILEEXISTS x, DRIVEISCDROM d
// ...). The tests read the machine survey, the run states of the file and
// boot-file subsystems and the disk, so they live with the values layer; the
// installer connects them here. Until they are connected, a condition that
// names a test reports that the test is not available yet instead of
// guessing an answer.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qm {

struct LogicalTestsPort {
  // Replaces every test name in the upper-cased condition text (with its
  // argument word, for the tests that take one) by the Yes or the No letter.
  // False when a test reported an error and the reporter returned (a nested
  // run): the condition is abandoned then.
  std::function<bool(std::string& text)> evaluateLogicalTests;
  // Whether a comparison side begins with a name the system knows: a
  // processor name, a logical test name or a system value name.
  std::function<bool(std::string_view side)> beginsWithKnownName;
};

// The test names in the order they are compared at each position.
std::span<const std::string_view> LogicalTestNames();

// The first test name found in text by the scan the tests use (a name
// counts when white space or the end of the text follows it, wherever it
// starts); empty when the text names none.
std::string_view FindLogicalTestName(std::string_view text);

}  // namespace qm
