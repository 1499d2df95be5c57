/*
 * Implements the list, verify and extract commands over a library opened by OpenHostLibrary.
 * Listing formats the header and member records, while verifying and extracting both push each
 * member through UnpackMemberData, one with a sink that discards the data and the other with a
 * sink that writes a file. Problems with single members are collected while the loop goes on, and
 * a ToolError is thrown at the end once everything has been reported. Text stored in the library
 * is in code page 437 and goes through Shown before it is printed.
 */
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
#include "machine/dos_attributes.h"
#include "machine/dos_datetime.h"
#include "base/json_text.h"
#include "output_file.h"

namespace qm::tool {

namespace fs = std::filesystem;

namespace {

// Converts stored text to UTF-8 for output. Control characters are kept, so callers that use the
// result as a file name must check for them.
std::string Shown(const std::string& cp437) { return Cp437ToUtf8(cp437, Cp437Controls::kKept); }

std::string DateText(std::uint16_t date) {
  char text[16];
  // A DOS date packs the years since 1980 into the top 7 bits, the month into 4 and the day into
  // 5. 0x1C6F gives 14, 3 and 15, so 1994-03-15. Nothing is validated: a zero date prints as
  // 1980-00-00.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1980u + (date >> 9), (date >> 5) & 0x0Fu, date & 0x1Fu);
  return text;
}

std::string TimeText(std::uint16_t time) {
  char text[16];
  // The hour takes 5 bits, the minute 6 and the seconds 5, counted in steps of two. 0x645C gives
  // 12, 34 and 28, so 12:34:56; an odd second cannot occur.
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", time >> 11, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2);
  return text;
}

std::string AttributeText(std::uint8_t attributes) {
  // Each attribute has a fixed column, so 0x21 becomes "R..A". Other bits are not shown.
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
    // Zero marks an unused slot and may stand anywhere: {3, 0, 7} becomes "3,7", and three zeros
    // become "-".
    if (group == 0) continue;
    if (!text.empty()) text += ',';
    text += std::to_string(group);
  }
  return text.empty() ? "-" : text;
}

// A member name that is safe as a host file name inside the target folder.
bool SafeHostName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The bytes are taken as unsigned, so those of multi-byte UTF-8 characters compare above 0x20
  // and pass. With separators refused, the name stays a single path component when joined to the
  // target folder.
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F) return false;
  }
  return true;
}

// The packed size as a share of the unpacked one: "19%"; "-" for an empty member.
std::string RatioText(std::uint64_t size, std::uint64_t packed) {
  if (size == 0) return "-";
  char text[16];
  // Adding half the size rounds to the nearest percent: 37 of 200 bytes is (3700 + 100) / 200 =
  // 19, where plain division would give 18. The 64-bit parameters keep the multiplication by 100
  // from overflowing for 32-bit member sizes.
  std::snprintf(text, sizeof text, "%llu%%", static_cast<unsigned long long>((packed * 100 + size / 2) / size));
  return text;
}

std::string JsonNumbers(const std::array<std::uint16_t, 3>& numbers) {
  std::string text = "[";
  for (std::uint16_t n : numbers) {
    if (n == 0) continue;
    // The opening bracket is already in the text, so a length above 1 means a number came before.
    // {3, 0, 7} gives "[3, 7]", and all zeros give "[]".
    if (text.size() > 1) text += ", ";
    text += std::to_string(n);
  }
  return text + "]";
}

}  // namespace

// Prints either one JSON object or the tables, never both: the JSON branch builds its whole text
// first, writes it once and returns.
void ListLibraryCommand(const fs::path& path, bool json) {
  OpenedLibrary library = OpenHostLibrary(path);
  const LibraryImage& image = library.image;
  const LibraryHeader& header = image.header;
  if (json) {
    std::string out = "{\"library\": " + JsonString(path.string()) +
                      ", \"form\": " + JsonString(image.form == LibraryForm::kAppended ? "appended" : "file") +
                      ", \"title\": " + JsonString(Shown(header.title)) +
                      ", \"version\": " + JsonString(Shown(header.version)) +
                      ", \"directory\": " + JsonString(Shown(header.defaultDirectory)) +
                      ", \"diskId\": " + (header.diskIdMode ? "true" : "false") +
                      ", \"fixedDriveRequired\": " + (header.driveRequirement == kRequireFixedDrive ? "true" : "false") +
                      ", \"destinations\": [";
    for (std::size_t i = 0; i < header.destinations.size(); ++i) {
      out += (i ? ", " : "") + JsonString(Shown(header.destinations[i]));
    }
    out += "], \"volumes\": [";
    // A stored volume count of zero gives an empty array even if the header holds volume entries.
    // The table output applies the same condition.
    for (std::size_t v = 0; v < header.volumes.size() && header.storedVolumeCount != 0; ++v) {
      const VolumeEntry& volume = header.volumes[v];
      out += std::string(v ? ", " : "") + "{\"disk\": " + JsonString(Shown(volume.diskName)) +
             ", \"label\": " + JsonString(Shown(volume.label)) + ", \"dataStart\": " + std::to_string(volume.dataStart) + "}";
    }
    out += "], \"members\": [";
    for (std::size_t i = 0; i < image.members.size(); ++i) {
      const MemberRecord& member = image.members[i];
      // The separator goes in front of each element, so the last member has no trailing comma.
      // Sizes, volume and destination are written as plain numbers, while the packed date, time
      // and attributes become text.
      out += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + JsonString(Shown(member.name)) +
             ", \"size\": " + std::to_string(member.unpackedSize) + ", \"packed\": " + std::to_string(member.packedSize) +
             ", \"date\": " + JsonString(DateText(member.date)) + ", \"time\": " + JsonString(TimeText(member.time)) +
             ", \"attributes\": " + JsonString(AttributeText(member.attributes)) +
             ", \"volume\": " + std::to_string(member.volume) +
             ", \"packing\": " + JsonString(DescribePacking(library, member)) +
             ", \"groups\": " + JsonNumbers(member.groups) + ", \"together\": " + JsonNumbers(member.queueTogether) +
             ", \"destination\": " + std::to_string(member.destination) + "}";
    }
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
    return;
  }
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
  std::printf("\n%-12s %10s %10s %5s %-10s %-8s %-4s %3s %-20s %-11s %-11s %4s\n", "Name", "Size", "Packed", "Ratio",
              "Date", "Time", "Attr", "Vol", "Packing", "Groups", "Together", "Dest");
  // The sums are kept in 64 bits because many members together can exceed what one member's size
  // field holds.
  std::uint64_t totalSize = 0;
  std::uint64_t totalPacked = 0;
  for (const MemberRecord& member : image.members) {
    std::printf("%-12s %10lu %10lu %5s %-10s %-8s %-4s %3u %-20s %-11s %-11s %4u\n", Shown(member.name).c_str(),
                static_cast<unsigned long>(member.unpackedSize), static_cast<unsigned long>(member.packedSize),
                RatioText(member.unpackedSize, member.packedSize).c_str(), DateText(member.date).c_str(),
                TimeText(member.time).c_str(), AttributeText(member.attributes).c_str(), unsigned{member.volume},
                DescribePacking(library, member).c_str(), GroupText(member.groups).c_str(),
                GroupText(member.queueTogether).c_str(), unsigned{member.destination});
    totalSize += member.unpackedSize;
    totalPacked += member.packedSize;
  }
  // The ratio in this row is computed from the two sums, so large members weigh more than in an
  // average of the rows above.
  std::printf("%-12s %10llu %10llu %5s  %zu member%s\n", "Total", static_cast<unsigned long long>(totalSize),
              static_cast<unsigned long long>(totalPacked), RatioText(totalSize, totalPacked).c_str(),
              image.members.size(), image.members.size() == 1 ? "" : "s");
}

namespace {

struct MemberCheck {
  // Points into the opened library's member list, so the library must outlive the checks and its
  // list must not change meanwhile.
  const MemberRecord* member = nullptr;
  bool ok = false;
  // Computed from the unpacked data; the stored value stays in the member record.
  std::uint32_t crc = 0;
  std::string problem;  // when not ok
};

struct DiskIdCheck {
  unsigned volume = 0;
  fs::path path;        // where DISK.ID is (or should be)
  std::string verdict;  // "OK", "missing" or "FAILED: ..."
  // Set only for a file whose contents do not match. A missing file is reported through the
  // verdict alone.
  bool failed = false;
};

std::vector<MemberCheck> CheckMembers(OpenedLibrary& library) {
  // One reader serves all members, drawing on the volumes that the library opens as they are
  // needed.
  LibraryDataReader reader(*library.volumes, library.image);
  std::vector<MemberCheck> checks;
  for (const MemberRecord& member : library.image.members) {
    MemberCheck check{&member, false, 0, {}};
    // A record of another kind is reported without trying to unpack it.
    if (member.kind != kMemberRecordKind) {
      check.problem = "record kind " + std::to_string(member.kind) + ", not " + std::to_string(kMemberRecordKind);
    } else {
      // The sink throws the data away, since only the status and CRC matter here. A failing member
      // does not end the loop, so the result has one entry per member in library order.
      UnpackResult result = UnpackMemberData(reader, member, [](const std::uint8_t*, std::size_t) {});
      check.ok = result.status == UnpackStatus::kOk;
      check.crc = result.crc;
      if (!check.ok) check.problem = DescribeUnpackResult(result, member);
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

// With disk identification on, each disk folder's DISK.ID must name the
// product, the version and that disk, or the installer keeps asking for it.
std::vector<DiskIdCheck> CheckDiskIds(OpenedLibrary& library) {
  const LibraryHeader& header = library.image.header;
  std::vector<DiskIdCheck> checks;
  // The check applies only to a library in a file of its own with disk identification switched on;
  // otherwise the list stays empty.
  if (header.diskIdMode == 0 || library.image.form != LibraryForm::kSeparateFile) return checks;
  for (unsigned v = 1; v <= header.VolumeCount(); ++v) {
    fs::path volumePath = library.volumes->PathOf(v);
    // PathOf knows only volumes that have been opened, and unpacking may not have touched this
    // one. Opening it records the path; a volume that still has none is skipped, because there is
    // no folder in which to look.
    if (volumePath.empty() && library.volumes->OpenVolume(v)) volumePath = library.volumes->PathOf(v);
    if (volumePath.empty()) continue;
    DiskIdCheck check{v, volumePath.parent_path() / std::string(kDiskIdFileName), {}, false};
    std::error_code error;
    if (!fs::exists(check.path, error)) {
      check.verdict = "missing";
    } else if (DiskIdMatches(ReadHostFile(check.path), header, v)) {
      check.verdict = "OK";
    } else {
      // The message quotes the three expected texts. Volumes count from 1 and the entries from 0,
      // hence v - 1.
      check.verdict = "FAILED: its lines do not name \"" + Shown(header.title) + "\", \"" + Shown(header.version) +
                      "\" and \"" + Shown(header.volumes[v - 1].diskName) + "\"";
      check.failed = true;
    }
    checks.push_back(std::move(check));
  }
  return checks;
}

}  // namespace

// Both checks run to completion before anything is printed, and the report is printed before the
// throw, so the user sees every result even when the command fails.
void VerifyLibraryCommand(const fs::path& path, bool json) {
  OpenedLibrary library = OpenHostLibrary(path);
  const std::vector<MemberCheck> members = CheckMembers(library);
  const std::vector<DiskIdCheck> disks = CheckDiskIds(library);
  std::size_t failed = 0;
  for (const MemberCheck& check : members) failed += check.ok ? 0 : 1;
  std::size_t idFailed = 0;
  for (const DiskIdCheck& check : disks) idFailed += check.failed ? 1 : 0;

  if (json) {
    std::string out = "{\"library\": " + JsonString(path.string()) + ", \"members\": [";
    for (std::size_t i = 0; i < members.size(); ++i) {
      const MemberCheck& check = members[i];
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08lX", static_cast<unsigned long>(check.crc));
      // The CRC is given only for a member that passed. crcStored tells whether there was a stored
      // value to compare with, zero meaning there was none.
      out += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + JsonString(Shown(check.member->name)) +
             ", \"ok\": " + (check.ok ? "true" : "false") + ", \"crc\": " + JsonString(check.ok ? crc : "") +
             ", \"crcStored\": " + (check.member->crc != 0 ? "true" : "false") +
             ", \"problem\": " + JsonString(check.problem) + "}";
    }
    out += "], \"diskIds\": [";
    for (std::size_t i = 0; i < disks.size(); ++i) {
      out += std::string(i ? ", " : "") + "{\"volume\": " + std::to_string(disks[i].volume) +
             ", \"path\": " + JsonString(disks[i].path.string()) + ", \"verdict\": " + JsonString(disks[i].verdict) + "}";
    }
    // This total covers members and DISK.ID files together, unlike the last line of the table,
    // which counts members only.
    out += "], \"failed\": " + std::to_string(failed + idFailed) + "}\n";
    std::fputs(out.c_str(), stdout);
  } else {
    std::printf("%-12s %10s %10s %5s  %-8s %s\n", "Name", "Size", "Packed", "Ratio", "CRC", "Result");
    for (const MemberCheck& check : members) {
      const MemberRecord& member = *check.member;
      // The dash stays in place for a failed member.
      char crc[16] = "-";
      if (check.ok) std::snprintf(crc, sizeof crc, "%08lX", static_cast<unsigned long>(check.crc));
      std::string result = check.ok ? (member.crc == 0 ? "OK (no CRC stored)" : "OK") : "FAILED: " + check.problem;
      std::printf("%-12s %10lu %10lu %5s  %-8s %s\n", Shown(member.name).c_str(),
                  static_cast<unsigned long>(member.unpackedSize), static_cast<unsigned long>(member.packedSize),
                  RatioText(member.unpackedSize, member.packedSize).c_str(), crc, result.c_str());
    }
    for (const DiskIdCheck& check : disks) {
      std::printf("volume %u: %s %s\n", check.volume, check.path.string().c_str(), check.verdict.c_str());
    }
    std::printf("%zu members, %zu failed\n", members.size(), failed);
  }
  if (failed != 0 || idFailed != 0) {
    // The two parts are joined only when both apply, for example "2 of 40 members failed; 1
    // DISK.ID file(s) do not match".
    std::string what;
    if (failed != 0) what = std::to_string(failed) + " of " + std::to_string(members.size()) + " members failed";
    if (idFailed != 0) what += std::string(what.empty() ? "" : "; ") + std::to_string(idFailed) + " DISK.ID file(s) do not match";
    throw ToolError(path.string() + ": " + what);
  }
}

// Writes the selected members one after another and goes on after a problem with one of them.
// Files already extracted are kept when the command ends with an error.
void ExtractLibraryCommand(const fs::path& path, const std::vector<std::string>& patterns, const fs::path& toDirectory) {
  OpenedLibrary library = OpenHostLibrary(path);
  std::vector<std::string> wanted = patterns.empty() ? std::vector<std::string>{"*.*"} : patterns;
  // One flag per pattern, so that those which never matched can be named at the end.
  std::vector<bool> matched(wanted.size(), false);
  // The folder is made for the first member written, so that patterns that
  // match nothing leave nothing behind.
  bool folderMade = false;
  bool folderIsNew = false;  // made by this run, so removed again if it stays empty
  auto makeFolder = [&] {
    if (folderMade) return;
    std::error_code error;
    // Whether the folder existed has to be asked before creating it, since afterwards the two
    // cases look the same.
    folderIsNew = !fs::exists(toDirectory, error);
    fs::create_directories(toDirectory, error);
    if (error) throw ToolError(toDirectory.string() + ": cannot create folder: " + error.message());
    folderMade = true;
  };

  LibraryDataReader reader(*library.volumes, library.image);
  std::size_t extracted = 0;
  std::size_t failed = 0;
  for (const MemberRecord& member : library.image.members) {
    bool selected = false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      // The loop does not stop at the first match. A member that fits two patterns must mark both,
      // or the second would be reported as matching nothing.
      if (MemberNameMatches(wanted[i], member.name)) selected = matched[i] = true;
    }
    if (!selected) continue;
    std::string hostName = Shown(member.name);
    // The converted name is tested, because that is the one joined to the target folder. A refused
    // member counts as a problem but does not stop the others.
    if (!SafeHostName(hostName)) {
      std::fprintf(stderr, "quillmar-make: %s: member name \"%s\" is not a safe file name; skipped\n", path.string().c_str(),
                   hostName.c_str());
      ++failed;
      continue;
    }
    // The member streams through the decoder's buffers into "name.partial",
    // which becomes the file only when its size and CRC are right.
    makeFolder();
    fs::path target = toDirectory / hostName;
    UnpackResult result;
    {
      // The inner block ends the output object's life before the time and attributes are set, so
      // no later write can disturb them. Commit is reached only after a good result, which keeps a
      // damaged member from taking the final name.
      StreamedOutputFile file(target);
      result = UnpackMemberData(reader, member, [&](const std::uint8_t* data, std::size_t count) {
        file.Write(std::span<const std::uint8_t>(data, count));
      });
      if (result.status == UnpackStatus::kOk) file.Commit();
    }
    if (result.status != UnpackStatus::kOk) {
      std::fprintf(stderr, "quillmar-make: %s: %s: %s; not extracted\n", path.string().c_str(), hostName.c_str(),
                   DescribeUnpackResult(result, member).c_str());
      ++failed;
      continue;
    }
    // A DOS date and time that gives no host time leaves the file with the time it was written.
    // Access and modification time get the same value.
    if (std::optional<std::time_t> when = HostTimeFromDosDateTime(DosDateTime{member.date, member.time})) {
      struct utimbuf times {*when, *when};
      ::utime(target.c_str(), &times);
    }
    // Read-only as the owner write bit, hidden and system in user.DOSATTRIB
    // where the file system keeps it, as the installer would leave them.
    struct stat info {};
    // Only the settable attribute bits are passed on. If the file cannot be queried, this step is
    // skipped and the member still counts as extracted.
    if (::stat(target.c_str(), &info) == 0) {
      WriteDosAttributes(target.c_str(), info, member.attributes & kDosAttrSettable, true);
    }
    std::printf("%s\n", target.string().c_str());
    ++extracted;
  }
  // Reached with nothing extracted when, say, the only selected member failed to unpack. A folder
  // that was there before the run is never removed.
  if (folderIsNew && extracted == 0) {
    std::error_code ignored;
    fs::remove(toDirectory, ignored);  // only when empty
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // An unmatched pattern counts as a problem too, so a mistyped name makes the command fail even
    // if other patterns extracted files.
    if (!matched[i]) {
      std::fprintf(stderr, "quillmar-make: %s: no member matches \"%s\"\n", path.string().c_str(), wanted[i].c_str());
      ++failed;
    }
  }
  if (failed != 0) throw ToolError(path.string() + ": " + std::to_string(failed) + " problem(s); " + std::to_string(extracted) + " member(s) extracted");
}

}  // namespace qm::tool
