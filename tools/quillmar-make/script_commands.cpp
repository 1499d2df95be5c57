// scramble and unscramble: a separate script file in its scrambled form (the
// "Encrypted" marker, then the text, all combined with the ScrambleKey) and
// back. The key comes from --key, else from the QUILLMAR_SCRAMBLE_KEY setting,
// else the default. check: a script compiled as the installer's start-up
// compiles it, every error reported as FILE:LINE: message.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "commands.h"
#include "library/scramble.h"
#include "messages/language_module_file.h"
#include "output_file.h"
#include "script_check_report.h"

namespace qm::tool {

namespace {

// Binary mode matters because scrambled bytes can take any value and must arrive as they are. An
// empty file gives an empty vector, not an error.
std::vector<std::uint8_t> ReadInputFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ToolError(path + ": cannot read: " + std::strerror(errno));
  std::string bytes = std::move(text).str();
  return {bytes.begin(), bytes.end()};
}

// Shared by scramble and unscramble, which take the same options.
struct ScrambleArgs {
  std::string script;
  std::string output;
  std::string key;  // empty: the setting
  bool raw = false;
};

std::uint8_t ResolveKey(const ScrambleArgs& args) { return ResolveScrambleKey(args.key); }

// Two hexadecimal digits, zero-filled, for messages: 10 gives `0x0A`. The four characters and the
// terminator fit the buffer.
std::string KeyText(std::uint8_t key) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", key);
  return text;
}

// Raw mode writes the combined bytes alone; the normal form adds the marker by which Unscramble
// later recognises the file.
void Scramble(const ScrambleArgs& args) {
  std::uint8_t key = ResolveKey(args);
  std::vector<std::uint8_t> script = ReadInputFile(args.script);
  if (args.raw) {
    ScrambleInPlace(std::span<std::uint8_t>(script), key);
    WriteFileAtomically(args.output, script);
    return;
  }
  // Tested with the resolved key, since the marker itself is stored scrambled. Going on would wrap
  // a marked file in a second marker, and one unscramble would no longer bring the text back.
  if (HasScrambledMarker(script, key)) {
    throw ToolError(args.script + ": already scrambled with key " + KeyText(key));
  }
  WriteFileAtomically(args.output, MakeScrambledScriptFile(script, key));
}

// Raw mode calls the same in-place routine as Scramble and so relies on the combination undoing
// itself under the same key. With no marker to test, a wrong key goes unnoticed there and gives
// unreadable text.
void Unscramble(const ScrambleArgs& args) {
  std::uint8_t key = ResolveKey(args);
  std::vector<std::uint8_t> script = ReadInputFile(args.script);
  if (args.raw) {
    ScrambleInPlace(std::span<std::uint8_t>(script), key);
    WriteFileAtomically(args.output, script);
    return;
  }
  std::optional<std::vector<std::uint8_t>> plain = UnscrambleScriptFile(script, key);
  // Tests for a result, not for content: a file that unscrambles to nothing is still written.
  if (!plain) {
    throw ToolError(args.script + ": not a scrambled script: it does not begin with the \"Encrypted\" marker under key " +
                    KeyText(key) + " (a plain script, or scrambled with another key)");
  }
  WriteFileAtomically(args.output, *plain);
}

struct CheckArgs {
  std::string script;
  std::string module;  // empty: none checked
  std::string errors;  // empty: listerrs.idx beside the script, if there is one
  std::string key;
};

// A view into the vector, which must outlive it; Check holds the script and the index in locals
// until the report is done.
std::span<const std::uint8_t> Span(const std::vector<std::uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// The explanations to show: the index named, else the one beside the script.
std::vector<std::uint8_t> ErrorIndexFor(const CheckArgs& args) {
  // An index named on the command line has to be readable, or the command fails. The one beside
  // the script is optional, and without it the report gets an empty index.
  if (!args.errors.empty()) return ReadInputFile(args.errors);
  // `disk/SETUP.INF` leads to `disk/listerrs.idx`; a bare `SETUP.INF` has an empty parent path, so
  // the current folder is searched.
  const std::filesystem::path beside = std::filesystem::path(args.script).parent_path() / "listerrs.idx";
  std::error_code error;
  // With the error_code argument a failed lookup counts as no file instead of throwing.
  if (!std::filesystem::is_regular_file(beside, error)) return {};
  return ReadInputFile(beside.string());
}

// Loads the module from offset 0 only to learn whether it loads; the result is dropped.
void CheckModule(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadInputFile(path);
  ModuleLoadResult loaded = ReadLanguageModule(Span(bytes), 0);
  if (loaded.status != ModuleLoadStatus::kLoaded) {
    throw ToolError(path + ": " + loaded.detail + " (the installer stops with error " +
                    std::to_string(ShownLoadError(loaded.status)) + ")");
  }
}

// Returns the process exit code: 0 when the script compiles, 1 otherwise.
int Check(const CheckArgs& args) {
  const std::uint8_t key = ResolveScrambleKey(args.key);
  // Done before the script is read, so a module that does not load ends the command before any
  // finding is printed.
  if (!args.module.empty()) CheckModule(args.module);
  const std::vector<std::uint8_t> script = ReadInputFile(args.script);
  const std::vector<std::uint8_t> index = ErrorIndexFor(args);
  // The findings have gone to standard error by now; only the success line below uses standard
  // output.
  if (!ReportScriptCheck(args.script, Span(script), key, Span(index))) return 1;
  std::printf("%s: compiles\n", args.script.c_str());
  return 0;
}

// The options keep references to the fields of `args`, so it has to live until parsing is over;
// the callers ensure that by sharing ownership with the callback.
void AddCommonOptions(CLI::App* sub, ScrambleArgs& args) {
  sub->add_option("SCRIPT", args.script, "Script file to read")->required();
  sub->add_option("-o,--output", args.output, "File to write")->required();
  sub->add_option("--key", args.key,
                  "ScrambleKey, 0-255 in decimal or as 0x.. (default: the QUILLMAR_SCRAMBLE_KEY setting, else 0xB7)");
  sub->add_flag("--raw", args.raw, "No \"Encrypted\" marker: the bare form carried inside an installer's file");
}

}  // namespace

// The callbacks run once CLI11 has filled in the arguments, and each owns a share of its own
// argument object, so the two scrambling commands never see each other's values.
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
  {
    auto args = std::make_shared<CheckArgs>();
    CLI::App* sub = app.add_subcommand("check", "Compile a script as the installer does, without running it");
    sub->add_option("SCRIPT", args->script, "Script file, plain or scrambled")->required();
    sub->add_option("--module", args->module, "Language module (.LRM) the product ships; checked to load");
    sub->add_option("--errors", args->errors, "listerrs.idx for the explanations (default: the one beside SCRIPT)");
    sub->add_option("--key", args->key,
                    "ScrambleKey of a scrambled script (default: the QUILLMAR_SCRAMBLE_KEY setting, else 0xB7)");
    sub->footer("Every error is reported as SCRIPT:LINE: message. Exits with 1 when there is any.\n"
                "Example: quillmar-make check SETUP.INF --module ENGLISH.LRM");
    sub->callback([args] {
      const int status = Check(*args);
      // A callback returns nothing, so the exit status leaves as an exception. It needs no
      // message, as the findings have been printed.
      if (status != 0) throw CheckFailed{status};
    });
  }
}

}  // namespace qm::tool
