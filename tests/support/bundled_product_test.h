// A fixture for runs of the real binary: a temporary folder, and a script
// bundled in it behind quillmar with the English module. For test targets
// that define QUILLMAR_MAKE_PATH, QUILLMAR_PATH and QUILLMAR_DATA_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bundled_product.h"
#include "temp_folder.h"

namespace qm::test_support {

class BundledProductTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    root_ = temp_.Path();
  }

  // The folder holding SETUP.EXE: the installer bundled with the script.
  std::filesystem::path Bundled(const std::string& script) {
    const BundledProduct product = BundleProduct(root_, script, QUILLMAR_MAKE_PATH, QUILLMAR_PATH, QUILLMAR_DATA_DIR);
    EXPECT_EQ(product.made.exitCode, 0) << product.made.err;
    return product.directory;
  }

  TempFolder temp_{"qm-bundled"};
  std::filesystem::path root_;
};

}  // namespace qm::test_support
