// A product for runs of the real binary: a script bundled behind the quillmar
// executable with the English module, as SETUP.EXE in root/product.
#pragma once

#include <filesystem>
#include <string>

#include "host_process.h"

namespace qm::test_support {

struct BundledProduct {
  std::filesystem::path directory;  // holds SETUP.EXE
  Outcome made;                     // how quillmar-make bundle ended
};

BundledProduct BundleProduct(const std::filesystem::path& root, const std::string& script,
                             const std::string& makePath, const std::string& quillmarPath,
                             const std::string& dataDir);

}  // namespace qm::test_support
