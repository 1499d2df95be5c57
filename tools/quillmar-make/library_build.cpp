#include "library_build.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "library_images.h"
#include "library/codec/crc32.h"
#include "library/codec/implode.h"
#include "library/disk_identification.h"
#include "library/library_writer.h"
#include "library_host_files.h"
#include "library_manifest.h"
#include "machine/dos_datetime.h"
#include "output_file.h"

namespace qm::tool {

namespace fs = std::filesystem;

namespace {

std::string Line(const LibraryManifest& manifest, int line) { return manifest.file + ":" + std::to_string(line) + ": "; }

MemberData PackMember(const ManifestMember& member, const std::vector<std::uint8_t>& data) {
  MemberData packed;
  MemberRecord& record = packed.record;
  record.name = member.name;
  record.attributes = member.attributes;
  record.unpackedSize = static_cast<std::uint32_t>(data.size());
  record.crc = Crc32(data);
  record.groups = member.groups;
  record.queueTogether = member.queueTogether;
  record.destination = member.destination;
  record.defaultQueueFlags = member.queueFlags;
  switch (member.packing.choice) {
    case PackingChoice::kAuto: {
      PackedData best = PackBest(data);
      record.packingFlags = best.packing == Packing::kImploded ? kPackingImploded : kPackingStored;
      packed.packed = std::move(best.bytes);
      break;
    }
    case PackingChoice::kImplode:
      record.packingFlags = kPackingImploded;
      packed.packed = Implode(data, member.packing.literals, member.packing.dictionary);
      break;
    case PackingChoice::kStored:
      record.packingFlags = kPackingStored;
      packed.packed = data;
      break;
  }
  return packed;
}

DosDateTime StampOf(const ManifestMember& member) {
  if (member.date) return DosDateTime{*member.date, member.time.value_or(0)};
  struct stat info {};
  if (::stat(member.source.c_str(), &info) != 0) throw ToolError(member.source.string() + ": cannot read its date");
  return DosDateTimeFromHost(info.st_mtime);
}

std::string DiskIdText(const LibraryManifest& manifest, const ManifestVolume& volume) {
  return MakeDiskIdText(manifest.title, manifest.version, volume.diskName);
}

struct OutputFile {
  fs::path path;
  std::vector<std::uint8_t> bytes;
};

// Writes every file or none: a failure removes the files this run wrote.
void WriteAll(const std::vector<OutputFile>& files) {
  std::vector<fs::path> written;
  try {
    for (const OutputFile& file : files) {
      std::error_code error;
      fs::create_directories(file.path.parent_path(), error);
      if (error) throw ToolError(file.path.parent_path().string() + ": cannot create folder: " + error.message());
      WriteFileAtomically(file.path, file.bytes);
      written.push_back(file.path);
    }
  } catch (const ToolError&) {
    std::error_code ignored;
    for (const fs::path& path : written) fs::remove(path, ignored);
    throw;
  }
}

}  // namespace

void BuildLibraryCommand(const fs::path& manifestPath, const fs::path& outputDirectory, bool quiet, bool images) {
  LibraryManifest manifest = ReadLibraryManifest(manifestPath);

  std::vector<MemberData> members;
  std::uint64_t unpackedTotal = 0;
  for (const ManifestMember& member : manifest.members) {
    std::vector<std::uint8_t> data = ReadHostFile(member.source);
    if (data.size() > kLargestLibraryFile) {
      throw ToolError(Line(manifest, member.line) + member.source.string() + " is larger than a DOS file can be");
    }
    unpackedTotal += data.size();
    MemberData packed = PackMember(member, data);
    DosDateTime stamp = StampOf(member);
    packed.record.date = stamp.date;
    packed.record.time = stamp.time;
    members.push_back(std::move(packed));
  }

  LibraryHeader header;
  header.title = manifest.title;
  header.version = manifest.version;
  header.builderText = "quillmar-make " QUILLMAR_VERSION;
  header.diskIdMode = manifest.diskId ? 1 : 0;
  header.driveRequirement = manifest.requireFixedDrive ? kRequireFixedDrive : 0;
  header.defaultDirectory = manifest.defaultDirectory;
  header.builderNote = manifest.name;
  header.destinations = manifest.destinations;

  std::vector<std::uint64_t> capacities;
  for (const ManifestVolume& volume : manifest.volumes) {
    header.volumes.push_back(VolumeEntry{volume.diskName, volume.label, 0, 0});
    std::uint64_t diskIdSize = 0;
    if (manifest.diskId) {
      std::string text = DiskIdText(manifest, volume);
      if (text.size() > kDiskIdReadLimit) {
        throw ToolError(Line(manifest, volume.line) + "DISK.ID would be " + std::to_string(text.size()) +
                        " bytes (title, version and disk name); the installer reads only " + std::to_string(kDiskIdReadLimit));
      }
      diskIdSize = (text.size() + volume.cluster - 1) / volume.cluster * volume.cluster;
    }
    if (!volume.size) {
      capacities.push_back(kNoCapacityLimit);
      continue;
    }
    if (*volume.size < volume.reserve + diskIdSize + volume.cluster) {
      throw ToolError(Line(manifest, volume.line) + "the disk holds " + std::to_string(*volume.size) +
                      " bytes: nothing is left for the library after the reserve and DISK.ID");
    }
    std::uint64_t available = *volume.size - volume.reserve - diskIdSize;
    capacities.push_back(available / volume.cluster * volume.cluster);
  }

  BuiltLibrary built = BuildLibraryFiles(header, members, capacities);
  switch (built.status) {
    case BuildStatus::kOk: break;
    case BuildStatus::kFirstVolumeTooSmall:
      throw ToolError(Line(manifest, manifest.volumes.front().line ? manifest.volumes.front().line : manifest.libraryLine) + built.detail);
    case BuildStatus::kDoesNotFit:
      throw ToolError(Line(manifest, manifest.volumes.back().line) + built.detail + "; add a [[volume]] or give more size");
    case BuildStatus::kTooLarge:
    case BuildStatus::kBadInput:
      throw ToolError(manifest.file + ": " + built.detail);
  }

  std::vector<OutputFile> outputs;
  std::vector<VolumeImage> volumeImages;
  for (std::size_t v = 0; v < built.files.size(); ++v) {
    char name[32];
    char folder[32];
    if (manifest.volumeFiles) {
      std::snprintf(name, sizeof name, "%s.%03zu", manifest.name.c_str(), v + 1);
      std::snprintf(folder, sizeof folder, "DISK%zu", v + 1);
    } else {
      std::snprintf(name, sizeof name, "%s.PVL", manifest.name.c_str());
      folder[0] = '\0';
    }
    fs::path directory = folder[0] ? outputDirectory / folder : outputDirectory;
    // The disk's image is named after its folder: DISK1.IMA, or NAME.IMA for a single .PVL.
    VolumeImage image{outputDirectory / (std::string(folder[0] ? folder : manifest.name.c_str()) + ".IMA"),
                      v < manifest.volumes.size() ? manifest.volumes[v].label : std::string(), {}, 0};
    image.files.push_back(directory / name);
    image.bytes += built.files[v].size();
    outputs.push_back({directory / name, std::move(built.files[v])});
    if (manifest.diskId) {
      std::string text = DiskIdText(manifest, manifest.volumes[v]);
      outputs.push_back({directory / std::string(kDiskIdFileName), std::vector<std::uint8_t>(text.begin(), text.end())});
      image.files.push_back(directory / std::string(kDiskIdFileName));
      image.bytes += text.size();
    }
    volumeImages.push_back(std::move(image));
  }
  WriteAll(outputs);
  if (images) WriteVolumeImages(volumeImages);

  if (!quiet) {
    std::uint64_t packedTotal = 0;
    for (const MemberData& member : members) packedTotal += member.packed.size();
    std::printf("%s: %zu members, %llu bytes packed to %llu\n", manifestPath.string().c_str(), members.size(),
                static_cast<unsigned long long>(unpackedTotal), static_cast<unsigned long long>(packedTotal));
    for (const OutputFile& file : outputs) {
      std::printf("  %s (%zu bytes)\n", file.path.string().c_str(), file.bytes.size());
    }
    if (images) {
      for (const VolumeImage& image : volumeImages) {
        std::printf("  %s (floppy image%s%s)\n", image.image.string().c_str(), image.label.empty() ? "" : ", label ",
                    image.label.c_str());
      }
    }
  }
}

}  // namespace qm::tool
