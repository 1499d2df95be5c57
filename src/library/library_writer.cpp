/*
 * Builds library files in memory, either as volumes cut from one continuous data stream or
 * appended behind a program. For the separate form, a layout step works out every position from
 * the packed sizes alone, and the build step then cuts the real bytes at those positions. The
 * appended form needs no such plan: it grows one buffer and notes its size as each section's
 * offset. Failures come back as a status with a text, not as exceptions.
 */
#include "library/library_writer.h"

#include <algorithm>
#include <cstdio>

#include "library/library_directory.h"

namespace qm {

namespace {

void AppendTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  out.push_back(static_cast<std::uint8_t>(tag.size()));
  out.insert(out.end(), tag.begin(), tag.end());
}

// Serves the three result types because each has a status and a detail. Everything else in the
// result keeps its default, so a failed build carries no partial output.
template <typename Result>
Result Failure(BuildStatus status, std::string detail) {
  Result result;
  result.status = status;
  result.detail = std::move(detail);
  return result;
}

// The largest 64-bit count has 20 digits, so with " bytes" and the NUL it needs 27 of the 40
// characters.
std::string Bytes(std::uint64_t count) {
  char text[40];
  std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(count));
  return text;
}

}  // namespace

LibraryLayout LayOutLibrary(LibraryHeader header, std::vector<MemberRecord> records,
                            std::span<const std::uint64_t> packedSizes, std::span<const std::uint64_t> capacities) {
  const std::size_t volumeCount = header.volumes.size();
  // The limit of 255 comes from the volume number and the stored volume count, which are single
  // bytes.
  if (volumeCount == 0 || volumeCount > 255 || capacities.size() != volumeCount) {
    return Failure<LibraryLayout>(BuildStatus::kBadInput, "one capacity is needed for each of 1 to 255 volumes");
  }
  if (records.empty() || packedSizes.size() != records.size()) {
    return Failure<LibraryLayout>(BuildStatus::kBadInput, "a library needs at least one member");
  }

  const std::uint64_t directorySize = kDirectoryTagSize + records.size() * kMemberRecordSize;
  const std::uint64_t headerSize = EncodedHeaderSize(header.destinations.size(), volumeCount);
  // The directory, header and offsets all go into the first file, so its room for member data
  // shrinks by this much.
  const std::uint64_t firstTail = directorySize + headerSize + kLibraryFileOffsetsSize;

  // The tag is part of the stream, so stream positions of members begin at 6.
  std::uint64_t streamSize = kDataTagSize;
  for (std::uint64_t size : packedSizes) streamSize += size;

  std::vector<std::uint64_t> dataCapacity(capacities.begin(), capacities.end());
  if (dataCapacity[0] != kNoCapacityLimit) {
    // Checked before the subtraction below, which would otherwise wrap to a huge capacity. The tag
    // is included so that it always lies whole in the first volume. An unlimited first volume
    // skips both steps and keeps its marker value.
    if (dataCapacity[0] < firstTail + kDataTagSize) {
      return Failure<LibraryLayout>(BuildStatus::kFirstVolumeTooSmall,
                                    "the first volume needs " + Bytes(firstTail + kDataTagSize) +
                                        " for the directory and header alone, it holds " + Bytes(dataCapacity[0]));
    }
    dataCapacity[0] -= firstTail;
  }

  // Starts of the volumes in the continuous data stream: each volume but the
  // last is filled to its capacity before the next one begins.
  LibraryLayout layout;
  std::vector<std::uint64_t>& start = layout.volumeStart;
  start.assign(volumeCount + 1, 0);
  for (std::size_t v = 0; v + 1 < volumeCount; ++v) {
    // With room for 100 and 200 bytes and a stream of 250, the starts are 0 and 100, and the
    // closing entry is 250. The minimum stops at the stream's end, so volumes that are not needed
    // get equal starts and hold no data.
    start[v + 1] = start[v] + std::min(dataCapacity[v], streamSize - start[v]);
  }
  // The last volume takes whatever remains, and only then is that compared with its capacity.
  start[volumeCount] = streamSize;
  if (streamSize - start[volumeCount - 1] > dataCapacity[volumeCount - 1]) {
    std::uint64_t missing = streamSize - start[volumeCount - 1] - dataCapacity[volumeCount - 1];
    return Failure<LibraryLayout>(BuildStatus::kDoesNotFit,
                                  "the members need " + Bytes(missing) + " more than the volumes hold");
  }
  // Both limits are tested before the offsets are narrowed to 32 bits below. Later files hold only
  // a part of the stream, so the stream's own size covers them.
  const std::uint64_t firstFileSize = start[1] + firstTail;
  if (streamSize > kLargestLibraryFile || firstFileSize > kLargestLibraryFile) {
    return Failure<LibraryLayout>(BuildStatus::kTooLarge, "the library passes the 2 GB limit of DOS byte counts");
  }

  std::uint64_t position = kDataTagSize;
  for (std::size_t i = 0; i < records.size(); ++i) {
    MemberRecord& record = records[i];
    const std::uint64_t size = packedSizes[i];
    // With starts 0, 100 and 250, a member at position 100 goes to volume 2 at offset 0. An empty
    // member at 100 stays in volume 1 at offset 100.
    std::size_t v = 0;
    // The volume that holds the member's first byte (an empty member: the
    // volume it ends in).
    while (v + 1 < volumeCount && (size == 0 ? position > start[v + 1] : position >= start[v + 1])) ++v;
    record.volume = static_cast<std::uint8_t>(v + 1);
    record.dataOffset = static_cast<std::uint32_t>(position - start[v]);
    record.packedSize = static_cast<std::uint32_t>(size);
    position += size;
  }

  header.storedVolumeCount = static_cast<std::uint8_t>(volumeCount);
  // The starts must be in the header before it is encoded below, or the written volume table would
  // lack them.
  for (std::size_t v = 0; v < volumeCount; ++v) header.volumes[v].dataStart = static_cast<std::uint32_t>(start[v]);

  LibraryOffsets offsets;
  // The directory follows the first volume's data directly. The script and data offsets stay 0 in
  // a separate file.
  offsets.directory = static_cast<std::uint32_t>(start[1]);
  offsets.header = static_cast<std::uint32_t>(start[1] + directorySize);
  layout.tail = EncodeDirectory(records);
  std::vector<std::uint8_t> headerBytes = EncodeLibraryHeader(header);
  auto offsetBytes = EncodeLibraryFileOffsets(offsets);
  layout.tail.insert(layout.tail.end(), headerBytes.begin(), headerBytes.end());
  layout.tail.insert(layout.tail.end(), offsetBytes.begin(), offsetBytes.end());
  layout.header = std::move(header);
  layout.members = std::move(records);
  return layout;
}

// An empty member list is turned down by the layout step, so the code after the status check can
// count on at least one file.
BuiltLibrary BuildLibraryFiles(LibraryHeader header, const std::vector<MemberData>& members,
                               std::span<const std::uint64_t> capacities) {
  std::vector<MemberRecord> records;
  std::vector<std::uint64_t> sizes;
  for (const MemberData& member : members) {
    records.push_back(member.record);
    sizes.push_back(member.packed.size());
  }
  LibraryLayout layout = LayOutLibrary(std::move(header), std::move(records), sizes, capacities);
  if (layout.status != BuildStatus::kOk) return Failure<BuiltLibrary>(layout.status, layout.detail);

  std::vector<std::uint8_t> stream;
  stream.reserve(static_cast<std::size_t>(layout.volumeStart.back()));
  AppendTag(stream, kDataTag);
  // Must keep the order in which the sizes were passed to the layout, since the record offsets
  // were worked out from it.
  for (const MemberData& member : members) stream.insert(stream.end(), member.packed.begin(), member.packed.end());

  BuiltLibrary built;
  const std::vector<std::uint64_t>& start = layout.volumeStart;
  for (std::size_t v = 0; v + 1 < start.size(); ++v) {
    built.files.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(start[v]),
                             stream.begin() + static_cast<std::ptrdiff_t>(start[v + 1]));
  }
  // Added only after the cut, so the directory lands at the first volume's data end, where the
  // stored offset points.
  built.files.front().insert(built.files.front().end(), layout.tail.begin(), layout.tail.end());
  built.header = std::move(layout.header);
  built.members = std::move(layout.members);
  return built;
}

BuiltProgramFile BuildProgramFile(const AppendedParts& parts) {
  BuiltProgramFile built;
  std::vector<std::uint8_t>& out = built.bytes;
  out.assign(parts.program.begin(), parts.program.end());
  LibraryTrailer& trailer = built.trailer;
  // Blanks stand for "no module" and remain unless a module is appended.
  trailer.moduleField = NoModuleField();

  if (parts.module) {
    trailer.moduleOffset = static_cast<std::uint32_t>(out.size());
    trailer.moduleField = parts.module->field;
    out.insert(out.end(), parts.module->bytes.begin(), parts.module->bytes.end());
    // This inner trailer has the same module offset and field as the closing one but zero section
    // offsets. A search from the file's end meets the closing trailer first, so the inner one does
    // not hide the library.
    LibraryTrailer earlier;
    earlier.moduleOffset = trailer.moduleOffset;
    earlier.moduleField = trailer.moduleField;
    auto bytes = EncodeLibraryTrailer(earlier);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  if (parts.scrambledScript) {
    trailer.offsets.script = static_cast<std::uint32_t>(out.size());
    AppendTag(out, kScriptTag);
    out.insert(out.end(), parts.scrambledScript->begin(), parts.scrambledScript->end());
  }
  if (parts.library) {
    if (parts.library->members.empty()) {
      return Failure<BuiltProgramFile>(BuildStatus::kBadInput, "a library needs at least one member");
    }
    trailer.offsets.data = static_cast<std::uint32_t>(out.size());
    AppendTag(out, kDataTag);
    std::vector<MemberRecord> records;
    // Counted from behind the tag, unlike the separate form. Members of 10 and 20 bytes get
    // offsets 0 and 10 here, but 6 and 16 there. The reader makes up the difference with its data
    // base.
    std::uint64_t offset = 0;
    for (const MemberData& member : parts.library->members) {
      MemberRecord record = member.record;
      record.volume = 1;
      record.dataOffset = static_cast<std::uint32_t>(offset);
      record.packedSize = static_cast<std::uint32_t>(member.packed.size());
      offset += member.packed.size();
      out.insert(out.end(), member.packed.begin(), member.packed.end());
      records.push_back(std::move(record));
    }
    trailer.offsets.directory = static_cast<std::uint32_t>(out.size());
    std::vector<std::uint8_t> directory = EncodeDirectory(records);
    out.insert(out.end(), directory.begin(), directory.end());
    trailer.offsets.header = static_cast<std::uint32_t>(out.size());
    LibraryHeader header = parts.library->header;
    // Changes a copy, so the caller's header keeps its volume table.
    header.volumes.clear();
    header.storedVolumeCount = 0;
    std::vector<std::uint8_t> headerBytes = EncodeLibraryHeader(header);
    out.insert(out.end(), headerBytes.begin(), headerBytes.end());
  }
  auto bytes = EncodeLibraryTrailer(trailer);
  out.insert(out.end(), bytes.begin(), bytes.end());
  // Testing at the end is enough: no offset or size narrowed above exceeds the final length, so
  // all of them are exact when this passes, and the result is dropped when it does not.
  if (out.size() > kLargestLibraryFile) {
    return Failure<BuiltProgramFile>(BuildStatus::kTooLarge, "the program file passes the 2 GB limit of DOS byte counts");
  }
  return built;
}

}  // namespace qm
