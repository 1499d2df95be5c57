/*
 * Writes the input as an image file in a fresh folder, mounts it as floppy drive A and reads the
 * disks through the DOS file calls, then compares the folder and the image with their state before
 * mounting. A refusal to mount is a valid result if it is one line that names the image. Problems
 * travel as text, with an empty string for success, and the first one found is kept. The order
 * matters: the snapshot follows the last change made here to the image, and the cache is removed
 * before the final comparison.
 */
#include "media_image_check.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "scratch_tree.h"
#include "machine/archive_image.h"
#include "machine/dos_attributes.h"
#include "machine/dos_files.h"
#include "machine/dos_find.h"
#include "machine/dos_path.h"
#include "machine/fat_image.h"
#include "machine/image_cache.h"
#include "machine/machine_config.h"
#include "machine/media_image.h"

namespace qm::fuzz {
namespace {

namespace fs = std::filesystem;

// 4 MiB. A larger claim leaves the image as short as it was written, so a few input bytes cannot
// demand a huge file.
constexpr std::uint64_t kLongestExtension = 4u << 20;
constexpr int kDeepestFolder = 16;
constexpr std::size_t kMostEntries = 4000;  // bounds the time one input takes
constexpr std::size_t kReadBlock = 65536;
constexpr const char* kImageName = "image.bin";
constexpr std::size_t kIsoSystemArea = 32768;
// Two literals, because in one the C, the D and the digits would be read as part of the hex
// escape. The length is 1 + 5 = 6.
constexpr std::string_view kVolumeDescriptor("\x01" "CD001", 6);
constexpr const char* kBesideName = "BESIDE.TXT";

// An unreadable file gives an empty string, so an image that held bytes and has gone shows up as
// changed.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names of one level only, without contents. A folder that cannot be opened gives an empty set
// instead of an exception.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

// Points TMPDIR into the scene while one input is checked, so that the
// image cache is made where it can be watched; the old value comes back.
class TemporaryFolderSetting {
 public:
  explicit TemporaryFolderSetting(const fs::path& folder) {
    // Copied before setenv runs, since that may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderSetting() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
  TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

 private:
  // Empty when the variable was not set at all, which is restored differently from a variable set
  // to an empty string.
  std::optional<std::string> old_;
};

// A fresh folder holding the image file and a file beside it.
class Scene {
 public:
  // mkdtemp replaces the X characters in place, so it needs a string it can write to. If it fails
  // the root stays empty, Ok() is false and the destructor removes nothing.
  Scene() {
    std::string pattern = (fs::temp_directory_path() / "qmimage.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root_ = pattern;
  }
  ~Scene() {
    if (!root_.empty()) RemoveScratchTree(root_);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool Ok() const { return !root_.empty(); }
  const fs::path& Root() const { return root_; }
  fs::path Image() const { return root_ / kImageName; }

 private:
  fs::path root_;
};

// The bytes a FAT boot sector or an ISO primary volume says the image holds.
std::uint64_t ClaimedBytes(std::span<const std::uint8_t> bytes, const fs::path& image, SourceKind kind) {
  // The boot sector is at the front of the input, while the ISO volume is read from the file,
  // where a missing system area has been filled in. An answer of 0 means no known claim and leaves
  // the image as it is.
  if (kind == SourceKind::kFat) {
    std::string problem;
    const auto geometry = ParseFatBootSector(bytes.first(std::min<std::size_t>(bytes.size(), 512)), problem);
    // Multiplied in 64 bits. A floppy of 2880 sectors of 512 bytes claims 1,474,560.
    return geometry ? std::uint64_t{geometry->totalSectors} * geometry->bytesPerSector : 0;
  }
  if (kind == SourceKind::kIso9660) {
    const auto volume = ReadIsoVolume(image);
    return volume ? volume->bytes : 0;
  }
  return 0;
}

// NAME.EXT as DOS spells it: one to eight characters, then optionally a dot
// and one to three more; upper case, no blanks, no characters DOS refuses.
bool IsDosName(std::string_view name) {
  // Only the first dot divides the name. In A.B.C the extension is B.C, which passes the length
  // test and is then refused for its dot.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  for (std::string_view part : {base, extension}) {
    for (char c : part) {
      const auto u = static_cast<unsigned char>(c);
      // Compared as unsigned, because characters from 0x80 up would be negative where char is
      // signed and be taken for control characters.
      if (u <= 0x20 || u == 0x7F || (c >= 'a' && c <= 'z')) return false;
      if (std::string_view("\"*+,./:;<=>?[\\]|").find(c) != std::string_view::npos) return false;
    }
  }
  return true;
}

// Made anew for each disk, so the entry count and the finding belong to one disk.
class DiskWalk {
 public:
  DiskWalk(DosFileSystem& dos, std::size_t disk, MediaImageOutcome* outcome)
      : dos_(dos), disk_(disk), outcome_(outcome) {}

  // Every folder and file below folder ("A:\" or "A:\DIR\"); false with
  // finding_ set at the first thing that does not hold.
  bool Folder(const std::string& folder, int depth) {
    // The root is depth 0. The limit ends the walk on a damaged image whose folder contains
    // itself.
    if (depth > kDeepestFolder) return true;
    std::vector<FindEntry> entries;
    FindData found;
    // Without these bits a DOS search leaves out folders and hidden or system files.
    const std::uint8_t mask = kDosAttrDirectory | kDosAttrHidden | kDosAttrSystem | kDosAttrReadOnly;
    for (DosError e = dos_.FindFirst(folder + "*.*", mask, found); e == DosError::kNone; e = dos_.FindNext(found)) {
      if (found.entry.name == "." || found.entry.name == "..") continue;
      // Collected first, so that this search is over before files are opened and subfolders are
      // searched.
      entries.push_back(found.entry);
      // Counts across the whole disk, not per folder.
      if (++seen_ > kMostEntries) return true;
    }
    for (const FindEntry& entry : entries) {
      if (!IsDosName(entry.name)) return Fail("the name \"" + entry.name + "\" in " + folder + " is no 8.3 name");
      const std::string path = folder + entry.name;
      if ((entry.attribute & kDosAttrDirectory) != 0) {
        if (!Folder(path + "\\", depth + 1)) return false;
      } else if (DosDeviceOf(entry.name) != DosDevice::kNone) {
        continue;  // as in DOS, a device answers to its name (CLOCK$.TXT) whatever the disk holds
      } else if (!File(path, entry.size)) {
        return false;
      }
    }
    return true;
  }

  const std::string& Finding() const { return finding_; }

 private:
  bool Fail(std::string what) {
    finding_ = std::move(what);
    return false;
  }

  // Read whole, as many bytes as its size, or refused as a read fault.
  bool File(const std::string& path, std::uint32_t size) {
    DosResult<DosHandle> opened = dos_.Open(path, DosAccess::kRead);
    if (!opened) {
      if (opened.Error() == DosError::kGeneralFailure) return true;  // the image cannot give it
      return Fail(path + " is listed but opening it answers error " + std::to_string(DosErrorCode(opened.Error())));
    }
    std::vector<std::uint8_t> block(kReadBlock);
    std::uint64_t total = 0;
    bool failed = false;
    // Reads on when the size has been reached, so that surplus bytes are noticed, and stops as
    // soon as there are too many, so that an endless file ends. A file of 70,000 bytes takes reads
    // of 65,536 and 4,464 and one that gives nothing.
    while (total <= size) {
      DosResult<std::size_t> got = dos_.Read(*opened, block);
      if (!got) {
        failed = true;
        break;
      }
      if (*got == 0) break;
      total += *got;
    }
    // Closed before the result is judged, because an early return would leave the handle open for
    // the count in CheckMounted.
    dos_.Close(*opened);
    if (!failed && total != size) {
      return Fail(path + " shows " + std::to_string(size) + " bytes but reads " + std::to_string(total));
    }
    if (!failed && outcome_ != nullptr) outcome_->files.push_back(std::to_string(disk_ + 1) + " " + path);
    return true;
  }

  DosFileSystem& dos_;
  std::size_t disk_;
  MediaImageOutcome* outcome_;
  std::string finding_;
  std::size_t seen_ = 0;
};

std::string CheckMounted(const HostDrive& drive, MediaImageOutcome* outcome) {
  DosFileSystem dos;
  if (dos.SetDrive(drive) != DosError::kNone) return "the mounted drive cannot be set";
  for (std::size_t disk = 0; disk < drive.media.size(); ++disk) {
    dos.InsertMedium(drive.letter, disk);
    DosResult<std::optional<std::string>> label = dos.VolumeLabel(drive.letter);
    if (label && *label && ((*label)->empty() || (*label)->size() > 12)) {
      return "the volume label \"" + **label + "\" is no DOS label";
    }
    // A disk without a label gets an empty string, so that the labels stay in step with the disk
    // numbers.
    if (outcome != nullptr) outcome->labels.push_back(label && *label ? **label : std::string());
    DiskWalk walk(dos, disk, outcome);
    if (!walk.Folder(std::string{drive.letter, ':', '\\'}, 0)) {
      return "disk " + std::to_string(disk + 1) + ": " + walk.Finding();
    }
  }
  // Asked after the last disk, so that a handle left from any of them counts.
  if (dos.OpenHandleCount() != 0) return "a handle stayed open";
  return {};
}

}  // namespace

bool CheckMediaImageInput(const std::uint8_t* data, std::size_t size, std::string* finding,
                          MediaImageOutcome* outcome) {
  auto fail = [&](std::string what) {
    if (finding != nullptr) *finding = std::move(what);
    return false;
  };
  Scene scene;
  if (!scene.Ok()) return true;  // no temporary folder: nothing to check against
  const fs::path image = scene.Image();
  // An input that starts with a primary volume descriptor is an ISO image
  // without its system area.
  const std::span<const std::uint8_t> bytes(data, size);
  const bool volumeFirst = size >= kVolumeDescriptor.size() &&
                           std::equal(kVolumeDescriptor.begin(), kVolumeDescriptor.end(), bytes.begin());
  {
    // The enclosing block closes both files, so their bytes are written out before the image is
    // identified and measured.
    std::ofstream out(image, std::ios::binary);
    if (volumeFirst) out << std::string(kIsoSystemArea, '\0');
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::ofstream(scene.Root() / kBesideName) << "beside";
  }
  const std::uint64_t written = size + (volumeFirst ? kIsoSystemArea : 0);
  const std::uint64_t claimed = ClaimedBytes(bytes, image, IdentifySource(image));
  // Growing the file lets a short input stand for a full-size disk. The image is never cut, since
  // the claim must exceed what was written.
  if (claimed > written && claimed <= kLongestExtension) {
    std::error_code ec;
    fs::resize_file(image, claimed, ec);
  }
  // Taken after the resize, which would otherwise look like a change made by mounting.
  const std::string imageBefore = ReadFile(image);
  const std::set<std::string> before = Names(scene.Root());

  std::string problem;
  {
    // Set only after the scene exists, and undone at the end of this block.
    TemporaryFolderSetting temporary(scene.Root());
    MachineConfig config;
    HostDrive drive;
    drive.letter = 'A';
    drive.kind = DriveKind::kFloppy;
    drive.media = {image};
    config.drives.push_back(drive);
    const std::string error = MountImageMedia(config);
    // Asked for before the removal, because the path is needed to leave the cache out of the
    // comparison and then to see that it is gone.
    const std::optional<fs::path> cache = ImageCacheRoot();
    if (outcome != nullptr) outcome->refusal = error;
    if (!error.empty()) {
      if (error.find('\n') != std::string::npos) problem = "the refusal is more than one line: " + error;
      if (error.find(image.string()) == std::string::npos) problem = "the refusal does not name the image: " + error;
    } else if (config.drives.front().media.empty()) {
      problem = "the image mounted without a disk";
    } else {
      // The mounted disks are in config; drive was copied into it and still lists the image file.
      problem = CheckMounted(config.drives.front(), outcome);
    }
    // What appeared beside the image is the cache folder and nothing else.
    std::set<std::string> now = Names(scene.Root());
    if (cache) now.erase(cache->filename().string());
    if (problem.empty() && now != before) problem = "a file appeared or went beside the image";
    // Runs even when a problem was found, so that no cache is carried over to the next input.
    RemoveImageCacheFromSignal();
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link left in the cache's place also
    // counts.
    if (problem.empty() && cache && fs::exists(fs::symlink_status(*cache, ec))) problem = "the image cache stayed";
  }
  if (!problem.empty()) return fail(problem);
  // Compared after the removal, so that damage done by the cleanup is noticed as well.
  if (ReadFile(image) != imageBefore) return fail("the image file changed");
  if (Names(scene.Root()) != before) return fail("the image cache left something behind");
  return true;
}

}  // namespace qm::fuzz
