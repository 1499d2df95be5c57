/*
 * Builds one output file from an installer executable and up to three appended parts. Each part is
 * read and checked in turn and placed in an AppendedParts value, which BuildProgramFile then lays
 * out, reporting the offsets through the trailer it returns. Any failure throws ToolError before
 * the write at the end, so a rejected input leaves the output path untouched.
 */
#include "library_bundle.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "commands.h"
#include "library/library_trailer.h"
#include "library/library_writer.h"
#include "library/scramble.h"
#include "library_host_files.h"
#include "library_open.h"
#include "messages/language_module_file.h"
#include "output_file.h"
#include "script_check_report.h"

namespace qm::tool {

namespace fs = std::filesystem;

void BundleCommand(const BundleArgs& args) {
  if (args.module.empty() && args.script.empty() && args.library.empty()) {
    throw ToolError("bundle: give at least one of --module, --script and --library");
  }
  std::vector<std::uint8_t> program = ReadHostFile(args.program);
  {
    SpanByteSource source(program);
    if (LocateLibraryTrailer(source)) {
      throw ToolError(args.program + ": already ends with a library trailer; give the installer without appended parts");
    }
  }
  AppendedParts parts;
  parts.program = program;

  std::vector<std::uint8_t> module;
  if (!args.module.empty()) {
    // The module's bytes are parsed here only to reject an unusable file. What gets bundled is the
    // raw bytes as read, together with the name field made from the file name without its folders.
    module = ReadHostFile(args.module);
    ModuleLoadResult loaded = ReadLanguageModule(module, 0);
    if (loaded.status != ModuleLoadStatus::kLoaded) {
      throw ToolError(args.module + ": not a usable language module: " + loaded.detail);
    }
    std::optional<std::string> field = MakeModuleField(fs::path(args.module).filename().string());
    if (!field) throw ToolError(args.module + ": the module's file name must be an 8.3 name such as ENGLISH.LRM");
    parts.module = AppendedModule{module, *field};
  }

  if (!args.script.empty()) {
    std::uint8_t key = ResolveScrambleKey(args.key);
    // The check sees the script exactly as read, plain or scrambled, so it has to come before the
    // conversion below.
    std::vector<std::uint8_t> script = ReadHostFile(args.script);
    // An installer that cannot compile its own script helps nobody.
    if (!args.noCheck && !ReportScriptCheck(args.script, script, key, {})) {
      throw ToolError(args.script + ": the script does not compile; nothing written (--no-check bundles it anyway)");
    }
    // A script already in its separate scrambled form is taken back to plain text first.
    if (std::optional<std::vector<std::uint8_t>> plain = UnscrambleScriptFile(script, key)) script = std::move(*plain);
    // By now the script is plain text whichever form it came in, so this scrambles it exactly once
    // under the key.
    ScrambleInPlace(std::span<std::uint8_t>(script), key);
    parts.scrambledScript = std::move(script);
  }

  if (!args.library.empty()) {
    OpenedLibrary library = OpenHostLibrary(args.library);
    AppendedLibrary appended;
    appended.header = library.image.header;
    appended.members = ReadPackedMembers(library);
    parts.library = std::move(appended);
  }

  BuiltProgramFile built = BuildProgramFile(parts);
  if (built.status != BuildStatus::kOk) throw ToolError(args.output + ": " + built.detail);
  // The bundled installer stays runnable when the executable it was built on is.
  std::error_code statError;
  auto permissions = std::filesystem::status(args.program, statError).permissions();
  // The program's permission bits are carried over and owner read and write are added: 0555
  // becomes 0755. If the status query fails, 0644 is used.
  unsigned mode = statError ? 0644u : static_cast<unsigned>(permissions) & 0777u;
  WriteFileAtomically(args.output, built.bytes, mode | 0600u);
  std::printf("%s: %zu bytes (installer %zu", args.output.c_str(), built.bytes.size(), program.size());
  if (parts.module) std::printf(", module at %lu", static_cast<unsigned long>(built.trailer.moduleOffset));
  if (parts.scrambledScript) std::printf(", script at %lu", static_cast<unsigned long>(built.trailer.offsets.script));
  if (parts.library) std::printf(", library data at %lu", static_cast<unsigned long>(built.trailer.offsets.data));
  std::printf(")\n");
}

}  // namespace qm::tool
