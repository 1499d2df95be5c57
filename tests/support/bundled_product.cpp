#include "bundled_product.h"

namespace qm::test_support {

BundledProduct BundleProduct(const std::filesystem::path& root, const std::string& script,
                             const std::string& makePath, const std::string& quillmarPath,
                             const std::string& dataDir) {
  BundledProduct product;
  product.directory = root / "product";
  std::filesystem::create_directories(product.directory);
  const std::filesystem::path scriptFile = root / "setup.inf";
  WriteFile(scriptFile, script);
  // --no-check: tests bundle scripts that do not compile on purpose, to see
  // what the installer makes of them.
  product.made = RunIn(root, makePath,
                       {"bundle", "--no-check", "--exe", quillmarPath, "--module", dataDir + "/ENGLISH.LRM", "--script",
                        scriptFile.string(), "-o", (product.directory / "SETUP.EXE").string()});
  return product;
}

}  // namespace qm::test_support
