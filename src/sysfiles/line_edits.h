// The subcommands of a Modify block, each changing a LineList: lines added,
// changed or deleted, PATH components, BUFFERS and FILES minimums, the
// section, text replaced.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sysfiles/line_list.h"

namespace qm {

// Error codes of the subcommands (shown as 2000 + code).
namespace edit_error {
inline constexpr int kUnknownSubcommand = 10;
inline constexpr int kSectionWithoutBrackets = 102;
inline constexpr int kBadNumber = 117;
inline constexpr int kDeleteLineZero = 122;
inline constexpr int kMalformed = 200;
}  // namespace edit_error

// A PATH line longer than this, its line end counted, gets a warning after it.
inline constexpr std::size_t kPathLineLimit = 122;
inline constexpr std::string_view kPathWarningLine = "echo *** WARNING! Path length exceeds OS limit! ***";

struct EditContext {
  // Expands a text in place; false when the expansion reported an error.
  std::function<bool(std::string& text)> expand;
  // The PATH of the installer's environment, for a file without a PATH line.
  std::function<std::string()> pathVariable;
  bool configSys = false;        // "SET PATH =" is a PATH line too
  bool includeDisabled = false;  // the block's IncludeDisabled option
};

// What a subcommand line did: 0, or the error code to report; expansionFailed
// when the expansion reported its own error.
struct EditResult {
  int error = 0;
  bool expansionFailed = false;
};

// Runs one subcommand line (its first word chooses the subcommand).
EditResult RunSubcommand(LineList& list, const EditContext& context, std::string_view line);

// True for the PATH lines of a boot file: PATH followed by a blank or "=",
// "SET PATH=" (no further "="), and in CONFIG.SYS "SET PATH =", after an
// optional "@".
bool IsPathLine(std::string_view text, bool configSys);

}  // namespace qm
