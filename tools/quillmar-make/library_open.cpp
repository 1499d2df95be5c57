/*
 * Opens libraries from host files and reads their packed members back. OpenHostLibrary parses the
 * file into an image and then attaches the volumes; both other functions need such an opened
 * library, because they read data through its volumes and image. When opening fails, the tag,
 * trailer and offsets are examined again to find a more telling message than the bare status.
 */
#include "library_open.h"

#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "library/library_directory.h"
#include "library/library_trailer.h"

namespace qm::tool {

namespace {

// Why a file does not open as a library, in a maker's words: most files that
// are not libraries fail some directory check by chance, which would only
// confuse; a library whose end was cut off still begins with its data tag.
std::string ExplainUnopened(const ByteSource& file, LibraryOpenStatus status) {
  const bool beginsAsLibrary = HasCountedTag(file, 0, kDataTag);
  const bool carriesTrailer = LocateLibraryTrailer(file).has_value();
  if (!beginsAsLibrary && !carriesTrailer) {
    return "not a product library (a .PVL file, a first volume .001 or an installer carrying a library is expected)";
  }
  std::optional<LibraryOffsets> offsets = ReadLibraryFileOffsets(file);
  if (beginsAsLibrary && offsets && offsets->header > offsets->directory && offsets->directory < file.Size() &&
      std::uint64_t{offsets->header} > file.Size()) {
    // The condition above makes the difference positive: a header expected at 50000 in a file of
    // 48000 bytes reports 2000 missing bytes.
    return "truncated: " + std::to_string(std::uint64_t{offsets->header} - file.Size()) +
           " bytes missing before its header";
  }
  // The offset must lie inside the file before the tag there is looked at.
  const bool directoryFound = offsets && offsets->directory < file.Size() &&
                              HasCountedTag(file, offsets->directory, kDirectoryTag);
  if (beginsAsLibrary && !directoryFound) {
    return "truncated or damaged: it begins as a library, but the directory and offsets at its end are missing";
  }
  return DescribeOpenStatus(status);
}

}  // namespace

OpenedLibrary OpenHostLibrary(const std::filesystem::path& path) {
  OpenedLibrary library;
  library.path = path;
  library.file = std::make_unique<HostFileSource>(path);
  LibraryOpenResult opened = ReadAnyLibrary(*library.file);
  if (opened.status != LibraryOpenStatus::kOk) {
    std::string hint;
    std::string extension = path.extension().string();
    // The extension includes its dot, so ".002" has size 4 and counts as a later volume, while
    // ".PVL" fails the digit test. The size test also keeps begin() + 1 valid for a path without
    // extension.
    bool laterVolume = extension.size() == 4 && extension != ".001" &&
                       std::all_of(extension.begin() + 1, extension.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (laterVolume) hint = "; a later volume holds only data: give the first volume (.001)";
    throw ToolError(path.string() + ": " + (laterVolume ? DescribeOpenStatus(opened.status) : ExplainUnopened(*library.file, opened.status)) + hint);
  }
  library.image = std::move(opened.image);
  library.volumes = std::make_unique<HostVolumes>(path);
  return library;
}

std::vector<MemberData> ReadPackedMembers(OpenedLibrary& library) {
  std::vector<MemberData> members;
  LibraryDataReader reader(*library.volumes, library.image);
  for (const MemberRecord& record : library.image.members) {
    MemberData member;
    member.record = record;
    if (!reader.BeginMember(record)) {
      char text[64];
      std::snprintf(text, sizeof text, ": volume %u cannot be found", unsigned{record.volume});
      throw ToolError(library.path.string() + ": member " + record.name + text);
    }
    // Read in blocks, so that a damaged size claims no more memory than the
    // library really holds.
    constexpr std::size_t kBlock = 1 << 16;
    // A packed size of 150000 is read as 65536, 65536 and 18928 bytes. A size of 0 skips the loop
    // and leaves the data empty.
    while (member.packed.size() < record.packedSize) {
      std::size_t at = member.packed.size();
      std::size_t want = std::min<std::size_t>(kBlock, record.packedSize - at);
      member.packed.resize(at + want);
      // The span is made anew after each resize, which may move the buffer. A short read is an
      // error, so a member that gets into the list has its full packed size.
      if (reader.Read(std::span<std::uint8_t>(member.packed).subspan(at)) != want) {
        throw ToolError(library.path.string() + ": member " + record.name + ": packed data is cut short");
      }
    }
    members.push_back(std::move(member));
  }
  return members;
}

std::string DescribePacking(OpenedLibrary& library, const MemberRecord& member) {
  switch (PackingOf(member.packingFlags)) {
    case MemberPacking::kStored: return "stored";
    case MemberPacking::kUnknown: {
      char text[32];
      std::snprintf(text, sizeof text, "unknown 0x%02X", unsigned{member.packingFlags});
      return text;
    }
    case MemberPacking::kImploded: break;
  }
  std::uint8_t head[2] = {};
  LibraryDataReader reader(*library.volumes, library.image);
  // The tests run in this order on purpose: the reader must be placed at the member before it
  // reads, and a member under two bytes has no such head.
  if (member.packedSize < 2 || !reader.BeginMember(member) || reader.Read(head) != 2) return "implode";
  const char* literals = head[0] == 0 ? "binary" : head[0] == 1 ? "ascii" : "?";
  // The second byte is a shift count: 4 gives 1024, 5 gives 2048 and 6 gives 4096. Other values
  // are shown as 0.
  unsigned dictionary = head[1] >= 4 && head[1] <= 6 ? 64u << head[1] : 0;
  char text[40];
  std::snprintf(text, sizeof text, "implode %s %u", literals, dictionary);
  return text;
}

}  // namespace qm::tool
