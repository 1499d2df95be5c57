#include "library_inspect.h"

#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "library/disk_identification.h"
#include "library/find_member.h"
#include "library/member_unpack.h"
#include "library_open.h"
#include "machine/cp437.h"
#include "machine/dos_datetime.h"
#include "output_file.h"

namespace qm::tool {

namespace fs = std::filesystem;

namespace {

std::string Shown(const std::string& cp437) { return Cp437ToUtf8(cp437, Cp437Controls::kKept); }

std::string DateText(std::uint16_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1980u + (date >> 9), (date >> 5) & 0x0Fu, date & 0x1Fu);
  return text;
}

std::string TimeText(std::uint16_t time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", time >> 11, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2);
  return text;
}

std::string AttributeText(std::uint8_t attributes) {
  std::string text = "....";
  if (attributes & 0x01) text[0] = 'R';
  if (attributes & 0x02) text[1] = 'H';
  if (attributes & 0x04) text[2] = 'S';
  if (attributes & 0x20) text[3] = 'A';
  return text;
}

std::string GroupText(const std::array<std::uint16_t, 3>& groups) {
  std::string text;
  for (std::uint16_t group : groups) {
    if (group == 0) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(group);
  }
  return text.empty() ? "-" : text;
}

// A member name that is safe as a host file name inside the target folder.
bool SafeHostName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) return false;
  }
  return true;
}

struct UnpackedMember {
  UnpackResult result;
  std::vector<std::uint8_t> bytes;
};

UnpackedMember UnpackWhole(LibraryDataReader& reader, const MemberRecord& member) {
  UnpackedMember unpacked;
  unpacked.result = UnpackMemberData(reader, member, [&](const std::uint8_t* data, std::size_t count) {
    unpacked.bytes.insert(unpacked.bytes.end(), data, data + count);
  });
  return unpacked;
}

}  // namespace

void ListLibraryCommand(const fs::path& path) {
  OpenedLibrary library = OpenHostLibrary(path);
  const LibraryImage& image = library.image;
  const LibraryHeader& header = image.header;
  std::printf("Library:    %s (%s, %zu members, %u volume%s)\n", path.string().c_str(),
              image.form == LibraryForm::kAppended ? "appended to a program" : "library file", image.members.size(),
              header.VolumeCount(), header.VolumeCount() == 1 ? "" : "s");
  std::printf("Title:      %s\n", Shown(header.title).c_str());
  std::printf("Version:    %s\n", Shown(header.version).c_str());
  std::printf("Directory:  %s\n", Shown(header.defaultDirectory).c_str());
  std::printf("Disk ID:    %s\n", header.diskIdMode ? "yes (every disk carries DISK.ID)" : "no");
  std::printf("Fixed drive required: %s\n", header.driveRequirement == kRequireFixedDrive ? "yes" : "no");
  for (std::size_t i = 0; i < header.destinations.size(); ++i) {
    std::printf("Destination %zu: %s\n", i + 1, Shown(header.destinations[i]).c_str());
  }
  if (header.storedVolumeCount != 0) {
    for (std::size_t v = 0; v < header.volumes.size(); ++v) {
      const VolumeEntry& volume = header.volumes[v];
      std::printf("Volume %zu:   disk \"%s\", label \"%s\", data from %lu\n", v + 1, Shown(volume.diskName).c_str(),
                  Shown(volume.label).c_str(), static_cast<unsigned long>(volume.dataStart));
    }
  }
  std::printf("\n%-12s %10s %10s %-10s %-8s %-4s %3s %-20s %-11s %-11s %4s\n", "Name", "Size", "Packed", "Date", "Time",
              "Attr", "Vol", "Packing", "Groups", "Together", "Dest");
  for (const MemberRecord& member : image.members) {
    std::printf("%-12s %10lu %10lu %-10s %-8s %-4s %3u %-20s %-11s %-11s %4u\n", Shown(member.name).c_str(),
                static_cast<unsigned long>(member.unpackedSize), static_cast<unsigned long>(member.packedSize),
                DateText(member.date).c_str(), TimeText(member.time).c_str(), AttributeText(member.attributes).c_str(),
                unsigned{member.volume}, DescribePacking(library, member).c_str(), GroupText(member.groups).c_str(),
                GroupText(member.queueTogether).c_str(), unsigned{member.destination});
  }
}

void VerifyLibraryCommand(const fs::path& path) {
  OpenedLibrary library = OpenHostLibrary(path);
  LibraryDataReader reader(*library.volumes, library.image);
  std::size_t failed = 0;
  for (const MemberRecord& member : library.image.members) {
    UnpackResult result;
    if (member.kind != kMemberRecordKind) {
      std::printf("%-12s FAILED: record kind %u, not %u\n", Shown(member.name).c_str(), unsigned{member.kind},
                  unsigned{kMemberRecordKind});
      ++failed;
      continue;
    }
    result = UnpackMemberData(reader, member, [](const std::uint8_t*, std::size_t) {});
    if (result.status == UnpackStatus::kOk) {
      std::printf("%-12s OK    %08lX%s\n", Shown(member.name).c_str(), static_cast<unsigned long>(result.crc),
                  member.crc == 0 ? " (not checked: no CRC stored)" : "");
    } else {
      std::printf("%-12s FAILED: %s\n", Shown(member.name).c_str(), DescribeUnpackResult(result, member).c_str());
      ++failed;
    }
  }
  // With disk identification on, each disk folder's DISK.ID must name the
  // product, the version and that disk, or the installer keeps asking for it.
  const LibraryHeader& header = library.image.header;
  std::size_t idFailed = 0;
  if (header.diskIdMode != 0 && library.image.form == LibraryForm::kSeparateFile) {
    for (unsigned v = 1; v <= header.VolumeCount(); ++v) {
      fs::path volumePath = library.volumes->PathOf(v);
      if (volumePath.empty() && library.volumes->OpenVolume(v)) volumePath = library.volumes->PathOf(v);
      if (volumePath.empty()) continue;
      fs::path idPath = volumePath.parent_path() / std::string(kDiskIdFileName);
      std::error_code error;
      if (!fs::exists(idPath, error)) {
        std::printf("volume %u: no %s beside %s\n", v, std::string(kDiskIdFileName).c_str(), volumePath.string().c_str());
        continue;
      }
      if (DiskIdMatches(ReadHostFile(idPath), header, v)) {
        std::printf("volume %u: %s OK\n", v, idPath.string().c_str());
      } else {
        std::printf("volume %u: %s FAILED: its lines do not name \"%s\", \"%s\" and \"%s\"\n", v, idPath.string().c_str(),
                    Shown(header.title).c_str(), Shown(header.version).c_str(), Shown(header.volumes[v - 1].diskName).c_str());
        ++idFailed;
      }
    }
  }
  std::printf("%zu members, %zu failed\n", library.image.members.size(), failed);
  if (failed != 0 || idFailed != 0) {
    std::string what;
    if (failed != 0) what = std::to_string(failed) + " of " + std::to_string(library.image.members.size()) + " members failed";
    if (idFailed != 0) what += std::string(what.empty() ? "" : "; ") + std::to_string(idFailed) + " DISK.ID file(s) do not match";
    throw ToolError(path.string() + ": " + what);
  }
}

void ExtractLibraryCommand(const fs::path& path, const std::vector<std::string>& patterns, const fs::path& toDirectory) {
  OpenedLibrary library = OpenHostLibrary(path);
  std::vector<std::string> wanted = patterns.empty() ? std::vector<std::string>{"*.*"} : patterns;
  std::vector<bool> matched(wanted.size(), false);
  std::error_code error;
  fs::create_directories(toDirectory, error);
  if (error) throw ToolError(toDirectory.string() + ": cannot create folder: " + error.message());

  LibraryDataReader reader(*library.volumes, library.image);
  std::size_t extracted = 0;
  std::size_t failed = 0;
  for (const MemberRecord& member : library.image.members) {
    bool selected = false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (MemberNameMatches(wanted[i], member.name)) selected = matched[i] = true;
    }
    if (!selected) continue;
    std::string hostName = Shown(member.name);
    if (!SafeHostName(hostName)) {
      std::fprintf(stderr, "quillmar-make: %s: member name \"%s\" is not a safe file name; skipped\n", path.string().c_str(),
                   hostName.c_str());
      ++failed;
      continue;
    }
    UnpackedMember unpacked = UnpackWhole(reader, member);
    if (unpacked.result.status != UnpackStatus::kOk) {
      std::fprintf(stderr, "quillmar-make: %s: %s: %s; not extracted\n", path.string().c_str(), hostName.c_str(),
                   DescribeUnpackResult(unpacked.result, member).c_str());
      ++failed;
      continue;
    }
    fs::path target = toDirectory / hostName;
    WriteFileAtomically(target, unpacked.bytes);
    if (std::optional<std::time_t> when = HostTimeFromDosDateTime(DosDateTime{member.date, member.time})) {
      struct utimbuf times {*when, *when};
      ::utime(target.c_str(), &times);
    }
    std::printf("%s\n", target.string().c_str());
    ++extracted;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!matched[i]) {
      std::fprintf(stderr, "quillmar-make: %s: no member matches \"%s\"\n", path.string().c_str(), wanted[i].c_str());
      ++failed;
    }
  }
  if (failed != 0) throw ToolError(path.string() + ": " + std::to_string(failed) + " problem(s); " + std::to_string(extracted) + " member(s) extracted");
}

}  // namespace qm::tool
