/*
 * Converts the library header between its byte layout and the LibraryHeader structure, and derives
 * the read limit of a volume from the volume table. The layout is a fixed part ending in the
 * destination count, then the destinations, a one-byte volume count and the volume entries.
 * Because each count sits just before its table, reading goes in stages, with each stage sizing
 * the next.
 */
#include "library/library_header.h"

#include <algorithm>

#include "library/record_bytes.h"

namespace qm {

namespace rb = record_bytes;

namespace {

constexpr std::size_t kFixedPart = header_field::kDestinations;  // up to and with G

// The field offsets are relative to the entry, so the caller passes a span that begins at this
// volume's entry.
void EncodeVolume(std::span<std::uint8_t> out, const VolumeEntry& volume) {
  rb::PutCounted(out, volume_field::kDiskName, kDiskNameField, volume.diskName);
  rb::PutCounted(out, volume_field::kLabel, kVolumeLabelField, volume.label);
  rb::Put32(out, volume_field::kDataStart, volume.dataStart);
  rb::Put32(out, volume_field::kReserved, volume.reserved);
}

VolumeEntry DecodeVolume(std::span<const std::uint8_t> bytes) {
  VolumeEntry volume;
  volume.diskName = rb::GetCounted(bytes, volume_field::kDiskName, kDiskNameField);
  volume.label = rb::GetCounted(bytes, volume_field::kLabel, kVolumeLabelField);
  volume.dataStart = rb::Get32(bytes, volume_field::kDataStart);
  volume.reserved = rb::Get32(bytes, volume_field::kReserved);
  return volume;
}

}  // namespace

std::size_t EncodedHeaderSize(std::size_t destinationCount, std::size_t volumeCount) {
  // The single 1 is the volume count byte. Two destinations and one volume take 372 + 176 + 1 +
  // 117 = 666 bytes.
  return kFixedPart + destinationCount * kDestinationEntrySize + 1 + volumeCount * kVolumeEntrySize;
}

std::vector<std::uint8_t> EncodeLibraryHeader(const LibraryHeader& header) {
  // The counts are capped at what their 16-bit and 8-bit fields can hold, and entries beyond that
  // are left out. The buffer size and both loops use the capped values, so they stay in step.
  std::size_t destinations = std::min<std::size_t>(header.destinations.size(), 0xFFFF);
  std::size_t volumes = std::min<std::size_t>(header.volumes.size(), 0xFF);
  std::vector<std::uint8_t> bytes(EncodedHeaderSize(destinations, volumes));
  std::span<std::uint8_t> out(bytes);
  rb::PutCounted(out, header_field::kTitle, kHeaderTextField, header.title);
  rb::PutCounted(out, header_field::kVersion, kHeaderTextField, header.version);
  rb::PutCounted(out, header_field::kBuilderText, kHeaderTextField, header.builderText);
  out[header_field::kDiskIdMode] = header.diskIdMode;
  out[header_field::kDriveRequirement] = header.driveRequirement;
  std::copy(header.reserved.begin(), header.reserved.end(), out.begin() + header_field::kReserved);
  rb::PutCounted(out, header_field::kDefaultDirectory, kDefaultDirectoryField, header.defaultDirectory);
  rb::PutCounted(out, header_field::kBuilderData, kBuilderNoteField, header.builderNote);
  // The second note starts at 263 + 81 = 344 and its 26 bytes end at 370, right where the
  // destination count begins.
  rb::PutCounted(out, header_field::kBuilderData + kBuilderNoteField, kBuilderNote2Field, header.builderNote2);
  rb::Put16(out, header_field::kDestinationCount, static_cast<std::uint16_t>(destinations));
  std::size_t at = header_field::kDestinations;
  for (std::size_t i = 0; i < destinations; ++i, at += kDestinationEntrySize) {
    rb::PutCounted(out, at, kDestinationEntrySize, header.destinations[i]);
  }
  // The loop has left the position just past the last destination, at 548 for two of them, which
  // is where the volume count belongs.
  out[at++] = static_cast<std::uint8_t>(volumes);
  for (std::size_t i = 0; i < volumes; ++i, at += kVolumeEntrySize) {
    EncodeVolume(out.subspan(at, kVolumeEntrySize), header.volumes[i]);
  }
  return bytes;
}

// The status stays kTruncated until the last step, so every early return reports failure. The
// header may then be partly filled, and callers must look at the status before using it.
HeaderReadResult ReadLibraryHeader(const ByteSource& file, std::uint64_t offset) {
  HeaderReadResult result;
  std::vector<std::uint8_t> fixed(kFixedPart);
  if (!ReadExactly(file, offset, fixed)) return result;
  LibraryHeader& header = result.header;
  std::span<const std::uint8_t> in(fixed);
  header.title = rb::GetCounted(in, header_field::kTitle, kHeaderTextField);
  header.version = rb::GetCounted(in, header_field::kVersion, kHeaderTextField);
  header.builderText = rb::GetCounted(in, header_field::kBuilderText, kHeaderTextField);
  header.diskIdMode = in[header_field::kDiskIdMode];
  header.driveRequirement = in[header_field::kDriveRequirement];
  std::copy_n(in.begin() + header_field::kReserved, 4, header.reserved.begin());
  header.defaultDirectory = rb::GetCounted(in, header_field::kDefaultDirectory, kDefaultDirectoryField);
  header.builderNote = rb::GetCounted(in, header_field::kBuilderData, kBuilderNoteField);
  header.builderNote2 = rb::GetCounted(in, header_field::kBuilderData + kBuilderNoteField, kBuilderNote2Field);

  std::uint16_t destinationCount = rb::Get16(in, header_field::kDestinationCount);
  std::uint64_t at = offset + kFixedPart;
  // The extra byte takes in the volume count along with the destinations. It also keeps the table
  // from being empty, so back() is valid even with no destinations.
  std::vector<std::uint8_t> table(std::size_t{destinationCount} * kDestinationEntrySize + 1);
  if (!ReadExactly(file, at, table)) return result;
  for (std::size_t i = 0; i < destinationCount; ++i) {
    header.destinations.push_back(rb::GetCounted(table, i * kDestinationEntrySize, kDestinationEntrySize));
  }
  at += table.size();
  header.storedVolumeCount = table.back();

  // VolumeCount() relies on the stored count set just above and turns 0 into 1, so there is at
  // least one entry to read.
  std::vector<std::uint8_t> volumes(std::size_t{header.VolumeCount()} * kVolumeEntrySize);
  if (header.storedVolumeCount == 0) {
    ReadAvailable(file, at, volumes);  // whatever follows; missing bytes stay zero
  } else if (!ReadExactly(file, at, volumes)) {
    return result;
  }
  for (std::size_t i = 0; i < header.VolumeCount(); ++i) {
    header.volumes.push_back(DecodeVolume(std::span<const std::uint8_t>(volumes).subspan(i * kVolumeEntrySize, kVolumeEntrySize)));
  }
  result.status = HeaderReadStatus::kOk;
  return result;
}

std::uint32_t VolumeSpan(const LibraryHeader& header, unsigned volume) {
  // The last volume has no successor to subtract and gets the unlimited span. The test against the
  // list size also covers a header built in memory, whose stored count may differ from its
  // entries.
  if (volume < 1 || volume >= header.VolumeCount() || volume >= header.volumes.size()) return kUnlimitedSpan;
  std::uint32_t start = header.volumes[volume - 1].dataStart;
  // Volumes are numbered from 1, so this index is the following one: starts of 0, 1000 and 2500
  // give volume 2 a span of 1500.
  std::uint32_t next = header.volumes[volume].dataStart;
  return next >= start ? next - start : 0;  // a damaged table never yields a wrapped limit
}

}  // namespace qm
