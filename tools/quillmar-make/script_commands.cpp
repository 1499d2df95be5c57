// scramble and unscramble: a separate script file in its scrambled form (the
// "Encrypted" marker, then the text, all combined with the ScrambleKey) and
// back. The key comes from --key, else from the QUILLMAR_SCRAMBLE_KEY setting,
// else the default.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "commands.h"
#include "library/scramble.h"
#include "output_file.h"

namespace qm::tool {

namespace {

std::vector<std::uint8_t> ReadInputFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ToolError(path + ": cannot read: " + std::strerror(errno));
  std::string bytes = std::move(text).str();
  return {bytes.begin(), bytes.end()};
}

struct ScrambleArgs {
  std::string script;
  std::string output;
  std::string key;  // empty: the setting
  bool raw = false;
};

std::uint8_t ResolveKey(const ScrambleArgs& args) {
  if (!args.key.empty()) {
    ScrambleKeyParse parsed = ParseScrambleKey(args.key);
    if (!parsed.key) throw ToolError("--key: " + parsed.error);
    return *parsed.key;
  }
  std::string variable(kScrambleKeyVariable);
  ScrambleKeyParse parsed = ScrambleKeyFromSetting(std::getenv(variable.c_str()));
  if (!parsed.key) throw ToolError(variable + ": " + parsed.error);
  return *parsed.key;
}

std::string KeyText(std::uint8_t key) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", key);
  return text;
}

void Scramble(const ScrambleArgs& args) {
  std::uint8_t key = ResolveKey(args);
  std::vector<std::uint8_t> script = ReadInputFile(args.script);
  if (args.raw) {
    ScrambleInPlace(std::span<std::uint8_t>(script), key);
    WriteFileAtomically(args.output, script);
    return;
  }
  if (HasScrambledMarker(script, key)) {
    throw ToolError(args.script + ": already scrambled with key " + KeyText(key));
  }
  WriteFileAtomically(args.output, MakeScrambledScriptFile(script, key));
}

void Unscramble(const ScrambleArgs& args) {
  std::uint8_t key = ResolveKey(args);
  std::vector<std::uint8_t> script = ReadInputFile(args.script);
  if (args.raw) {
    ScrambleInPlace(std::span<std::uint8_t>(script), key);
    WriteFileAtomically(args.output, script);
    return;
  }
  std::optional<std::vector<std::uint8_t>> plain = UnscrambleScriptFile(script, key);
  if (!plain) {
    throw ToolError(args.script + ": not a scrambled script: it does not begin with the \"Encrypted\" marker under key " +
                    KeyText(key) + " (a plain script, or scrambled with another key)");
  }
  WriteFileAtomically(args.output, *plain);
}

void AddCommonOptions(CLI::App* sub, ScrambleArgs& args) {
  sub->add_option("SCRIPT", args.script, "Script file to read")->required();
  sub->add_option("-o,--output", args.output, "File to write")->required();
  sub->add_option("--key", args.key,
                  "ScrambleKey, 0-255 in decimal or as 0x.. (default: the QUILLMAR_SCRAMBLE_KEY setting, else 0xB7)");
  sub->add_flag("--raw", args.raw, "No \"Encrypted\" marker: the bare form carried inside an installer's file");
}

}  // namespace

void RegisterScriptCommands(CLI::App& app) {
  {
    auto args = std::make_shared<ScrambleArgs>();
    CLI::App* sub = app.add_subcommand("scramble", "Scramble a script for shipping as a separate file");
    AddCommonOptions(sub, *args);
    sub->footer("Example: quillmar-make scramble INSTALL.TXT -o INSTALL.INF");
    sub->callback([args] { Scramble(*args); });
  }
  {
    auto args = std::make_shared<ScrambleArgs>();
    CLI::App* sub = app.add_subcommand("unscramble", "Turn a scrambled script file back into plain text");
    AddCommonOptions(sub, *args);
    sub->footer("Example: quillmar-make unscramble INSTALL.INF -o INSTALL.TXT");
    sub->callback([args] { Unscramble(*args); });
  }
}

}  // namespace qm::tool
