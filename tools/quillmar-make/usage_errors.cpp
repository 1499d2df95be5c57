#include "usage_errors.h"

#include <CLI/CLI.hpp>

namespace qm::tool {
namespace {

bool IsOption(const std::string& word) { return word.size() > 1 && word.front() == '-'; }

std::string OptionName(const std::string& word) { return word.substr(0, word.find('=')); }

// The subcommand the words name, if any: the first word that is not an option.
const CLI::App* ChosenSubcommand(const CLI::App& app, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (IsOption(word)) continue;
    for (const CLI::App* sub : app.get_subcommands({})) {
      if (sub->get_name() == word) return sub;
    }
    return nullptr;
  }
  return nullptr;
}

bool Knows(const CLI::App& app, const std::string& name) {
  return app.get_option_no_throw(name) != nullptr ||
         (app.get_help_ptr() != nullptr && (name == "--help" || name == "-h"));
}

}  // namespace

UsageError DescribeUsageError(const CLI::App& app, const CLI::ParseError& error, const std::vector<std::string>& words) {
  const std::string program = app.get_name();
  const CLI::App* sub = ChosenSubcommand(app, words);
  UsageError usage{error.what(), program + " --help"};
  if (sub != nullptr) usage.helpCommand = program + " " + sub->get_name() + " --help";

  // An option neither the tool nor its subcommand knows.
  for (const std::string& word : words) {
    if (word == "--") break;
    if (!IsOption(word)) continue;
    const std::string name = OptionName(word);
    if (Knows(app, name) || (sub != nullptr && Knows(*sub, name))) continue;
    usage.message = "unrecognized option '" + word + "'";
    return usage;
  }
  if (sub == nullptr) {
    for (const std::string& word : words) {
      if (IsOption(word)) continue;
      usage.message = "unknown command '" + word + "'";
      return usage;
    }
    usage.message = "no command given";
    return usage;
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // "The following argument was not expected: b": name the first extra word.
    std::string text = error.what();
    const std::size_t colon = text.find(": ");
    std::string extra = colon == std::string::npos ? text : text.substr(colon + 2);
    extra = extra.substr(0, extra.find(' '));
    usage.message = sub->get_name() + ": unexpected argument '" + extra + "'";
    return usage;
  }
  // The parser's own text ("LIBRARY is required", "--to: 1 required ..."),
  // with the subcommand it concerns.
  usage.message = sub->get_name() + ": " + usage.message;
  return usage;
}

}  // namespace qm::tool
