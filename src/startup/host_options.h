// The host command line: quillmar [host options] [installer words ...].
//
// Words that begin with "--" are host options and are taken out (with their
// values: "--drive C=dir" or "--drive=C=dir"); a lone "--" ends the host
// options. Every other word, in order and untouched, is an installer word
// (-V, -?, -X, -DG2file, ON DRIVE D, SPEAK GERMAN, a script name ...).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host_machine.h"

namespace qm {

struct HostOptions {
  HostMachineRequest machine;
  bool help = false;
  bool version = false;
  // --uninstall RECORD [--dry-run]: reverse an install record instead of running.
  std::optional<std::filesystem::path> uninstall;
  bool dryRun = false;
  std::vector<std::string> installerWords;
};

struct HostOptionsResult {
  bool ok = true;
  HostOptions options;
  std::string error;  // one line naming the option
};

// `arguments` are the words after the program name.
HostOptionsResult ParseHostOptions(const std::vector<std::string>& arguments);

// Usage with examples, for --help.
std::string HostUsage(std::string_view programName);
// "quillmar 0.1.0", for --version.
std::string HostVersion(std::string_view programName);

}  // namespace qm
