// build-module, dump-module and build-errors: the language module and the
// error index file from their text sources, and a module back to its source.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "commands.h"
#include "machine/cp437.h"
#include "messages/error_index_file.h"
#include "messages/language_module_file.h"
#include "messages/message_source.h"
#include "output_file.h"

namespace qm::tool {

namespace {

// Binary mode keeps a module's bytes unchanged. An empty file gives an empty string rather than an
// error: inserting nothing marks only the string stream as failed, and that state is not
// consulted.
std::string ReadInputFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path + ": cannot open: " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ToolError(path + ": cannot read: " + std::strerror(errno));
  return std::move(text).str();
}

// A view, not a copy: the string must outlive it and stay unchanged meanwhile.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct BuildModuleArgs {
  std::string source;
  std::string output;
};

// The parser is handed the path, so its message is thrown as it stands; the builder sees only the
// messages, so the path is put in front of its error. Nothing is written until both steps have
// succeeded, which leaves an earlier module in place when the source is bad.
void BuildModule(const BuildModuleArgs& args) {
  std::string text = ReadInputFile(args.source);
  MessageSourceParse parsed = ParseMessageSource(text, args.source);
  if (!parsed.messages) throw ToolError(parsed.error);
  ModuleBuildResult built = BuildLanguageModule(*parsed.messages);
  if (!built.ok()) throw ToolError(args.source + ": " + built.error);
  WriteFileAtomically(args.output, built.bytes);
}

struct DumpModuleArgs {
  std::string module;
  std::string output;
  std::uint64_t offset = 0;
};

// The way back from BuildModule: the module is loaded at the offset, turned into messages, and
// those into source text. The whole text is ready before any of it is output, so a module that
// cannot be expressed as source produces no partial dump.
void DumpModule(const DumpModuleArgs& args) {
  std::string bytes = ReadInputFile(args.module);
  ModuleLoadResult loaded = ReadLanguageModule(Bytes(bytes), args.offset);
  if (loaded.status != ModuleLoadStatus::kLoaded) {
    throw ToolError(args.module + ": " + loaded.detail + " (the installer stops with error " +
                    std::to_string(ShownLoadError(loaded.status)) + ")");
  }
  MessageSourceWrite source = WriteMessageSource(MessagesFromModule(loaded.module));
  if (!source.ok()) throw ToolError(args.module + ": " + source.error);
  if (args.output.empty()) {
    // The flush belongs to the test: stdio buffers its output, so a full disk may show only when
    // the buffer is written out.
    if (std::fwrite(source.text.data(), 1, source.text.size(), stdout) != source.text.size() ||
        std::fflush(stdout) != 0) {
      throw ToolError(std::string("standard output: cannot write: ") + std::strerror(errno));
    }
    return;
  }
  WriteFileAtomically(args.output, source.text);
}

struct BuildErrorsArgs {
  std::string source;
  std::string output;
  // Also makes the output path optional, since the table may go to standard output.
  bool markdown = false;
};

// The explanations as a Markdown table for the script language reference,
// in code order, so that the reference and listerrs.idx come from one source.
std::string ErrorTableMarkdown(std::vector<ErrorExplanation> explanations) {
  // The vector was passed by value, so sorting it leaves the caller's order alone.
  std::sort(explanations.begin(), explanations.end(),
            [](const ErrorExplanation& a, const ErrorExplanation& b) { return a.code < b.code; });
  std::string table = "| Shown | Code | Explanation |\n|---:|---:|---|\n";
  for (const ErrorExplanation& e : explanations) {
    std::string text;
    for (char c : Cp437ToUtf8(e.text)) {
      // A bare bar would end the table cell, so `a|b` becomes `a\|b`. Going byte by byte after the
      // conversion works because no byte of a multi-byte UTF-8 character equals an ASCII one.
      if (c == '|') text += '\\';
      text += c;
    }
    table += "| " + std::to_string(ShownErrorNumber(e.code)) + " | " + std::to_string(e.code) + " | " + text + " |\n";
  }
  return table;
}

// Fails unless every byte was both accepted and flushed, so a command cannot report success with
// its table cut short.
void WriteStandardOutput(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw ToolError(std::string("standard output: cannot write: ") + std::strerror(errno));
  }
}

// One parse feeds both forms, and a source without explanations is refused for either. The table
// returns early; only the index form goes on to demand a file name.
void BuildErrors(const BuildErrorsArgs& args) {
  std::string text = ReadInputFile(args.source);
  ErrorSourceParse parsed = ParseErrorSource(text, args.source);
  if (!parsed.ok()) throw ToolError(parsed.error);
  if (parsed.explanations.empty()) throw ToolError(args.source + ": the source explains no error code");
  if (args.markdown) {
    std::string table = ErrorTableMarkdown(parsed.explanations);
    if (args.output.empty()) {
      WriteStandardOutput(table);
    } else {
      WriteFileAtomically(args.output, table);
    }
    return;
  }
  // Only the table may go to standard output; the index needs its file.
  if (args.output.empty()) throw CLI::RequiredError("--output");
  WriteFileAtomically(args.output, BuildErrorIndex(parsed.explanations));
}

}  // namespace

// Each block keeps its arguments in a shared_ptr that the callback captures by value. CLI11 binds
// the options to the fields by reference and fills them while parsing, after this function has
// returned, so capturing a plain local by reference would leave both dangling.
void RegisterModuleCommands(CLI::App& app) {
  {
    auto args = std::make_shared<BuildModuleArgs>();
    CLI::App* sub = app.add_subcommand("build-module", "Build a language module (.LRM) from its text source");
    sub->add_option("SOURCE", args->source, "Text source (UTF-8), e.g. german.txt")->required();
    sub->add_option("-o,--output", args->output, "Module file to write, e.g. GERMAN.LRM")->required();
    sub->footer("Example: quillmar-make build-module german.txt -o GERMAN.LRM");
    sub->callback([args] { BuildModule(*args); });
  }
  {
    auto args = std::make_shared<DumpModuleArgs>();
    CLI::App* sub = app.add_subcommand("dump-module", "Write a language module back as its text source");
    sub->add_option("MODULE", args->module, "Module file (.LRM), or a file that carries one")->required();
    sub->add_option("-o,--output", args->output, "Source file to write (default: standard output)");
    sub->add_option("--offset", args->offset, "Byte offset of the module in the file (default 0)");
    sub->footer("Example: quillmar-make dump-module ENGLISH.LRM -o english.txt");
    sub->callback([args] { DumpModule(*args); });
  }
  {
    auto args = std::make_shared<BuildErrorsArgs>();
    CLI::App* sub = app.add_subcommand("build-errors", "Build the error explanation file listerrs.idx from its source");
    sub->add_option("SOURCE", args->source, "Text source: one 'code explanation' line per error code")->required();
    // Not marked as required, because --markdown works without it; BuildErrors raises CLI11's own
    // error for a missing option when the index has no file name.
    sub->add_option("-o,--output", args->output,
                    "File to write, normally listerrs.idx (with --markdown: default standard output)");
    sub->add_flag("--markdown", args->markdown, "Write the explanations as a Markdown table instead");
    sub->footer(
        "Example: quillmar-make build-errors listerrs.txt -o listerrs.idx\n"
        "         quillmar-make build-errors listerrs.txt --markdown");
    sub->callback([args] { BuildErrors(*args); });
  }
}

}  // namespace qm::tool
