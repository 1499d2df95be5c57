/*
 * Splits the input into volume files, opens the first in three ways and checks what each opened
 * image promises: its sizes, its directory records and the unpacking of its first members. The
 * parts are spans into the caller's input, which must stay alive during the check. CheckOpened
 * runs these stages in that order, and the later ones rely on the earlier: the record check needs
 * the non-empty member list that the image check has established. A refused library also passes,
 * provided its status has a description.
 */
#include "library_check.h"

#include <algorithm>
#include <memory>

#include "library/byte_source.h"
#include "library/find_member.h"
#include "library/library_reader.h"
#include "library/member_unpack.h"
#include "library/volume_set.h"

namespace qm::fuzz {
namespace {

// Members unpacked per input, and output per member, so that one input
// cannot run for long.
constexpr std::size_t kMembersChecked = 64;
constexpr std::uint64_t kOutputChecked = 1 << 20;

// Gives at least one part, even for an empty input, so callers may use front(). A separator at the
// very end adds an empty last part.
std::vector<std::span<const std::uint8_t>> SplitVolumes(std::span<const std::uint8_t> input) {
  std::vector<std::span<const std::uint8_t>> parts;
  const auto* sep = reinterpret_cast<const std::uint8_t*>(kVolumeSeparator.data());
  for (;;) {
    auto at = std::search(input.begin(), input.end(), sep, sep + kVolumeSeparator.size());
    parts.push_back(input.first(static_cast<std::size_t>(at - input.begin())));
    if (at == input.end()) break;
    // Steps over the separator as well, so each round takes at least its 13 bytes off the input
    // and the loop ends.
    input = input.subspan(static_cast<std::size_t>(at - input.begin()) + kVolumeSeparator.size());
  }
  return parts;
}

// Owns one source per part, so a pointer from OpenVolume is good only while this object lives.
class InputVolumes final : public VolumeAccess {
 public:
  explicit InputVolumes(const std::vector<std::span<const std::uint8_t>>& parts) {
    for (auto part : parts) sources_.push_back(std::make_unique<SpanByteSource>(part));
  }
  const ByteSource* OpenVolume(unsigned volume) override {
    // Volumes count from 1: with two parts, 1 and 2 map to indexes 0 and 1. The test for 0 also
    // keeps the subtraction from wrapping.
    if (volume < 1 || volume > sources_.size()) return nullptr;
    return sources_[volume - 1].get();
  }

 private:
  std::vector<std::unique_ptr<SpanByteSource>> sources_;
};

bool ImageHolds(const LibraryImage& image, std::uint64_t fileSize) {
  const LibraryHeader& header = image.header;
  if (image.members.empty()) return false;
  // Summed in 64 bits, so that a large directory offset cannot wrap round to a small end and pass.
  if (std::uint64_t{image.offsets.directory} + 6 + image.members.size() * kMemberRecordSize > fileSize) return false;
  if (header.volumes.size() != header.VolumeCount()) return false;
  if (header.title.size() > kTitleLimit || header.version.size() > kVersionLimit) return false;
  if (header.defaultDirectory.size() > kDefaultDirectoryLimit) return false;
  for (const auto& d : header.destinations) {
    if (d.size() > kDestinationLimit) return false;
  }
  return true;
}

bool RecordsHold(const std::vector<MemberRecord>& members) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberRecord& m = members[i];
    if (m.name.size() > kMemberNameField) return false;
    // The round trip is compared only for names shorter than the field; one that fills it is
    // checked for length alone.
    if (m.name.size() < kMemberNameField && DecodeMemberRecord(EncodeMemberRecord(m)) != m) return false;
    // Patterns reach only as far as 8 + 4 characters, so a longer name part
    // is not a pattern of itself.
    if (i < kMembersChecked && IsDosMemberName(m.name)) {
      std::optional<std::size_t> found = FindMember(members, m.name);
      // Two members may share a name and the lookup may then give the earlier one: for record 5 an
      // answer of 2 holds, 7 does not.
      if (!found || *found > i) return false;
    }
  }
  return FindMember(members, "*.*") == std::size_t{0};
}

bool UnpacksHold(const LibraryImage& image, const std::vector<std::span<const std::uint8_t>>& parts) {
  InputVolumes volumes(parts);
  LibraryDataReader reader(volumes, image);
  const std::size_t count = std::min(image.members.size(), kMembersChecked);
  for (std::size_t i = 0; i < count; ++i) {
    const MemberRecord& member = image.members[i];
    std::uint64_t written = 0;
    UnpackControl control;
    // Turns true once more than 1,048,576 bytes have reached the sink below, which updates the
    // same counter.
    control.stopReading = [&] { return written > kOutputChecked; };
    const UnpackResult result =
        UnpackMemberData(reader, member, [&](const std::uint8_t*, std::size_t n) { written += n; }, control);
    // Holds for failed unpacks too: the reported count must equal what the sink received.
    if (result.written != written) return false;
    if (reader.CurrentVolume() < 1 || reader.CurrentVolume() > image.header.VolumeCount()) return false;
    if (result.status == UnpackStatus::kOk) {
      if (written != member.unpackedSize) return false;
      // A CRC of zero in the record counts as none given, so nothing is compared.
      if (member.crc != 0 && result.crc != member.crc) return false;
    }
    if (DescribeUnpackResult(result, member).empty()) return false;
  }
  return true;
}

bool CheckOpened(const LibraryOpenResult& opened, const std::vector<std::span<const std::uint8_t>>& parts) {
  if (DescribeOpenStatus(opened.status).empty()) return false;
  if (opened.status != LibraryOpenStatus::kOk) return true;
  return ImageHolds(opened.image, parts.front().size()) && RecordsHold(opened.image.members) &&
         UnpacksHold(opened.image, parts);
}

}  // namespace

// Separators go only between files, so a single file comes out unchanged. SplitVolumes gives the
// same files back unless one of them contains the separator itself.
std::vector<std::uint8_t> JoinVolumes(const std::vector<std::vector<std::uint8_t>>& files) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out.insert(out.end(), kVolumeSeparator.begin(), kVolumeSeparator.end());
    out.insert(out.end(), files[i].begin(), files[i].end());
  }
  return out;
}

bool CheckLibraryInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::span<const std::uint8_t>> parts = SplitVolumes(std::span<const std::uint8_t>(data, size));
  const SpanByteSource first(parts.front());
  if (!CheckOpened(ReadSeparateLibrary(first), parts)) return false;
  if (!CheckOpened(ReadAppendedLibrary(first), parts)) return false;
  const LibraryOpenResult any = ReadAnyLibrary(first);
  if (!CheckOpened(any, parts)) return false;
  if (std::optional<TrailerLocation> trailer = LocateLibraryTrailer(first)) {
    if (trailer->start + kTrailerSize > first.Size()) return false;
    const AppendedContents contents = ExamineAppendedContents(first, *trailer);
    // The script's bounds are compared only when a script was found.
    if (contents.script && (contents.scriptStart > contents.scriptEnd || contents.scriptEnd > first.Size())) {
      return false;
    }
  }
  return true;
}

}  // namespace qm::fuzz
