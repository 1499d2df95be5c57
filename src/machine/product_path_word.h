// A host path given as the first installer word ("quillmar ~/old/disk1" or
// "quillmar ./SETUP.EXE"), the way people start other tools on a product.
// DOS script and library names never contain "/", so a word with "/" that
// names an existing folder, disk image or file can only mean the product's
// place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct ProductPathWord {
  std::filesystem::path folder;         // becomes drive A: (a folder, or a disk image)
  std::optional<std::string> fileName;  // the installer executable in it, as DOS sees its name
};

// Nothing when the word has no "/" or names nothing on the host.
std::optional<ProductPathWord> ReadProductPathWord(std::string_view word);

}  // namespace qm
