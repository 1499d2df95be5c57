// The logical tests of conditions: VGA, DRIVEISCDROM D, FILEEXISTS C:\X.EXE
// ... Each test name in a condition text, with its argument word for the
// tests that take one, becomes the Yes or the No letter before the condition
// is combined with .AND., .OR. and .NOT.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

class Installer;

// Error codes of the logical tests (argument errors are in the test table).
namespace logical_test_error {
inline constexpr int kDriveNotReady = 105;
inline constexpr int kMalformedTest = 116;
inline constexpr int kMediaClassArguments = 125;
inline constexpr int kNotAvailable = 134;
}  // namespace logical_test_error

// One test of the table: its name and the code reported when its argument
// is missing (0: the test takes no argument word).
struct LogicalTestEntry {
  std::string_view name;
  int missingArgumentCode = 0;
};

// The tests in the order they are compared at each position.
std::span<const LogicalTestEntry> LogicalTestTable();

// Replaces every test of the condition text in place. False when a test
// reported an error and the reporter returned: the condition is abandoned.
bool EvaluateLogicalTests(Installer& installer, std::string& text);

// MEDIACLASSOF: the class of the drive by its total size in bytes.
bool MediaClassMatches(std::uint64_t totalBytes, std::string_view classWord);
// Whether classWord is one of FLOPPY360, FLOPPY720, FLOPPY120, FLOPPY144,
// FIXED, UNKNOWN (upper case).
bool IsMediaClassWord(std::string_view classWord);

// Whether a comparison side begins with a processor or test name, a bracketed
// system name, a bare system word or one of the names that stay.
bool BeginsWithSystemName(std::string_view side);

}  // namespace qm
