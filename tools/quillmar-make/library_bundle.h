// bundle: a language module, a scrambled script and a library appended behind
// an installer's executable, closed by the trailer: a ProgramFile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qm::tool {

struct BundleArgs {
  std::string program;
  std::string module;   // optional
  std::string script;   // optional
  std::string library;  // optional
  std::string output;
  std::string key;      // empty: the ScrambleKey setting
  bool noCheck = false; // bundle a script that does not compile
};

void BundleCommand(const BundleArgs& args);

}  // namespace qm::tool
