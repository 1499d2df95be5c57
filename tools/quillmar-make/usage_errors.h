// Command-line mistakes reported the way GNU tools do: the program's name,
// what is wrong in the user's own words, then where help is:
//   quillmar-make: unrecognized option '--bogus'
//   Try 'quillmar-make --help'.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace qm::tool {

inline constexpr int kUsageExitCode = 2;

struct UsageError {
  std::string message;  // without the program name
  std::string helpCommand;  // "quillmar-make --help" or "quillmar-make list --help"
};

// What the parser's error means for these words (the words after the
// program name).
UsageError DescribeUsageError(const CLI::App& app, const CLI::ParseError& error, const std::vector<std::string>& words);

}  // namespace qm::tool
