// Packing one manifest member for build-library: its record (CRC, sizes,
// packing) and its packed bytes, which move to a temporary file when large.
// The segments of its stream are parsed on the build's shared pool.
#pragma once

#include <string>

#include "library/codec/implode.h"
#include "library/member_record.h"
#include "library_manifest.h"
#include "spool_file.h"

namespace qm::codec {
class WorkPool;
}

namespace qm::tool {

struct PackedMember {
  MemberRecord record;  // every field but the data offset, the volume and the packed size
  SpilledBytes packed;
};

// `where` begins a message about the member ("manifest:12: "). Throws ToolError.
PackedMember PackManifestMember(const ManifestMember& member, PackLevel level, codec::WorkPool& pool,
                                const std::string& where);

// What a member in progress may take in memory, by its size, for the number
// of members packed at once.
std::size_t PackingFootprint(std::uint64_t size);

}  // namespace qm::tool
