// Inputs that claim huge sizes, each refused or handled within a memory
// limit: a library directory of millions of members, a member of 4 GB, a
// script of 100,000 lines, a script line of 64 KB, a language module of
// 65,535 messages. memory_bound.h tells how the limit is applied in the
// sanitized build and in a plain one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/codec/crc32.h"
#include "library/codec/implode.h"
#include "library/library_reader.h"
#include "library/library_writer.h"
#include "library/member_unpack.h"
#include "library/record_bytes.h"
#include "library/volume_set.h"
#include "memory_bound.h"
#include "messages/language_module_file.h"
#include "messages/message_catalog.h"
#include "messages/message_source.h"
#include "script/script_reader.h"
#include "values/script_check.h"

namespace qm {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

using Bytes = std::vector<std::uint8_t>;

// The work checks what it finds itself (it may run in a child process).
void ExpectBounded(const testing::BoundedRun& run) {
  EXPECT_TRUE(run.withinLimit) << run.how;
  EXPECT_TRUE(run.finished) << run.how;
}

bool Held() { return !::testing::Test::HasFailure(); }

// The limit itself: work that holds more than it is caught, work that holds
// less passes, in whichever form the build applies it.
TEST(ResourceLimits, TheLimitCatchesWorkThatHoldsMoreThanIt) {
  auto holding = [](std::size_t bytes) {
    return [bytes] {
      std::vector<std::uint8_t> block(bytes, 1);
      return block[bytes / 2] == 1;
    };
  };
  const testing::BoundedRun over = testing::RunWithinMemory(8 * kMiB, holding(64 * kMiB));
  EXPECT_FALSE(over.withinLimit && over.finished) << over.how;
  const testing::BoundedRun under = testing::RunWithinMemory(8 * kMiB, holding(kMiB));
  EXPECT_TRUE(under.withinLimit && under.finished) << under.how;
}

// A separate library file with one stored member.
Bytes SmallLibrary() {
  LibraryHeader header;
  header.title = "Limits";
  header.volumes = {VolumeEntry{"Disk 1", "", 0, 0}};
  MemberData member;
  member.record.name = "A.TXT";
  member.record.packingFlags = kPackingStored;
  member.packed = Bytes(100, 'a');
  member.record.unpackedSize = 100;
  const std::uint64_t capacity[] = {kNoCapacityLimit};
  return BuildLibraryFiles(header, {member}, capacity).files.at(0);
}

// The library with its header offset moved so that the directory claims
// `members` records; the bytes themselves stay as they are.
Bytes ClaimingMembers(std::uint64_t members) {
  Bytes file = SmallLibrary();
  std::span<std::uint8_t> offsets(file.data() + file.size() - 16, 16);
  const std::uint32_t directory = record_bytes::Get32(offsets, 12);
  record_bytes::Put32(offsets, 4, static_cast<std::uint32_t>(directory + 6 + members * kMemberRecordSize));
  return file;
}

TEST(ResourceLimits, ADirectoryClaimingMillionsOfMembersIsRefusedUnread) {
  // 3 million, and the most a 32-bit header offset allows.
  for (std::uint64_t members : {std::uint64_t{3'000'000}, std::uint64_t{78'000'000}}) {
    const Bytes file = ClaimingMembers(members);
    ExpectBounded(testing::RunWithinMemory(kMiB, [&] {
      EXPECT_EQ(ReadAnyLibrary(SpanByteSource(file)).status, LibraryOpenStatus::kUnreadableDirectory) << members;
      return Held();
    }));
  }
}

// One volume over the given bytes.
class OneVolume final : public VolumeAccess {
 public:
  explicit OneVolume(const Bytes& bytes) : source_(bytes) {}
  const ByteSource* OpenVolume(unsigned volume) override { return volume == 1 ? &source_ : nullptr; }

 private:
  SpanByteSource source_;
};

TEST(ResourceLimits, AMemberClaimingFourGigabytesUnpacksInFixedMemoryAndIsRefused) {
  const Bytes zeros(2 * kMiB, 0);
  const Bytes imploded = Implode(zeros, LiteralMode::kBinary, 4096);
  struct Case {
    std::uint8_t packing;
    const Bytes* packed;
    std::uint64_t expectedOutput;
  };
  const Case cases[] = {{kPackingStored, &zeros, zeros.size()}, {kPackingImploded, &imploded, zeros.size()}};
  for (const Case& c : cases) {
    LibraryImage image;
    image.header.volumes = {VolumeEntry{}};
    image.firstVolumeLimit = c.packed->size();
    MemberRecord member;
    member.name = "HUGE.DAT";
    member.packingFlags = c.packing;
    member.packedSize = static_cast<std::uint32_t>(c.packed->size());
    member.unpackedSize = 0xFFFFFFFF;
    member.crc = Crc32(zeros);
    ExpectBounded(testing::RunWithinMemory(kMiB, [&] {
      OneVolume volumes(*c.packed);
      LibraryDataReader reader(volumes, image);
      const UnpackResult result = UnpackMemberData(reader, member, [](const std::uint8_t*, std::size_t) {});
      EXPECT_EQ(result.status, UnpackStatus::kSizeMismatch);
      EXPECT_EQ(result.written, c.expectedOutput);
      return Held();
    }));
  }
}

TEST(ResourceLimits, AScriptOf100000LinesCompilesInMemoryBoundedByItsLines) {
  std::string script = "DefineVariables\r\n  Number [Count]\r\nEndDefineVariables\r\n";
  for (int i = 0; script.size() < 100'000 * 30; ++i) {
    script += i % 2 == 0 ? "[Count] := [Count] + 1\r\n" : "PopUp \"Line " + std::to_string(i) + "\"\r\n";
  }
  ASSERT_GE(std::count(script.begin(), script.end(), '\n'), 100'000);
  // The statement list holds every line: a bound of 1 KB a line, far below
  // what an unbounded copy of each chunk per line would take.
  ExpectBounded(testing::RunWithinMemory(100'000 * 1024, [&] {
    const ScriptCheckResult result = CheckScript(script, 0);
    EXPECT_TRUE(result.findings.empty()) << result.findings.front().code << " line " << result.findings.front().line;
    return Held();
  }));
}

TEST(ResourceLimits, ALineOf64KilobytesIsRefusedWithoutBeingHeld) {
  for (const std::string& script : {"PopUp \"" + std::string(65536, 'x') + "\"\r\nEndScript\r\n",
                                    "PopUp \"" + std::string(65536, 'x') + "->\r\n" + std::string(65536, 'y'),
                                    std::string(65536, ' ') + "EndScript"}) {
    ExpectBounded(testing::RunWithinMemory(kMiB / 4, [&] {
      const ScriptCheckResult result = CheckScript(script, 0);
      EXPECT_EQ(result.findings.size(), 1u);
      EXPECT_EQ(result.findings.empty() ? 0 : result.findings[0].code, kShownLineTooLong);
      EXPECT_TRUE(result.stoppedEarly);
      return Held();
    }));
  }
}

TEST(ResourceLimits, ASourceOf65535MessagesIsRefusedAtTheModuleLimit) {
  std::string source = "language: English\ntitle: Limits\n";
  for (int n = 0; n < 65535; ++n) source += "@" + std::to_string(n) + "\n|m\n";
  // The messages up to the limit are held before the parse gives up.
  ExpectBounded(testing::RunWithinMemory(2 * kMiB, [&] {
    const MessageSourceParse parsed = ParseMessageSource(source, "MANY.TXT");
    EXPECT_FALSE(parsed.messages.has_value());
    EXPECT_NE(parsed.error.find("at most " + std::to_string(kModuleMessageLimit) + " messages"), std::string::npos)
        << parsed.error;
    return Held();
  }));

  MessageSet set;
  set.messages.assign(65535, {"m"});
  EXPECT_FALSE(BuildLanguageModule(set).ok());
}

// A module whose header states the given sizes, followed by `body`.
Bytes ModuleClaiming(std::uint16_t indexSize, std::uint16_t textSize, const Bytes& body) {
  MessageSet set;
  set.language = "English";
  set.messages = {{"x"}};
  Bytes module = BuildLanguageModule(set, {.storeCrc = false}).bytes;
  module.resize(kModuleHeaderSize);
  record_bytes::Put16(module, module_field::kIndexSize, indexSize);
  record_bytes::Put16(module, module_field::kTextSize, textSize);
  module.insert(module.end(), body.begin(), body.end());
  return module;
}

TEST(ResourceLimits, AModuleIndexOfTheMostMessagesLoadsAndAClaimBeyondTheFileIsRefused) {
  // The fullest index a 16-bit size holds, every message the one line "m".
  const Bytes text = {1, 'm'};
  Bytes body;
  for (std::size_t n = 0; n < kModuleMessageLimit; ++n) body.insert(body.end(), {0, 0, 1, 0});
  const Bytes packed = Implode(text, LiteralMode::kBinary, 1024);
  body.insert(body.end(), packed.begin(), packed.end());
  const Bytes full = ModuleClaiming(static_cast<std::uint16_t>(kModuleMessageLimit * 4), 2, body);
  // Sizes that the file does not hold: the index, then the text.
  const Bytes shortIndex = ModuleClaiming(0xFFFF, 0xFFFF, Bytes(16, 0));
  const Bytes shortText = ModuleClaiming(4, 0xFFFF, Bytes{0, 0, 1, 0});

  ExpectBounded(testing::RunWithinMemory(kMiB, [&] {
    ModuleLoadResult loaded = ReadLanguageModule(full);
    EXPECT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
    EXPECT_EQ(ReadLanguageModule(shortIndex).status, ModuleLoadStatus::kUnreadable);
    EXPECT_EQ(ReadLanguageModule(shortText).status, ModuleLoadStatus::kUnreadable);
    MessageCatalog catalog;
    catalog.Load(std::move(loaded.module.index), std::move(loaded.module.textArea));
    EXPECT_EQ(catalog.MessageCount(), static_cast<int>(kModuleMessageLimit));
    EXPECT_EQ(catalog.GetMessage(static_cast<int>(kModuleMessageLimit) - 1), "m");
    return Held();
  }));
}

}  // namespace
}  // namespace qm
