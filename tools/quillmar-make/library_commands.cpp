// The library subcommands: build-library, list, verify, extract, bundle.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "library_build.h"
#include "library_bundle.h"
#include "library_inspect.h"

namespace qm::tool {

// Each block declares one subcommand with its own argument record. CLI11 fills that record during
// parsing, after this function has returned, and then runs the callback of the subcommand that was
// given.
void RegisterLibraryCommands(CLI::App& app) {
  {
    struct Args {
      std::string manifest;
      std::string output;
      BuildLibraryOptions options;
      // Kept as text so that an empty string can mean the option was not given.
      std::string level;
    };
    // The options are bound to fields of this record by reference, so it must outlive this
    // function. The callback captures the shared pointer by value, which keeps the record alive as
    // long as the subcommand exists. A plain local would leave the bindings dangling.
    auto args = std::make_shared<Args>();
    CLI::App* sub = app.add_subcommand("build-library", "Build a product library (.PVL or .001 ...) from a TOML manifest");
    sub->add_option("MANIFEST", args->manifest, "Library manifest (see docs/library-manifest.md)")->required();
    sub->add_option("-o,--output", args->output, "Folder for the library (and one DISKn folder per volume)")->required();
    sub->add_flag("-q,--quiet", args->options.quiet, "Print nothing on success");
    sub->add_option("-j,--jobs", args->options.jobs, "Members and segments packed at once (default: one per processor)")
        ->check(CLI::Range(1u, 4096u));
    sub->add_option("--level", args->level,
                    "Packing level of every member: exact (the smallest the format allows) or fast (quick iteration); "
                    "default: each member's level in the manifest, exact unless given")
        ->check(CLI::IsMember({"exact", "fast"}));
    sub->add_flag("--images", args->options.images,
                  "Also write each volume as a floppy image (DISK1.IMA ...) with its label and DISK.ID (needs mtools)");
    sub->footer("Example: quillmar-make build-library examples/product/manifest.toml -o out --images");
    sub->callback([args] {
      BuildLibraryOptions options = args->options;
      // Without --level the option stays unset and the levels in the manifest apply. IsMember has
      // already refused other words, so anything that is not "fast" here is "exact".
      if (!args->level.empty()) options.level = args->level == "fast" ? PackLevel::kFast : PackLevel::kExact;
      BuildLibraryCommand(args->manifest, args->output, options);
    });
  }
  // list and verify take the same arguments and share this type, but each block below creates its
  // own instance, so parsing one never fills the other.
  struct InspectArgs {
    std::string library;
    bool json = false;
  };
  {
    auto args = std::make_shared<InspectArgs>();
    CLI::App* sub = app.add_subcommand("list", "List a library's header, volumes and members");
    sub->add_option("LIBRARY", args->library, "A .PVL file, a first volume (.001) or an installer carrying a library")->required();
    sub->add_flag("--json", args->json, "One JSON object instead of the tables");
    sub->callback([args] { ListLibraryCommand(args->library, args->json); });
  }
  {
    auto args = std::make_shared<InspectArgs>();
    CLI::App* sub = app.add_subcommand("verify", "Unpack every member and check its size and CRC");
    sub->add_option("LIBRARY", args->library, "A .PVL file, a first volume (.001) or an installer carrying a library")->required();
    sub->add_flag("--json", args->json, "One JSON object instead of the table");
    sub->footer("Exits with 1 when any member fails.");
    sub->callback([args] { VerifyLibraryCommand(args->library, args->json); });
  }
  {
    struct Args {
      std::string library;
      std::vector<std::string> patterns;
      // Stays in force when --to is absent, because CLI11 writes a bound variable only when its
      // option is given.
      std::string to = ".";
    };
    auto args = std::make_shared<Args>();
    CLI::App* sub = app.add_subcommand("extract", "Unpack members to a host folder, with their dates");
    sub->add_option("LIBRARY", args->library, "A .PVL file, a first volume (.001) or an installer carrying a library")->required();
    // Takes any number of values. None at all leaves the vector empty, which ExtractLibraryCommand
    // turns into the single pattern *.*.
    sub->add_option("PATTERN", args->patterns, "Member name patterns as the installer matches them (default *.*)");
    sub->add_option("--to", args->to, "Folder to write the members into (default: the current folder)");
    sub->footer("Example: quillmar-make extract DISK1/PRODUCT.001 '*.TXT' README --to unpacked");
    sub->callback([args] { ExtractLibraryCommand(args->library, args->patterns, args->to); });
  }
  {
    // BundleArgs is bound directly, with no local record in between. The three parts are each
    // optional to the parser; the rule that at least one must be present is enforced in
    // BundleCommand.
    auto args = std::make_shared<BundleArgs>();
    CLI::App* sub = app.add_subcommand("bundle", "Append a language module, a script and a library behind an installer");
    sub->add_option("--exe", args->program, "The installer's executable")->required();
    sub->add_option("--module", args->module, "Language module (.LRM) to carry");
    sub->add_option("--script", args->script, "Installation script to carry, scrambled (plain or already scrambled)");
    sub->add_option("--library", args->library, "Library to carry (.PVL or a first volume)");
    sub->add_option("-o,--output", args->output, "The ProgramFile to write")->required();
    // Bound as text, not as a number, so that an empty value can select the default. BundleCommand
    // resolves it only when a script is being bundled.
    sub->add_option("--key", args->key,
                    "ScrambleKey, 0-255 in decimal or as 0x.. (default: the QUILLMAR_SCRAMBLE_KEY setting, else 0xB7)");
    sub->add_flag("--no-check", args->noCheck, "Carry the script even when it does not compile");
    sub->footer("Example: quillmar-make bundle --exe QUILLMAR.EXE --module ENGLISH.LRM --script INSTALL.INF "
                "--library PRODUCT.PVL -o INSTALL.EXE");
    sub->callback([args] { BundleCommand(*args); });
  }
}

}  // namespace qm::tool
