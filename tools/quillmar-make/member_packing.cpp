/*
 * Turns a manifest member into a library record and its packed bytes. The input is passed over
 * more than once, first for the CRC and then for encoding or storing; each pass gives pages back
 * behind itself, and a later pass reads them again from the file. The encoder's streams collect in
 * spilled buffers and the smallest is kept, but automatic packing falls back to the plain bytes
 * when that stream saves nothing.
 */
#include "member_packing.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "commands.h"
#include "library/codec/crc32.h"
#include "library/codec/encoder.h"
#include "library/library_writer.h"
#include "machine/dos_datetime.h"
#include "member_input.h"

namespace qm::tool {

namespace {

// The parse of one member holds at most this much at once (large members
// then parse fewer segments at a time).
constexpr std::size_t kEncodeBudget = 16u << 20;
constexpr std::size_t kChunk = 1u << 20;

std::uint32_t CrcOf(const MemberInput& input) {
  const std::span<const std::uint8_t> data = input.Bytes();
  // The register starts at all ones and is inverted at the end, as CRC-32 is defined; an empty
  // member therefore gives 0.
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::size_t count = std::min(kChunk, data.size() - at);
    crc = UpdateCrc32(data.data() + at, count, crc);
    input.Release(at + count);
  }
  return ~crc;
}

void Store(const MemberInput& input, SpilledBytes& out) {
  const std::span<const std::uint8_t> data = input.Bytes();
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    const std::size_t count = std::min(kChunk, data.size() - at);
    out.Append(data.subspan(at, count));
    input.Release(at + count);
  }
}

// Every setting's stream, handed over piece by piece; the smallest is
// returned (ties to the earlier setting), with its index.
std::size_t EncodeSmallest(const MemberInput& input, std::span<const codec::EncoderSetting> settings, PackLevel level,
                           codec::WorkPool& pool, SpilledBytes& out) {
  std::vector<SpilledBytes> streams(settings.size());
  codec::EncoderEffort effort;
  effort.level = level;
  codec::EncodeHooks hooks;
  hooks.pool = &pool;
  hooks.memoryBudget = kEncodeBudget;
  // The encoder names the setting by its index, so the pieces of each stream land in their own
  // buffer. The vector is sized beforehand and must not grow while encoding runs.
  hooks.output = [&](std::size_t i, std::span<const std::uint8_t> bytes) { streams[i].Append(bytes); };
  hooks.consumed = [&](std::size_t before) { input.Release(before); };
  codec::EncodeAll(input.Bytes(), settings, effort, hooks);
  std::size_t best = 0;
  for (std::size_t i = 1; i < streams.size(); ++i) {
    // Strictly smaller: sizes 500, 480, 480 give index 1.
    if (streams[i].Size() < streams[best].Size()) best = i;
  }
  out = std::move(streams[best]);
  return best;
}

DosDateTime StampOf(const ManifestMember& member) {
  // A date without a time means midnight, the meaning of a zero DOS time. Without a date the
  // manifest's time is not looked at, and the file's own modification time is used.
  if (member.date) return DosDateTime{*member.date, member.time.value_or(0)};
  struct stat info {};
  if (::stat(member.source.c_str(), &info) != 0) throw ToolError(member.source.string() + ": cannot read its date");
  return DosDateTimeFromHost(info.st_mtime);
}

}  // namespace

std::size_t PackingFootprint(std::uint64_t size) {
  // Whole in memory: the input, the streams and the parse; mapped: the
  // pages in use, the parse's budget and the streams' buffers.
  if (size <= MemberInput::kWholeReadLimit) return static_cast<std::size_t>(3 * size) + (64u << 10);
  // 16 + 8 + 8 MiB, a flat 32 MiB however large the member; one exactly at the 8 MiB limit counts
  // 24 MiB and 64 KiB.
  return kEncodeBudget + 8 * SpilledBytes::kMemoryLimit + (8u << 20);
}

PackedMember PackManifestMember(const ManifestMember& member, PackLevel level, codec::WorkPool& pool,
                                const std::string& where) {
  MemberInput input(member.source);
  // Must come before the size is narrowed to 32 bits for the record.
  if (input.Bytes().size() > kLargestLibraryFile) {
    throw ToolError(where + member.source.string() + " is larger than a DOS file can be");
  }
  PackedMember packed;
  MemberRecord& record = packed.record;
  record.name = member.name;
  record.attributes = member.attributes;
  record.unpackedSize = static_cast<std::uint32_t>(input.Bytes().size());
  record.crc = CrcOf(input);
  record.groups = member.groups;
  record.queueTogether = member.queueTogether;
  record.destination = member.destination;
  record.defaultQueueFlags = member.queueFlags;
  const DosDateTime stamp = StampOf(member);
  record.date = stamp.date;
  record.time = stamp.time;
  switch (member.packing.choice) {
    case PackingChoice::kAuto:
      EncodeSmallest(input, codec::BestSettings(level), level, pool, packed.packed);
      record.packingFlags = kPackingImploded;
      // Stored when packing does not make it smaller.
      if (packed.packed.Size() >= input.Bytes().size()) {
        // Emptied first because Store appends. Equal sizes count as no gain: a member of 1000
        // bytes stays imploded only at 999 or fewer, and an empty one ends up stored.
        packed.packed = SpilledBytes();
        Store(input, packed.packed);
        record.packingFlags = kPackingStored;
      }
      break;
    case PackingChoice::kImplode: {
      // Rounded up to the next dictionary size, with the largest as the cap: 1500 gives 2048,
      // while 3000 and 9000 both give 4096. Unlike the automatic choice, the stream is kept even
      // if it comes out larger than the input.
      const unsigned dictionary = member.packing.dictionary <= 1024 ? 1024 : member.packing.dictionary <= 2048 ? 2048 : 4096;
      const codec::EncoderSetting setting{member.packing.literals, dictionary};
      EncodeSmallest(input, std::span(&setting, 1), level, pool, packed.packed);
      record.packingFlags = kPackingImploded;
      break;
    }
    case PackingChoice::kStored:
      Store(input, packed.packed);
      record.packingFlags = kPackingStored;
      break;
  }
  return packed;
}

}  // namespace qm::tool
