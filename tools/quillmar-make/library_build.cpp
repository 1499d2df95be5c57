/*
 * Turns a library manifest into finished volume files in three stages. Members are packed on a
 * pool of workers and their bytes spooled in manifest order, because the layout needs the packed
 * sizes before it can divide anything. The layout then cuts one continuous stream, the data tag
 * followed by the spooled members, into a range for each volume. Those ranges are written out with
 * any DISK.ID files, and the whole set is committed together. Floppy images and the printed
 * summary come last, from the committed files.
 */
#include "library_build.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "library_images.h"
#include "library/codec/work_pool.h"
#include "library/disk_identification.h"
#include "library/library_writer.h"
#include "library_host_files.h"
#include "library_manifest.h"
#include "member_packing.h"
#include "machine/signal_cleanup.h"
#include "output_file.h"
#include "spool_file.h"

namespace qm::tool {

namespace fs = std::filesystem;

namespace {

// What the members being packed at once may take in memory together (at
// least one member is always packed).
constexpr std::size_t kPackingMemory = 40u << 20;

// The tag is stored as one length byte followed by its characters, and it takes up the first
// positions of the stream that the volumes divide.
std::vector<std::uint8_t> DataTagBytes() {
  std::vector<std::uint8_t> tag{static_cast<std::uint8_t>(kDataTag.size())};
  tag.insert(tag.end(), kDataTag.begin(), kDataTag.end());
  return tag;
}

std::string Line(const LibraryManifest& manifest, int line) { return manifest.file + ":" + std::to_string(line) + ": "; }

// Both the size check and the writing of DISK.ID use this text, so the space set aside matches
// what is written.
std::string DiskIdText(const LibraryManifest& manifest, const ManifestVolume& volume) {
  return MakeDiskIdText(manifest.title, manifest.version, volume.diskName);
}

// Packs every member on the pool, a bounded number at a time, and appends
// their packed bytes in manifest order to `stream`; returns the records.
std::vector<MemberRecord> PackMembers(const LibraryManifest& manifest, const BuildLibraryOptions& options,
                                      SpoolFile& stream, std::vector<std::uint64_t>& packedSizes,
                                      std::uint64_t& unpackedTotal) {
  // A worker fills the slot under the mutex and the collecting thread moves it out. An exception
  // travels in the slot because it has to be rethrown on that other thread.
  struct Slot {
    std::optional<PackedMember> packed;
    std::exception_ptr error;
    bool done = false;
  };
  const std::size_t count = manifest.members.size();
  std::vector<Slot> slots(count);
  std::vector<std::size_t> footprint(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(manifest.members[i].source, error);
    // A size that cannot be read counts as 0 here instead of ending the build; the member is still
    // submitted for packing.
    footprint[i] = PackingFootprint(error ? 0 : size);
  }
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<bool> failed{false};

  // hardware_concurrency may return 0 when the count is unknown, so at least one worker is asked
  // for.
  const unsigned workers = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  // Declared after the slots, so its workers stop before the slots go.
  codec::WorkPool pool(workers);
  // A member stays in flight until its result is collected, not just until it is packed. With 4
  // workers, up to 8 members are packed, queued or waiting to be collected.
  const std::size_t maxInFlight = std::size_t{workers} * 2;
  std::size_t submitted = 0;
  std::size_t inFlight = 0;
  std::size_t memoryInFlight = 0;

  std::vector<MemberRecord> records;
  try {
    for (std::size_t next = 0; next < count; ++next) {
      // Members are submitted in manifest order until the count or the memory limit stops them.
      // With footprints of 25, 10 and 8 MiB the first two go in (35), and the third waits (43 is
      // over 40) until the first is collected. With nothing in flight the memory limit is passed
      // over, so an oversized member still runs and the wait below has a submitted member to wait
      // for.
      while (submitted < count && inFlight < maxInFlight &&
             (inFlight == 0 || memoryInFlight + footprint[submitted] <= kPackingMemory)) {
        const std::size_t i = submitted++;
        ++inFlight;
        memoryInFlight += footprint[i];
        // The index is captured by value because it differs for each task; the rest is shared by
        // reference and must outlive the pool's workers.
        pool.Submit([&, i] {
          Slot result;
          if (!failed) {
            try {
              const ManifestMember& member = manifest.members[i];
              // A level in the options wins over the member's own. The same pool is handed on, so
              // packing a large member can share these workers.
              result.packed.emplace(PackManifestMember(member, options.level.value_or(member.packing.level), pool,
                                                       Line(manifest, member.line)));
            } catch (...) {
              result.error = std::current_exception();
              failed = true;
            }
          }
          // The result and its done mark change under the mutex the waiting thread uses, so a
          // wake-up cannot slip between its test and its sleep.
          std::lock_guard lock(mutex);
          slots[i] = std::move(result);
          slots[i].done = true;
          finished.notify_all();
        });
      }
      Slot slot;
      {
        std::unique_lock lock(mutex);
        // Waits for the next member in the manifest, not for whichever finishes first. This keeps
        // the stream the same for any number of workers.
        finished.wait(lock, [&] { return slots[next].done; });
        // Moving the result out means its packed bytes are released at the end of this turn, not
        // when the whole vector goes.
        slot = std::move(slots[next]);
      }
      --inFlight;
      memoryInFlight -= footprint[next];
      if (slot.error) {
        // The members queued behind it are skipped; the pool ends with them.
        std::rethrow_exception(slot.error);
      }
      PackedMember& packed = *slot.packed;
      unpackedTotal += packed.record.unpackedSize;
      packedSizes.push_back(packed.packed.Size());
      // Checked before the append, so the build ends at the member that would cross the limit.
      if (stream.Size() + packed.packed.Size() > kLargestLibraryFile) {
        throw ToolError(manifest.file + ": the library passes the 2 GB limit of DOS byte counts");
      }
      packed.packed.CopyOut([&](std::span<const std::uint8_t> bytes) { stream.Append(bytes); });
      records.push_back(std::move(packed.record));
    }
  } catch (...) {
    failed = true;  // the members still queued are skipped
    throw;
  }
  return records;
}

}  // namespace

void BuildLibraryCommand(const fs::path& manifestPath, const fs::path& outputDirectory,
                         const BuildLibraryOptions& options) {
  LibraryManifest manifest = ReadLibraryManifest(manifestPath);
  if (manifest.members.empty()) throw ToolError(manifest.file + ": a library needs at least one member");

  SpoolFile stream;  // the packed bytes of every member, in order
  std::vector<std::uint64_t> packedSizes;
  std::uint64_t unpackedTotal = 0;
  std::vector<MemberRecord> records = PackMembers(manifest, options, stream, packedSizes, unpackedTotal);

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
      // DISK.ID takes whole clusters, so its size is rounded up: 60 bytes on a disk with 1024-byte
      // clusters use 1024.
      diskIdSize = (text.size() + volume.cluster - 1) / volume.cluster * volume.cluster;
    }
    if (!volume.size) {
      capacities.push_back(kNoCapacityLimit);
      continue;
    }
    // At least one cluster must remain for the library. This test also keeps the unsigned
    // subtraction below from wrapping around.
    if (*volume.size < volume.reserve + diskIdSize + volume.cluster) {
      throw ToolError(Line(manifest, volume.line) + "the disk holds " + std::to_string(*volume.size) +
                      " bytes: nothing is left for the library after the reserve and DISK.ID");
    }
    std::uint64_t available = *volume.size - volume.reserve - diskIdSize;
    // Only whole clusters can be used, so the rest is dropped. A size of 10000 with a reserve of
    // 1000, 1024-byte clusters and 1024 for DISK.ID leaves 7976, which becomes 7168.
    capacities.push_back(available / volume.cluster * volume.cluster);
  }

  // The records are given away here, while packedSizes is kept for the summary at the end.
  LibraryLayout built = LayOutLibrary(header, std::move(records), packedSizes, capacities);
  switch (built.status) {
    case BuildStatus::kOk: break;
    case BuildStatus::kFirstVolumeTooSmall:
      // A first volume whose line is 0 is reported at the library's line instead.
      throw ToolError(Line(manifest, manifest.volumes.front().line ? manifest.volumes.front().line : manifest.libraryLine) + built.detail);
    case BuildStatus::kDoesNotFit:
      throw ToolError(Line(manifest, manifest.volumes.back().line) + built.detail + "; add a [[volume]] or give more size");
    case BuildStatus::kTooLarge:
    case BuildStatus::kBadInput:
      throw ToolError(manifest.file + ": " + built.detail);
  }

  // Every file goes to "name.partial" first; all are renamed only when all
  // were written, and a failure removes what this run wrote.
  std::vector<std::unique_ptr<StreamedOutputFile>> outputs;
  std::vector<VolumeImage> volumeImages;
  // The files are held by pointer, so a returned reference stays valid when the vector grows.
  const auto create = [&](const fs::path& path) -> StreamedOutputFile& {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) throw ToolError(path.parent_path().string() + ": cannot create folder: " + error.message());
    outputs.push_back(std::make_unique<StreamedOutputFile>(path));
    return *outputs.back();
  };
  // volumeStart has one entry more than there are volumes: volume v covers the positions from
  // entry v up to, but not including, entry v + 1.
  const std::size_t volumeCount = built.volumeStart.size() - 1;
  const std::vector<std::uint8_t> tag = DataTagBytes();
  for (std::size_t v = 0; v < volumeCount; ++v) {
    char name[32];
    char folder[32];
    if (manifest.volumeFiles) {
      // In a set, the second volume of NAME becomes DISK2/NAME.002.
      std::snprintf(name, sizeof name, "%s.%03zu", manifest.name.c_str(), v + 1);
      std::snprintf(folder, sizeof folder, "DISK%zu", v + 1);
    } else {
      std::snprintf(name, sizeof name, "%s.PVL", manifest.name.c_str());
      // An empty folder name puts the single file directly into the output directory.
      folder[0] = '\0';
    }
    fs::path directory = folder[0] ? outputDirectory / folder : outputDirectory;
    // The disk's image is named after its folder: DISK1.IMA, or NAME.IMA for a single .PVL.
    VolumeImage image{outputDirectory / (std::string(folder[0] ? folder : manifest.name.c_str()) + ".IMA"),
                      v < manifest.volumes.size() ? manifest.volumes[v].label : std::string(), {}, 0};
    StreamedOutputFile& file = create(directory / name);
    // The stream is the data tag, then the spooled members.
    std::uint64_t from = built.volumeStart[v];
    const std::uint64_t to = built.volumeStart[v + 1];
    // A volume may begin or end inside the tag. With a tag of 10 bytes and volumes covering 0 to 4
    // and 4 to 100, the first gets 4 tag bytes and the second the other 6, then 90 bytes from the
    // start of the spool.
    if (from < tag.size()) {
      const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(to, tag.size()));
      file.Write(std::span<const std::uint8_t>(tag).subspan(static_cast<std::size_t>(from), end - static_cast<std::size_t>(from)));
      from = end;
    }
    if (to > from) {
      // The spool does not contain the tag, so its length is taken off the stream position.
      stream.CopyOut(from - tag.size(), to - from, [&](std::span<const std::uint8_t> bytes) { file.Write(bytes); });
    }
    // Only the first volume carries the tail, after its own share of the stream.
    if (v == 0) file.Write(built.tail);
    image.files.push_back(file.Target());
    image.bytes += file.Size();
    if (manifest.diskId) {
      std::string text = DiskIdText(manifest, manifest.volumes[v]);
      StreamedOutputFile& id = create(directory / std::string(kDiskIdFileName));
      id.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      image.files.push_back(id.Target());
      image.bytes += text.size();
    }
    volumeImages.push_back(std::move(image));
  }
  {
    // The set is renamed into place whole, or not at all when a signal came
    // first (the packing threads are gone: this is the only one left).
    const CleanupSignalsHeld whole;
    // Remembers which files already have their final names, so that a failed Commit can take them
    // away again and leave no partial set.
    std::vector<fs::path> committed;
    try {
      for (const auto& file : outputs) {
        file->Commit();
        committed.push_back(file->Target());
      }
    } catch (const ToolError&) {
      // A removal that fails is ignored, so the error from Commit is the one reported.
      std::error_code ignored;
      for (const fs::path& path : committed) fs::remove(path, ignored);
      throw;
    }
  }
  // Must follow the commit, since the images list the files by their final names.
  if (options.images) WriteVolumeImages(volumeImages);

  if (!options.quiet) {
    // This total covers the packed members alone, so the file sizes printed below, with tag, tail
    // and DISK.ID, do not add up to it.
    std::uint64_t packedTotal = 0;
    for (std::uint64_t size : packedSizes) packedTotal += size;
    std::printf("%s: %zu members, %llu bytes packed to %llu\n", manifestPath.string().c_str(), packedSizes.size(),
                static_cast<unsigned long long>(unpackedTotal), static_cast<unsigned long long>(packedTotal));
    for (const auto& file : outputs) {
      std::printf("  %s (%llu bytes)\n", file->Target().string().c_str(), static_cast<unsigned long long>(file->Size()));
    }
    if (options.images) {
      for (const VolumeImage& image : volumeImages) {
        std::printf("  %s (floppy image%s%s)\n", image.image.string().c_str(), image.label.empty() ? "" : ", label ",
                    image.label.c_str());
      }
    }
  }
}

}  // namespace qm::tool
