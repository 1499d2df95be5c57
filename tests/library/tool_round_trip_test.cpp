// build-library, list, verify, extract and bundle through the built tool.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "library/library_reader.h"
#include "library/library_trailer.h"
#include "library/scramble.h"
#include "library_test_support.h"
#include "messages/language_module_file.h"
#include "tool_test_support.h"

namespace qm {
namespace {

using test::FilesBelow;
using test::ReadBytes;
using test::RunTool;
using test::ToolRun;
using test::TempFolder;
using test::WriteBytes;
using test::WriteText;

// Member sources: text that packs well, bytes that do not, an empty file.
void WriteSources(const TempFolder& dir) {
  // Sizes and seeds here must agree with ExpectedMembers, which generates the same bytes again
  // instead of reading these files. The lower-case file name tests that member names are put into
  // upper case.
  WriteBytes(dir / "src/readme.txt", test::Text(5000));
  WriteBytes(dir / "src/PROGRAM.EXE", test::Pattern(7000, 5));
  WriteBytes(dir / "src/DATA.BIN", test::Pattern(3000, 6));
  WriteBytes(dir / "src/EMPTY.DAT", {});
  WriteBytes(dir / "src/NOTES.TXT", test::Text(12000));
}

// These entries are shared by the single-file and the three-volume manifests. Each of those must
// define the destination id "docs", which the first entry refers to, and must put this text last,
// since it opens new [[member]] tables. DATA.BIN has no date, so the tests don't check its time.
const char* kMembers = R"(
[[member]]
source = "src/readme.txt"
groups = [1, 2]
queue-together = [3]
destination = "docs"
attributes = "RA"
date = 1995-06-07T08:09:10

[[member]]
source = "src/PROGRAM.EXE"
name = "prog.exe"
groups = [3]
packing = "stored"
queue-flags = 0x02
date = 1995-06-07

[[member]]
source = "src/DATA.BIN"
packing = "implode"
literals = "binary"
dictionary = 1024
attributes = ""

[[member]]
source = "src/EMPTY.DAT"
date = 1995-06-07T00:00:00

[[member]]
source = "src/NOTES.TXT"
packing = "implode"
literals = "ascii"
dictionary = 2048
date = 2001-12-31T23:59:58
)";

// No [[volume]] is given, so the build makes one .PVL file, named after the library in upper case.
// Inside the raw string the doubled backslash is TOML's own escape and gives DOCS\TEXT.
std::string PvlManifest() {
  return std::string(R"(
[library]
name = "product"
title = "Round Trip Product"
version = "2.5"
default-directory = "ROUNDTRP"
require-fixed-drive = true

[[destination]]
id = "docs"
path = "DOCS\\TEXT"
)") + kMembers;
}

// What a member must be after the build: its name as recorded in the library and its unpacked
// contents.
struct Expected {
  const char* name;
  std::vector<std::uint8_t> data;
};

// The names are the recorded ones: readme.txt in upper case, and PROGRAM.EXE under the name that
// its manifest entry gives it. The lengths and seeds repeat those in WriteSources.
std::vector<Expected> ExpectedMembers() {
  return {{"README.TXT", test::Text(5000)},
          {"PROG.EXE", test::Pattern(7000, 5)},
          {"DATA.BIN", test::Pattern(3000, 6)},
          {"EMPTY.DAT", {}},
          {"NOTES.TXT", test::Text(12000)}};
}

// Turns a local calendar time into the form that stat reports. The tm structure counts years from
// 1900 and months from 0, so June 1995 is stored as 95 and 5.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applied on that date; a fixed 0
  // would put summer dates an hour off in zones that have it.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// Uses stat because it gives a time_t, which compares directly with LocalTime's result without
// converting from the file clock of std::filesystem.
std::time_t ModifiedTime(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mtime;
}

// Extracts the whole library and compares contents and times with the manifest. The target is
// always "unpacked", so call it once per temporary folder. A failed ASSERT leaves this helper but
// not the calling test, which runs on.
void ExpectExtractsAll(const std::filesystem::path& library, const TempFolder& dir) {
  ToolRun run = RunTool({"extract", library.string(), "--to", (dir / "unpacked").string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const Expected& member : ExpectedMembers()) {
    // Members land directly in the target folder: README.TXT is found there although its manifest
    // entry has the destination "docs".
    EXPECT_EQ(ReadBytes(dir / ("unpacked/" + std::string(member.name))), member.data) << member.name;
  }
  // The seconds used here are even, because a DOS time stores them in units of two and an odd
  // second could not come back exactly.
  EXPECT_EQ(ModifiedTime(dir / "unpacked/README.TXT"), LocalTime(1995, 6, 7, 8, 9, 10));
  EXPECT_EQ(ModifiedTime(dir / "unpacked/NOTES.TXT"), LocalTime(2001, 12, 31, 23, 59, 58));
  // The manifest gives this member a date without a time, which means midnight.
  EXPECT_EQ(ModifiedTime(dir / "unpacked/PROG.EXE"), LocalTime(1995, 6, 7, 0, 0, 0));
}

TEST(ToolRoundTrip, PvlBuildListVerifyExtract) {
  TempFolder dir;
  WriteSources(dir);
  WriteText(dir / "manifest.toml", PvlManifest());
  ToolRun build = RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string()});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{"PRODUCT.PVL"});

  // The records as the installer reads them.
  std::vector<std::uint8_t> bytes = ReadBytes(dir / "out/PRODUCT.PVL");
  // This parses the file with the library reader itself, apart from the tool's own list and verify
  // commands, so the stored fields are checked before their printed form.
  SpanByteSource source(bytes);
  LibraryOpenResult opened = ReadSeparateLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  const LibraryImage& image = opened.image;
  EXPECT_EQ(image.header.title, "Round Trip Product");
  EXPECT_EQ(image.header.version, "2.5");
  EXPECT_EQ(image.header.defaultDirectory, "ROUNDTRP");
  EXPECT_EQ(image.header.driveRequirement, 3);
  EXPECT_EQ(image.header.diskIdMode, 0);
  EXPECT_EQ(image.header.destinations, std::vector<std::string>{"DOCS\\TEXT"});
  EXPECT_EQ(image.header.VolumeCount(), 1u);
  ASSERT_EQ(image.members.size(), 5u);
  const MemberRecord& readme = image.members[0];
  EXPECT_EQ(readme.name, "README.TXT");
  // A record has three group slots, and those not used hold 0. The queue-together list below
  // follows the same rule.
  EXPECT_EQ(readme.groups, (std::array<std::uint16_t, 3>{1, 2, 0}));
  EXPECT_EQ(readme.queueTogether, (std::array<std::uint16_t, 3>{3, 0, 0}));
  // Destinations are numbered from 1, so "docs", the first in the manifest, is 1.
  EXPECT_EQ(readme.destination, 1);
  // Read-only is 0x01 and archive 0x20 in DOS attributes, so "RA" gives 0x21.
  EXPECT_EQ(readme.attributes, 0x21);
  // A DOS date packs years since 1980, month and day: 15, 6 and 7 give 7680 + 192 + 7 = 7879.
  EXPECT_EQ(readme.date, ((1995 - 1980) << 9) | (6 << 5) | 7);
  // A DOS time packs hours, minutes and half seconds: 08:09:10 gives 16384 + 288 + 5 = 16677,
  // where 5 stands for 10 seconds.
  EXPECT_EQ(readme.time, (8 << 11) | (9 << 5) | 5);
  EXPECT_EQ(readme.crc, Crc32(test::Text(5000)));
  // This entry has no queue-flags, so 0x82 is what the build fills in; PROG.EXE below sets 0x02
  // itself.
  EXPECT_EQ(readme.defaultQueueFlags, 0x82);
  EXPECT_EQ(readme.queueState, 0);
  EXPECT_EQ(readme.kind, 28);
  EXPECT_EQ(image.members[1].name, "PROG.EXE");
  EXPECT_EQ(image.members[1].packingFlags, kPackingStored);
  // A stored member takes the same space packed as unpacked, here the 7000 bytes of the source.
  EXPECT_EQ(image.members[1].packedSize, 7000u);
  EXPECT_EQ(image.members[1].defaultQueueFlags, 0x02);
  EXPECT_EQ(image.members[1].time, 0);
  EXPECT_EQ(image.members[2].packingFlags, kPackingImploded);
  // An empty attributes string in the manifest means no attributes at all, and the build must not
  // put a default in its place.
  EXPECT_EQ(image.members[2].attributes, 0);
  // Imploded data opens with two header bytes. The first is the literal mode, and the second is
  // the dictionary's power of two less 6: 1024 is 2 to the 10th and gives 4, 2048 is 2 to the 11th
  // and gives 5.
  EXPECT_EQ(bytes[image.members[2].dataOffset], 0);      // binary literals
  EXPECT_EQ(bytes[image.members[2].dataOffset + 1], 4);  // 1024-byte dictionary
  EXPECT_EQ(bytes[image.members[4].dataOffset], 1);      // ascii literals
  EXPECT_EQ(bytes[image.members[4].dataOffset + 1], 5);  // 2048
  // An empty file still gets a record of its own, and the CRC-32 of no bytes is 0.
  EXPECT_EQ(image.members[3].unpackedSize, 0u);
  EXPECT_EQ(image.members[3].crc, 0u);

  ToolRun list = RunTool({"list", (dir / "out/PRODUCT.PVL").string()});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("Round Trip Product"), std::string::npos);
  EXPECT_NE(list.output.find("Destination 1: DOCS\\TEXT"), std::string::npos) << list.output;
  // The spaces are part of the check: sizes are right-aligned, so the four digits of 5000 end in
  // the same column as a longer number would.
  EXPECT_NE(list.output.find("README.TXT         5000"), std::string::npos) << list.output;
  // Attributes print as four places with a dot for each one not set, so read-only and archive show
  // as R..A.
  EXPECT_NE(list.output.find("1995-06-07 08:09:10 R..A   1"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("1,2         3"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("implode binary 1024"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("implode ascii 2048"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("stored"), std::string::npos) << list.output;

  ToolRun verify = RunTool({"verify", (dir / "out/PRODUCT.PVL").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  EXPECT_NE(verify.output.find("5 members, 0 failed"), std::string::npos) << verify.output;

  ExpectExtractsAll(dir / "out/PRODUCT.PVL", dir);

  // Extraction by pattern, the installer's rules.
  ToolRun some = RunTool({"extract", (dir / "out/PRODUCT.PVL").string(), "*.TXT", "--to", (dir / "some").string()});
  ASSERT_EQ(some.exitCode, 0) << some.output;
  // FilesBelow gives names in sorted order, so NOTES.TXT comes first here although README.TXT is
  // the first member of the library.
  EXPECT_EQ(FilesBelow(dir / "some"), (std::vector<std::string>{"NOTES.TXT", "README.TXT"}));
  // Under DOS rules a bare "*" stands for a name without an extension. The five members have
  // extensions, so nothing matches, and the tool treats that as an error.
  ToolRun none = RunTool({"extract", (dir / "out/PRODUCT.PVL").string(), "*", "--to", (dir / "none").string()});
  EXPECT_NE(none.exitCode, 0);
  EXPECT_NE(none.output.find("no member matches \"*\""), std::string::npos) << none.output;
}

TEST(ToolRoundTrip, VerifyReportsDamagedMembers) {
  TempFolder dir;
  WriteSources(dir);
  WriteText(dir / "manifest.toml", PvlManifest());
  ASSERT_EQ(RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string(), "-q"}).exitCode, 0);
  std::vector<std::uint8_t> bytes = ReadBytes(dir / "out/PRODUCT.PVL");
  SpanByteSource source(bytes);
  LibraryOpenResult opened = ReadSeparateLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  // The member is stored, so a changed byte alters its contents without upsetting any decoding,
  // and the CRC is what must notice. XOR with a nonzero value is sure to change the byte, and
  // offset 100 lies well inside the 7000.
  bytes[opened.image.members[1].dataOffset + 100] ^= 0x55;  // inside the stored program
  WriteBytes(dir / "out/PRODUCT.PVL", bytes);
  ToolRun verify = RunTool({"verify", (dir / "out/PRODUCT.PVL").string()});
  EXPECT_EQ(verify.exitCode, 1);
  const std::size_t line = verify.output.find("PROG.EXE ");
  ASSERT_NE(line, std::string::npos) << verify.output;
  // The search is confined to the text from the member's name to the end of its line, so a failure
  // reported for another member could not satisfy it.
  EXPECT_NE(verify.output.substr(line, verify.output.find('\n', line) - line).find("FAILED: CRC Error"), std::string::npos)
      << verify.output;
  const std::size_t readme = verify.output.find("README.TXT ");
  ASSERT_NE(readme, std::string::npos) << verify.output;
  // The result starts 51 characters after the start of the name, and the comparison demands that
  // nothing but "OK" follows. A change to the widths of the verify table must be made here too.
  EXPECT_EQ(verify.output.substr(readme, verify.output.find('\n', readme) - readme).substr(51), "OK") << verify.output;
  EXPECT_NE(verify.output.find("1 of 5 members failed"), std::string::npos) << verify.output;
  // The damaged member is not extracted; the others are.
  ToolRun extract = RunTool({"extract", (dir / "out/PRODUCT.PVL").string(), "--to", (dir / "x").string()});
  // One bad member makes the exit code 1 even though the rest of the library is extracted.
  EXPECT_EQ(extract.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "x/PROG.EXE"));
  EXPECT_TRUE(std::filesystem::exists(dir / "x/README.TXT"));

  // The first 100 bytes of a library can't be opened as one; the message must at least say which
  // file is at fault.
  WriteBytes(dir / "out/CUT.PVL", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100));
  ToolRun cut = RunTool({"verify", (dir / "out/CUT.PVL").string()});
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_NE(cut.output.find("CUT.PVL: "), std::string::npos) << cut.output;
}

TEST(ToolRoundTrip, ThreeVolumeSetWithMembersCrossingVolumeEnds) {
  TempFolder dir;
  WriteSources(dir);
  // The sizes are chosen small so that members have to run over from disk to disk: PROG.EXE alone,
  // stored at 7000 bytes, nearly fills the first. The second disk also holds back 512 bytes as its
  // reserve, and the third has room for what is left.
  WriteText(dir / "manifest.toml", std::string(R"(
[library]
name = "SET"
title = "Three Disk Product"
version = "Release 3"
disk-id = true

[[destination]]
id = "docs"
path = "C:\\DOCS"

[[volume]]
disk-name = "Disk One"
label = "SET_1"
size = 8192
cluster = 512

[[volume]]
disk-name = "Disk Two"
label = "set_2"
size = 3072
reserve = 512

[[volume]]
disk-name = "Disk Three"
label = "SET_3"
size = "1.44M"
)") + kMembers);
  ToolRun build = RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string()});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  EXPECT_EQ(FilesBelow(dir / "out"), (std::vector<std::string>{"DISK1/DISK.ID", "DISK1/SET.001", "DISK2/DISK.ID",
                                                                "DISK2/SET.002", "DISK3/DISK.ID", "DISK3/SET.003"}));
  // Each disk's files fit its size in whole clusters.
  EXPECT_LE(ReadBytes(dir / "out/DISK1/SET.001").size() + 512, 8192u);
  // Disk two is filled to the end: 3072 less the reserve of 512 and less one 512-byte cluster for
  // DISK.ID leaves 2048. The 512 added for disk one above is likewise its DISK.ID cluster.
  EXPECT_EQ(ReadBytes(dir / "out/DISK2/SET.002").size(), 3072u - 512 - 512);
  std::vector<std::uint8_t> id = ReadBytes(dir / "out/DISK2/DISK.ID");
  // DISK.ID holds the library's title, its version and the name of the disk, one to a line with
  // DOS line ends.
  EXPECT_EQ(std::string(id.begin(), id.end()), "Three Disk Product\r\nRelease 3\r\nDisk Two\r\n");

  std::vector<std::uint8_t> first = ReadBytes(dir / "out/DISK1/SET.001");
  SpanByteSource source(first);
  LibraryOpenResult opened = ReadSeparateLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  const LibraryHeader& header = opened.image.header;
  ASSERT_EQ(header.VolumeCount(), 3u);
  EXPECT_EQ(header.diskIdMode, 1);
  // The manifest has this label in lower case, and the build records it in upper case.
  EXPECT_EQ(header.volumes[1].label, "SET_2");
  EXPECT_EQ(header.volumes[2].diskName, "Disk Three");
  // Data positions are counted on through the whole set, so volume 2 starts at the number where
  // the data in SET.001 stops and the directory begins.
  EXPECT_EQ(header.volumes[1].dataStart, opened.image.offsets.directory);
  // Members cross both volume ends.
  int crossings = 0;
  for (const MemberRecord& member : opened.image.members) {
    // Volumes are numbered from 1 in a record but from 0 in the header's list, and dataOffset
    // counts from the start of the member's own volume. Adding that volume's dataStart gives a
    // position in the whole set.
    std::uint64_t start = header.volumes[member.volume - 1].dataStart + member.dataOffset;
    std::uint64_t end = start + member.packedSize;
    for (unsigned v = 1; v < 3; ++v) {
      // A member crosses when it starts before a volume's data and ends after that point; one that
      // ends exactly there does not count. With a volume starting at 7000, a member of 1000 bytes
      // at 6500 ends at 7500 and crosses. One that spans a whole volume counts twice.
      if (start < header.volumes[v].dataStart && end > header.volumes[v].dataStart) ++crossings;
    }
  }
  EXPECT_GE(crossings, 2);

  ToolRun list = RunTool({"list", (dir / "out/DISK1/SET.001").string()});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("3 volumes"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("Volume 2:   disk \"Disk Two\", label \"SET_2\""), std::string::npos) << list.output;
  ToolRun verify = RunTool({"verify", (dir / "out/DISK1/SET.001").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  // Verify is given the first volume and must find the other disks' folders from its path, and it
  // checks each DISK.ID besides the members.
  EXPECT_NE(verify.output.find("volume 3: " + (dir / "out/DISK3/DISK.ID").string() + " OK"), std::string::npos)
      << verify.output;
  ExpectExtractsAll(dir / "out/DISK1/SET.001", dir);

  ToolRun second = RunTool({"list", (dir / "out/DISK2/SET.002").string()});
  // A later volume can't be opened on its own, so the tool must ask for the first one.
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.output.find("give the first volume (.001)"), std::string::npos) << second.output;

  // A DISK.ID that names another disk would keep the installer asking for it.
  WriteText(dir / "out/DISK2/DISK.ID", "Three Disk Product\r\nRelease 3\r\nDisk One\r\n");
  ToolRun wrongId = RunTool({"verify", (dir / "out/DISK1/SET.001").string()});
  EXPECT_EQ(wrongId.exitCode, 1);
  EXPECT_NE(wrongId.output.find("1 DISK.ID file(s) do not match"), std::string::npos) << wrongId.output;
  // The members are still sound, so they count as 0 failed; the wrong DISK.ID alone makes the exit
  // code 1.
  EXPECT_NE(wrongId.output.find("5 members, 0 failed"), std::string::npos) << wrongId.output;

  // A missing disk fails the members that need it.
  std::filesystem::remove(dir / "out/DISK3/SET.003");
  ToolRun missing = RunTool({"verify", (dir / "out/DISK1/SET.001").string()});
  EXPECT_EQ(missing.exitCode, 1);
  // The wrong DISK.ID from the step before is still in place and would give exit code 1 by itself,
  // so this text is what shows that the absent volume was noticed.
  EXPECT_NE(missing.output.find("FAILED"), std::string::npos) << missing.output;
}

TEST(ToolRoundTrip, BundledExecutable) {
  TempFolder dir;
  WriteSources(dir);
  WriteText(dir / "manifest.toml", PvlManifest());
  ASSERT_EQ(RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string(), "-q"}).exitCode, 0);
  ToolRun module = RunTool({"build-module", std::string(QM_SOURCE_DIR) + "/data/messages/english.txt", "-o",
                            (dir / "ENGLISH.LRM").string()});
  ASSERT_EQ(module.exitCode, 0) << module.output;
  std::vector<std::uint8_t> program = test::Pattern(20000, 77);
  // The pattern bytes need the MZ signature in front to pass as a DOS program; the rest of the
  // contents does not matter here.
  program[0] = 'M';
  program[1] = 'Z';
  WriteBytes(dir / "QM.EXE", program);
  // The execute bit is set on the input so that the check on the bundle's permissions has
  // something to carry over.
  std::filesystem::permissions(dir / "QM.EXE", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  const std::string script = "ClearScreen\r\nPopUp \"Hello\"\r\nEndScript\r\n";
  WriteText(dir / "INSTALL.INF", script);

  ToolRun bundle = RunTool({"bundle", "--exe", (dir / "QM.EXE").string(), "--module", (dir / "ENGLISH.LRM").string(),
                            "--script", (dir / "INSTALL.INF").string(), "--library", (dir / "out/PRODUCT.PVL").string(),
                            "--key", "0x5A", "-o", (dir / "INSTALL.EXE").string()});
  ASSERT_EQ(bundle.exitCode, 0) << bundle.output;
  // A bundle of a runnable installer is runnable itself.
  EXPECT_NE(std::filesystem::status(dir / "INSTALL.EXE").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);

  std::vector<std::uint8_t> file = ReadBytes(dir / "INSTALL.EXE");
  // The program must stand unchanged at the front of the bundle, with the parts added behind it.
  ASSERT_TRUE(std::equal(program.begin(), program.end(), file.begin()));
  SpanByteSource source(file);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  // The trailer is the last 48 bytes of the file, which is how the parts are found from the end.
  EXPECT_EQ(location->start, file.size() - 48);
  const LibraryTrailer& trailer = location->trailer;
  // The module's name is padded with blanks to the 12 characters of an 8.3 name: ENGLISH.LRM has
  // 11 and gets one.
  EXPECT_EQ(trailer.moduleField, "[ENGLISH.LRM ]");
  // The module follows directly on the program, so its offset is the program's size, 20000.
  EXPECT_EQ(trailer.moduleOffset, program.size());
  EXPECT_EQ(ReadLanguageModule(file, trailer.moduleOffset).status, ModuleLoadStatus::kLoaded);
  AppendedContents contents = ExamineAppendedContents(source, *location);
  ASSERT_TRUE(contents.module && contents.script && contents.library);
  std::vector<std::uint8_t> carried(file.begin() + static_cast<std::ptrdiff_t>(contents.scriptStart),
                                    file.begin() + static_cast<std::ptrdiff_t>(contents.scriptEnd));
  // Scrambling again with the same key gives the text back, so one function serves both ways.
  EXPECT_EQ(ScrambleText(std::string(carried.begin(), carried.end()), 0x5A), script);

  LibraryOpenResult opened = ReadAnyLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  EXPECT_EQ(opened.image.form, LibraryForm::kAppended);
  EXPECT_EQ(opened.image.header.storedVolumeCount, 0);
  EXPECT_EQ(opened.image.header.title, "Round Trip Product");
  // In an appended library, offsets count from the start of the library's data and not of the
  // file; otherwise the first member could not be at 0, where the program is.
  EXPECT_EQ(opened.image.members[0].dataOffset, 0u);

  ToolRun list = RunTool({"list", (dir / "INSTALL.EXE").string()});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("appended to a program"), std::string::npos) << list.output;
  ToolRun verify = RunTool({"verify", (dir / "INSTALL.EXE").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  ExpectExtractsAll(dir / "INSTALL.EXE", dir);

  // A scrambled script file is carried as its text, scrambled once.
  WriteBytes(dir / "SCRAMBLED.INF", MakeScrambledScriptFile(std::vector<std::uint8_t>(script.begin(), script.end()), 0x5A));
  // The script file is already scrambled with this key. If the tool scrambled it a second time,
  // the single pass in the check below would not give the plain text.
  ToolRun again = RunTool({"bundle", "--exe", (dir / "QM.EXE").string(), "--script", (dir / "SCRAMBLED.INF").string(),
                           "--key", "0x5A", "-o", (dir / "SCRIPT.EXE").string()});
  ASSERT_EQ(again.exitCode, 0) << again.output;
  std::vector<std::uint8_t> scriptOnly = ReadBytes(dir / "SCRIPT.EXE");
  SpanByteSource scriptSource(scriptOnly);
  auto scriptLocation = LocateLibraryTrailer(scriptSource);
  ASSERT_TRUE(scriptLocation);
  AppendedContents scriptContents = ExamineAppendedContents(scriptSource, *scriptLocation);
  // A bundle may carry a script alone; the parts not given must be reported as absent.
  EXPECT_FALSE(scriptContents.library);
  EXPECT_FALSE(scriptContents.module);
  ASSERT_TRUE(scriptContents.script);
  std::string text(scriptOnly.begin() + static_cast<std::ptrdiff_t>(scriptContents.scriptStart),
                   scriptOnly.begin() + static_cast<std::ptrdiff_t>(scriptContents.scriptEnd));
  EXPECT_EQ(ScrambleText(text, 0x5A), script);

  // An installer that already carries parts, or a module that is none, is refused.
  ToolRun twice = RunTool({"bundle", "--exe", (dir / "INSTALL.EXE").string(), "--library",
                           (dir / "out/PRODUCT.PVL").string(), "-o", (dir / "TWICE.EXE").string()});
  EXPECT_EQ(twice.exitCode, 1);
  EXPECT_NE(twice.output.find("already ends with a library trailer"), std::string::npos) << twice.output;
  ToolRun badModule = RunTool({"bundle", "--exe", (dir / "QM.EXE").string(), "--module", (dir / "INSTALL.INF").string(),
                               "-o", (dir / "BAD.EXE").string()});
  EXPECT_EQ(badModule.exitCode, 1);
  EXPECT_NE(badModule.output.find("not a usable language module"), std::string::npos) << badModule.output;
  // Both refused bundles must leave no output file, not even a partial one.
  EXPECT_FALSE(std::filesystem::exists(dir / "TWICE.EXE"));
  EXPECT_FALSE(std::filesystem::exists(dir / "BAD.EXE"));
}

TEST(ToolRoundTrip, WildcardSourcesNameEachMemberAfterItsFile) {
  TempFolder dir;
  WriteBytes(dir / "g/TWO.TXT", test::Text(100));
  WriteBytes(dir / "g/ONE.TXT", test::Text(200));
  WriteBytes(dir / "g/three.txt", test::Text(300));
  WriteBytes(dir / "g/X.BIN", test::Pattern(50, 1));
  // Matching on sources respects case: "*.TXT" takes ONE and TWO, "*.txt" takes three.txt, and
  // X.BIN fits neither, which makes three members.
  WriteText(dir / "manifest.toml", R"([library]
name = "GLOB"
title = "Wildcards"
[[member]]
source = "g/*.TXT"
groups = [4]
date = 1990-01-01
[[member]]
source = "g/*.txt"
)");
  ToolRun build = RunTool({"build-library", (dir / "manifest.toml").string(), "-o", (dir / "out").string(), "-q"});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  std::vector<std::uint8_t> bytes = ReadBytes(dir / "out/GLOB.PVL");
  SpanByteSource source(bytes);
  LibraryOpenResult opened = ReadSeparateLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  ASSERT_EQ(opened.image.members.size(), 3u);
  // A wildcard's members come in order of name, not in the order the files were written, and the
  // entries keep the manifest's order.
  EXPECT_EQ(opened.image.members[0].name, "ONE.TXT");
  EXPECT_EQ(opened.image.members[1].name, "TWO.TXT");
  EXPECT_EQ(opened.image.members[2].name, "THREE.TXT");
  EXPECT_EQ(opened.image.members[1].groups[0], 4);
  // 100 is the size of TWO.TXT, which was written first, so this shows that each name kept its own
  // contents when the files were sorted.
  EXPECT_EQ(opened.image.members[1].unpackedSize, 100u);
  // Group 0 shows that this member came from the second entry, which sets no groups; the first
  // entry would have given it 4.
  EXPECT_EQ(opened.image.members[2].groups[0], 0);
}

// Builds the example kept in the source tree, so a change to its name, disks or number of members
// must be followed here and in the tests below that use it.
TEST(ToolRoundTrip, ExampleProductBuildsAndVerifies) {
  TempFolder dir;
  ToolRun build = RunTool({"build-library", std::string(QM_SOURCE_DIR) + "/examples/product/manifest.toml", "-o",
                           (dir / "out").string(), "-q"});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  EXPECT_EQ(FilesBelow(dir / "out"),
            (std::vector<std::string>{"DISK1/DISK.ID", "DISK1/EXAMPLE.001", "DISK2/DISK.ID", "DISK2/EXAMPLE.002"}));
  ToolRun verify = RunTool({"verify", (dir / "out/DISK1/EXAMPLE.001").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  EXPECT_NE(verify.output.find("5 members, 0 failed"), std::string::npos) << verify.output;
}

// A file that does not open as a library is named for what it is.
TEST(ToolRoundTrip, FilesThatAreNotLibrariesSaySo) {
  TempFolder dir;
  ASSERT_EQ(RunTool({"build-library", std::string(QM_SOURCE_DIR) + "/examples/product/manifest.toml", "-o",
                     (dir / "out").string(), "-q"})
                .exitCode,
            0);
  const std::vector<std::uint8_t> packed = ReadBytes(dir / "out/DISK1/EXAMPLE.001");
  const std::string library(packed.begin(), packed.end());
  std::string noise(5000, '\0');
  std::uint32_t x = 12345;
  // A fixed start value makes the noise the same on each run, and the unsigned product wraps at 32
  // bits by rule. The shift takes higher bits because the low ones of such a generator repeat
  // after few steps. The first step gives x = 3554416254 and the byte 220.
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // The half library keeps its beginning, so the tool can tell that it was a library and say that
  // it is damaged, where the other three get the plain refusal.
  const Case cases[] = {
      {"PASSWD", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n", "not a product library"},
      {"NOISE.BIN", noise, "not a product library"},
      {"CUT.001", library.substr(0, library.size() / 2), "truncated or damaged: it begins as a library"},
      {"EMPTY.PVL", "", "not a product library"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the tool opens the file.
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    for (const char* command : {"list", "verify", "extract"}) {
      std::vector<std::string> words{command, (dir / c.name).string()};
      // Without --to, extract would work in the current folder of the test run.
      if (std::string_view(command) == "extract") words.insert(words.end(), {"--to", (dir / "x").string()});
      ToolRun run = RunTool(words);
      EXPECT_EQ(run.exitCode, 1) << c.name;
      EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << ": " << run.output;
      // The user must get the sentence and not a bare error number.
      EXPECT_EQ(run.output.find("error 247"), std::string::npos) << run.output;
    }
  }
}

// The tables end in totals with the packing ratio; --json says the same for
// scripts; extract writes into the current folder by default, keeps a
// member's read-only bit, and leaves no folder when nothing matches.
TEST(ToolRoundTrip, TablesJsonAndExtractDefaults) {
  TempFolder dir;
  ASSERT_EQ(RunTool({"build-library", std::string(QM_SOURCE_DIR) + "/examples/product/manifest.toml", "-o",
                     (dir / "out").string(), "-q"})
                .exitCode,
            0);
  const std::string library = (dir / "out/DISK1/EXAMPLE.001").string();
  ToolRun list = RunTool({"list", library});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  // The ratio is packed size over full size in whole percent: 5394 of 27772 is 19.4 and prints as
  // 19%.
  EXPECT_NE(list.output.find("MANUAL.TXT        27772       5394   19% "), std::string::npos) << list.output;
  // The total's 14856 of 37351 is 39.8 percent and prints as 40%, so the ratio is rounded and not
  // cut off.
  EXPECT_NE(list.output.find("Total             37351      14856   40%  5 members"), std::string::npos) << list.output;
  ToolRun json = RunTool({"list", "--json", library});
  ASSERT_EQ(json.exitCode, 0) << json.output;
  // The spacing and the order of the keys are part of this check, so a change to the JSON layout
  // must be made here as well.
  EXPECT_NE(json.output.find("{\"name\": \"README.TXT\", \"size\": 290, \"packed\": 177, \"date\": \"1994-03-15\", "
                             "\"time\": \"12:30:00\", \"attributes\": \"R..A\", \"volume\": 2"),
            std::string::npos)
      << json.output;
  ToolRun verify = RunTool({"verify", "--json", library});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  EXPECT_NE(verify.output.find("\"failed\": 0}"), std::string::npos) << verify.output;
  ToolRun verifyTable = RunTool({"verify", library});
  EXPECT_NE(verifyTable.output.find("volume 2: " + (dir / "out/DISK2/DISK.ID").string() + " OK"), std::string::npos)
      << verifyTable.output;

  std::filesystem::create_directories(dir / "here");
  // The second argument is the folder the tool runs in. With no --to the file must appear there,
  // so the folder is made first.
  ToolRun extract = RunTool({"extract", library, "README.TXT"}, (dir / "here").string());
  ASSERT_EQ(extract.exitCode, 0) << extract.output;
  struct stat info {};
  ASSERT_EQ(::stat((dir / "here/README.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & S_IWUSR, 0u);  // read-only in the library
  ToolRun none = RunTool({"extract", library, "NOSUCH.*", "--to", (dir / "never").string()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.output.find("no member matches \"NOSUCH.*\""), std::string::npos) << none.output;
  // The target folder must not be created before a match is found, or a mistyped pattern would
  // leave an empty one behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "never"));
}

}  // namespace
}  // namespace qm
