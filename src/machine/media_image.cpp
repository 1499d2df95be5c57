/*
 * Turns the image files among a configuration's drive media into folders the drives can use. Each
 * medium is identified by content, mounted in a cache folder of its own, and replaced in the
 * drive's lists by the disks found there. Media, labels and images are parallel lists, so every
 * step adds to all three. Fetching a whole medium works afterwards, on the image and root that the
 * drive then reports.
 */
#include "machine/media_image.h"

#include <sys/stat.h>

#include <fstream>
#include <system_error>
#include <vector>

#include "machine/archive_image.h"
#include "machine/fat_image.h"
#include "machine/image_cache.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::vector<char>& bytes, std::string_view magic, std::size_t at = 0) {
  return bytes.size() >= at + magic.size() && std::string_view(bytes.data() + at, magic.size()) == magic;
}

// An empty zip is only its end record, in the last 22 bytes.
bool EndsAsZip(const fs::path& source, std::uint64_t size) {
  if (size < 22) return false;
  std::ifstream in(source, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(size - 22));
  std::vector<char> tail(4);
  return in.read(tail.data(), 4) && StartsWith(tail, "PK\x05\x06");
}

}  // namespace

SourceKind IdentifySource(const fs::path& source) {
  std::error_code ec;
  fs::file_status status = fs::status(source, ec);
  // A path whose status cannot be read counts as missing too.
  if (ec || !fs::exists(status)) return SourceKind::kMissing;
  if (fs::is_directory(status)) return SourceKind::kDirectory;
  if (!fs::is_regular_file(status)) return SourceKind::kUnknown;
  std::uint64_t size = fs::file_size(source, ec);
  std::ifstream in(source, std::ios::binary);
  std::vector<char> head(512);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Keeps only the bytes really read, so a short file is not judged by zero padding.
  head.resize(static_cast<std::size_t>(in.gcount()));
  // The first match wins: zip, then ISO 9660, then FAT. The size is used only if reading it
  // succeeded.
  if (StartsWith(head, "PK\x03\x04") || (!ec && EndsAsZip(source, size))) return SourceKind::kZip;
  if (ReadIsoVolume(source)) return SourceKind::kIso9660;
  if (LooksLikeFatBootSector(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()))) {
    return SourceKind::kFat;
  }
  return SourceKind::kUnknown;
}

ImageMount MountImage(const fs::path& image, SourceKind kind) {
  ImageMount mount;
  std::string error;
  auto cache = NewImageCacheFolder(error);
  if (!cache) {
    mount.error = "disk image \"" + image.string() + "\": " + error;
    return mount;
  }
  switch (kind) {
    case SourceKind::kFat: return MountFatImage(image, *cache);
    case SourceKind::kIso9660: return MountArchiveImage(image, ImageFormat::kIso9660, *cache);
    case SourceKind::kZip: return MountArchiveImage(image, ImageFormat::kZip, *cache);
    default: break;
  }
  mount.error = "\"" + image.string() + "\" is neither a directory nor a FAT, ISO 9660 or zip image";
  return mount;
}

std::string MountImageMedia(MachineConfig& config) {
  for (HostDrive& drive : config.drives) {
    std::vector<fs::path> media;
    std::vector<std::optional<std::string>> labels;
    std::vector<std::optional<ImageMedium>> images;
    for (std::size_t i = 0; i < drive.media.size(); ++i) {
      std::optional<std::string> given = i < drive.mediaLabels.size() ? drive.mediaLabels[i] : std::nullopt;
      // The drive's own label stands in for the first medium only.
      if (i == 0 && !given) given = drive.label;
      std::optional<ImageMedium> already = i < drive.mediaImages.size() ? drive.mediaImages[i] : std::nullopt;
      // A medium that already has its image is a cache folder by now, so a second run keeps it as
      // it is.
      SourceKind kind = already ? SourceKind::kDirectory : IdentifySource(drive.media[i]);
      // A missing path is kept without an error here.
      if (kind == SourceKind::kDirectory || kind == SourceKind::kMissing) {
        media.push_back(drive.media[i]);
        labels.push_back(i < drive.mediaLabels.size() ? drive.mediaLabels[i] : std::nullopt);
        images.push_back(std::move(already));
        continue;
      }
      ImageMount mount = MountImage(drive.media[i], kind);
      // This drive's lists are still untouched at this point, but drives earlier in the loop have
      // already been changed.
      if (!mount.error.empty()) return mount.error;
      // A zip of three disks is refused on a fixed drive, and so is any image listed beside
      // another medium.
      if (!drive.Removable() && (mount.disks.size() > 1 || drive.media.size() > 1)) {
        return "drive " + std::string(1, drive.letter) + ": is not a floppy drive, it holds one disk, and \"" +
               drive.media[i].string() + "\" holds " + std::to_string(mount.disks.size());
      }
      for (ImageDisk& disk : mount.disks) {
        media.push_back(disk.root);
        // A label given for the disk wins over the image's own.
        labels.push_back(given ? given : disk.label);
        images.push_back(std::move(disk.medium));
        // Only the first disk takes the given label: with "SETUP" given for a three-disk zip,
        // disks two and three keep their own.
        given.reset();
      }
    }
    drive.media = std::move(media);
    drive.mediaLabels = std::move(labels);
    drive.mediaImages = std::move(images);
  }
  return {};
}

bool FetchWholeMedium(const HostDrive& drive) {
  const ImageMedium* image = drive.Image();
  const fs::path* root = drive.Root();
  // Without an image, a fetcher or a root there is nothing to bring in, which counts as success.
  if (image == nullptr || image->fetcher == nullptr || root == nullptr) return true;
  std::error_code error;
  // The cache holds no links (the mount refused them), so the walk stays inside it.
  for (fs::recursive_directory_iterator it(*root, fs::directory_options::none, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    // The fetcher finds a member by the device and inode of its cache file, not by its path.
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) return false;
    if (!image->fetcher->Fetch(info.st_dev, info.st_ino)) return false;
  }
  // A walk that cannot start or advance ends the loop with the error set, so the result is false.
  return !error;
}

}  // namespace qm
