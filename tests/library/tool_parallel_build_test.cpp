// build-library on a pool of workers: the same bytes for any --jobs, the
// exact level's members as the encoder packs them alone, the fast level,
// large members through temporary files, and failures that leave nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/codec/implode.h"
#include "library/library_reader.h"
#include "library_test_support.h"
#include "scoped_environment.h"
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

// The name is the file's bare name under src/ and also the member name the library records, so a
// test can pair a record with its source by it.
struct Source {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Text with a sprinkle of changed letters, so that matches vary in length.
std::vector<std::uint8_t> Prose(std::size_t size, std::uint32_t seed) {
  // There is one noise byte for each started group of seven letters, so i * 7 stays inside the
  // text: 300000 bytes give 42858 noise bytes, and the last lands on index 299999. A size of 0
  // gives no noise.
  std::vector<std::uint8_t> bytes = test::Text(size);
  const std::vector<std::uint8_t> noise = test::Pattern((size + 6) / 7, seed);
  for (std::size_t i = 0; i < noise.size(); ++i) {
    // Noise values 0 to 89 of the 256 change a letter and the rest leave the text alone, so the
    // stretches between changes differ in length.
    if (noise[i] < 90) bytes[i * 7] = static_cast<std::uint8_t>('a' + noise[i] % 26);
  }
  return bytes;
}

// Many small members of every kind and one spread over several segments.
std::vector<Source> WriteSources(const TempFolder& dir) {
  std::vector<Source> sources;
  for (int i = 0; i < 24; ++i) {
    // Three kinds take turns: pattern bytes from 1000 (i = 0) to 15700 (i = 21), prose from 3500
    // (i = 1) to 35000 (i = 22), and runs of x from 80 (i = 2) to 920 (i = 23). The last vector
    // needs round brackets, since braces would be read as a list of elements instead of a count
    // and a value.
    std::vector<std::uint8_t> bytes = i % 3 == 0   ? test::Pattern(1000 + 700 * i, i)
                                      : i % 3 == 1 ? Prose(2000 + 1500 * i, i)
                                                   : std::vector<std::uint8_t>(static_cast<std::size_t>(i * 40), 'x');
    sources.push_back({"M" + std::to_string(i) + ".DAT", std::move(bytes)});
  }
  sources.push_back({"BIG.TXT", Prose(300000, 99)});
  for (const Source& s : sources) WriteBytes(dir / ("src/" + s.name), s.bytes);
  return sources;
}

// The defaults text is pasted in directly below [defaults], so it must be whole TOML lines; an
// empty string leaves the table empty.
std::string Manifest(const std::string& defaults) {
  return "[library]\nname = \"PRODUCT\"\ntitle = \"Pool Product\"\n\n[defaults]\n" + defaults +
         "\n[[member]]\nsource = \"src/*\"\ndate = 1995-06-07\n";
}

// Extra options go last, after -q. The exit code is left to the caller, because some tests expect
// the build to fail.
ToolRun Build(const TempFolder& dir, const std::string& out, std::vector<std::string> extra = {}) {
  std::vector<std::string> words = {"build-library", (dir / "manifest.toml").string(), "-o", (dir / out).string(), "-q"};
  words.insert(words.end(), extra.begin(), extra.end());
  return RunTool(words);
}

TEST(ParallelBuild, SameBytesOnAnyJobsAndEachMemberAsPackBestAlone) {
  TempFolder dir;
  const std::vector<Source> sources = WriteSources(dir);
  WriteText(dir / "manifest.toml", Manifest(""));
  // One worker makes the reference library; 3 workers, 16 workers and the tool's own default must
  // then give the same file.
  ASSERT_EQ(Build(dir, "one", {"--jobs", "1"}).exitCode, 0);
  const std::vector<std::uint8_t> library = ReadBytes(dir / "one/PRODUCT.PVL");
  for (const char* jobs : {"3", "16"}) {
    ToolRun run = Build(dir, std::string("j") + jobs, {"--jobs", jobs});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadBytes(dir / (std::string("j") + jobs + "/PRODUCT.PVL")), library) << jobs;
  }
  ASSERT_EQ(Build(dir, "default").exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "default/PRODUCT.PVL"), library);

  // Every member's bytes are what the encoder gives for it on its own.
  SpanByteSource file(library);
  LibraryOpenResult opened = ReadAnyLibrary(file);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  ASSERT_EQ(opened.image.members.size(), sources.size());
  std::size_t checked = 0;
  for (const MemberRecord& record : opened.image.members) {
    // Records are looked up by name because a wildcard's members need not come in the order in
    // which WriteSources made them.
    for (const Source& s : sources) {
      if (s.name != record.name) continue;
      const PackedData expected = PackBest(s.bytes);
      EXPECT_EQ(record.packingFlags == kPackingImploded, expected.packing == Packing::kImploded) << s.name;
      // This bound must hold before the iterators below are formed. In a library of one file
      // dataOffset counts from the start of that file, so it indexes the bytes directly.
      ASSERT_LE(record.dataOffset + std::size_t{record.packedSize}, library.size());
      EXPECT_EQ(std::vector<std::uint8_t>(library.begin() + record.dataOffset,
                                          library.begin() + record.dataOffset + record.packedSize),
                expected.bytes)
          << s.name;
      ++checked;
    }
  }
  // A record whose name matched no source would pass through the loops unnoticed; the count
  // catches that.
  EXPECT_EQ(checked, sources.size());
}

TEST(ParallelBuild, FastLevelFromTheManifestOrTheCommandLine) {
  TempFolder dir;
  const std::vector<Source> sources = WriteSources(dir);
  WriteText(dir / "manifest.toml", Manifest(""));
  ASSERT_EQ(Build(dir, "exact").exitCode, 0);
  ToolRun fast = Build(dir, "fast", {"--level", "fast", "--jobs", "4"});
  ASSERT_EQ(fast.exitCode, 0) << fast.output;
  // The order of builds and rewrites matters: the two builds above ran with no level in the
  // manifest, and the later --level exact build needs "fast" in it to have something to override.
  WriteText(dir / "manifest.toml", Manifest("level = \"fast\"\n"));
  ASSERT_EQ(Build(dir, "manifest", {"--jobs", "2"}).exitCode, 0);
  const std::vector<std::uint8_t> library = ReadBytes(dir / "fast/PRODUCT.PVL");
  EXPECT_EQ(ReadBytes(dir / "manifest/PRODUCT.PVL"), library);
  // --level exact wins over the manifest's level.
  ASSERT_EQ(Build(dir, "again", {"--level", "exact"}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "again/PRODUCT.PVL"), ReadBytes(dir / "exact/PRODUCT.PVL"));

  const std::size_t exactSize = ReadBytes(dir / "exact/PRODUCT.PVL").size();
  EXPECT_GE(library.size(), exactSize);
  // Fast may cost less than a tenth more: an exact library of 200000 bytes allows up to 219999.
  // Multiplying before dividing matters, as 110 / 100 alone is 1 in integers.
  EXPECT_LT(library.size(), exactSize * 110 / 100);
  ToolRun verify = RunTool({"verify", (dir / "fast/PRODUCT.PVL").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  ToolRun extract = RunTool({"extract", (dir / "fast/PRODUCT.PVL").string(), "--to", (dir / "unpacked").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.output;
  for (const Source& s : sources) EXPECT_EQ(ReadBytes(dir / ("unpacked/" + s.name)), s.bytes) << s.name;

  WriteText(dir / "manifest.toml", Manifest("level = \"quick\"\n"));
  ToolRun bad = Build(dir, "bad");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("level: \"quick\": use \"exact\" or \"fast\""), std::string::npos) << bad.output;
  ToolRun badOption = Build(dir, "bad", {"--level", "quick"});
  EXPECT_NE(badOption.exitCode, 0);
  // Both refused builds name the same output folder, so one check covers the two.
  EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
}

// A member larger than the tool keeps in memory is read through a mapping
// and packed into a temporary file, split across volume files, and comes
// back whole through verify and extract.
TEST(ParallelBuild, LargeMemberAcrossVolumesThroughTemporaryFiles) {
  TempFolder dir;
  const std::vector<std::uint8_t> big = Prose(9u << 20, 5);
  WriteBytes(dir / "src/HUGE.TXT", big);
  WriteBytes(dir / "src/SMALL.BIN", test::Pattern(5000, 9));
  WriteText(dir / "manifest.toml", R"(
[library]
name = "SET"
title = "Large Product"

[[volume]]
disk-name = "One"
size = 400000

[[volume]]
disk-name = "Two"

[defaults]
level = "fast"

[[member]]
source = "src/HUGE.TXT"

[[member]]
source = "src/SMALL.BIN"
packing = "stored"
)");
  ToolRun build = Build(dir, "out", {"--jobs", "3"});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  EXPECT_EQ(FilesBelow(dir / "out"), (std::vector<std::string>{"DISK1/SET.001", "DISK2/SET.002"}));
  // 399872 is 781 clusters of 512 bytes, the most that fit in 400000; the other 128 bytes stay
  // unused.
  EXPECT_EQ(ReadBytes(dir / "out/DISK1/SET.001").size(), 399872u);  // filled to whole clusters
  // SMALL.BIN accounts for just 5000 bytes, so a second file this large means that HUGE.TXT runs
  // on into it.
  EXPECT_GT(ReadBytes(dir / "out/DISK2/SET.002").size(), 100000u);
  ToolRun verify = RunTool({"verify", (dir / "out/DISK1/SET.001").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  ToolRun extract = RunTool({"extract", (dir / "out/DISK1/SET.001").string(), "--to", (dir / "x").string()});
  ASSERT_EQ(extract.exitCode, 0) << extract.output;
  EXPECT_EQ(ReadBytes(dir / "x/HUGE.TXT"), big);
  EXPECT_EQ(ReadBytes(dir / "x/SMALL.BIN"), test::Pattern(5000, 9));
}

// A build that fails after packing leaves no output and no temporary file.
TEST(ParallelBuild, AFailedBuildLeavesNothingBehind) {
  TempFolder dir;
  WriteSources(dir);
  // The pattern members alone come to 66800 bytes, far more than the single volume of 20000 can
  // take.
  WriteText(dir / "manifest.toml", R"(
[library]
name = "SET"
title = "Too Large"

[[volume]]
disk-name = "One"
size = 20000

[[member]]
source = "src/*"
)");
  std::filesystem::create_directories(dir / "tmp");
  ToolRun build = [&] {
    // The variable is set inside the lambda so that it covers the tool's run and not the checks
    // after it. The folder must exist beforehand, and a temporary file left there would show up in
    // the last check.
    const test_support::ScopedEnvironment temporary("TMPDIR", (dir / "tmp").string());
    return Build(dir, "out", {"--jobs", "4"});
  }();
  EXPECT_EQ(build.exitCode, 1);
  EXPECT_NE(build.output.find("more than the volumes hold"), std::string::npos) << build.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  EXPECT_TRUE(FilesBelow(dir / "tmp").empty());
}

}  // namespace
}  // namespace qm
