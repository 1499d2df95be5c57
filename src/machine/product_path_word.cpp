#include "machine/product_path_word.h"

#include <system_error>

#include "base/ascii_text.h"
#include "machine/dos_host_path.h"
#include "machine/media_image.h"

namespace qm {

std::optional<ProductPathWord> ReadProductPathWord(std::string_view word) {
  if (word.find('/') == std::string_view::npos) return std::nullopt;
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(word), error);
  if (error) return std::nullopt;
  if (std::filesystem::is_directory(path, error)) return ProductPathWord{path, std::nullopt};
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // A disk image is the disk in drive A: itself.
  const SourceKind kind = IdentifySource(path);
  if (kind == SourceKind::kFat || kind == SourceKind::kIso9660 || kind == SourceKind::kZip) {
    return ProductPathWord{path, std::nullopt};
  }
  ProductPathWord product{path.parent_path(), std::nullopt};
  // A name DOS cannot see is still found by the installer's own search of
  // the folder; only a visible one can be named as the ProgramFile.
  const std::string name = path.filename().string();
  if (IsDosVisibleHostName(name)) product.fileName = AsciiUpperCopy(name);
  return product;
}

}  // namespace qm
