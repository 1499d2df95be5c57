// The installer on libraries that claim huge sizes, under a memory limit
// (memory_bound.h): a directory that claims millions of members the file
// does not hold, one that really holds a quarter of a million (a sparse
// file; two million take the same memory, only 20 seconds more), and a
// member that claims 4 GB.
#include <gtest/gtest.h>

#include <fstream>

#include "install_test_support.h"
#include "library/record_bytes.h"
#include "memory_bound.h"

namespace qm::install_test {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

class Limits : public InstallRun {
 protected:
  // The run and the checks of what it showed, with the memory it held at
  // most checked against the limit. The checks run where the run ran, which
  // may be a child process.
  void BoundedRun(std::uint64_t limit, const std::function<void(int exit)>& check) {
    const testing::BoundedRun run = testing::RunWithinMemory(limit, [&] {
      check(Run());
      return !::testing::Test::HasFailure();
    });
    EXPECT_TRUE(run.withinLimit) << run.how;
    EXPECT_TRUE(run.finished) << run.how;
  }
};

TEST_F(Limits, ADirectoryClaimingMillionsOfMembersIsError247) {
  Machine();
  std::string file = PvlLibrary({Member{.name = "A.TXT", .bytes = "a"}});
  std::span<std::uint8_t> offsets(reinterpret_cast<std::uint8_t*>(file.data()) + file.size() - 16, 16);
  const std::uint32_t directory = record_bytes::Get32(offsets, 12);
  record_bytes::Put32(offsets, 4, directory + 6 + 3'000'000 * 55);
  Put('C', "PRODUCT/TEST.PVL", file);
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles", "A.TXT", "EndQueFiles", "GetQuedFiles"}));
  BoundedRun(4 * kMiB, [this](int) { EXPECT_TRUE(Shown("2247")) << Screens(); });
  EXPECT_FALSE(HostExists('C', "APP/A.TXT"));
  EXPECT_FALSE(HostExists('C', "ISFYZQVO.TWJ"));
}

TEST_F(Limits, AQuarterMillionMembersGoThroughTheSwapFileInAFixedWindow) {
  Machine();
  // A sparse file: "[PVM]", 250,000 records of zeros, then one real
  // record last, the header and the four offsets.
  constexpr std::uint64_t kMembers = 250'000;
  const std::string small = PvlLibrary({Member{.name = "LAST.TXT", .bytes = "last\r\n", .implode = false}});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(small.data());
  std::span<const std::uint8_t> offsets(bytes + small.size() - 16, 16);
  const std::uint32_t directory = record_bytes::Get32(offsets, 12);
  const std::uint32_t header = record_bytes::Get32(offsets, 4);
  const std::string data = small.substr(0, directory);       // "[PVL]" and LAST.TXT's data
  const std::string tag = small.substr(directory, 6);        // "[PVM]"
  const std::string last = small.substr(directory + 6, 55);  // LAST.TXT's record
  const std::string tail = small.substr(header, small.size() - 16 - header);
  const std::uint64_t newHeader = directory + 6 + (kMembers + 1) * 55;
  std::string trailer(16, '\0');
  std::span<std::uint8_t> t(reinterpret_cast<std::uint8_t*>(trailer.data()), 16);
  record_bytes::Put32(t, 4, static_cast<std::uint32_t>(newHeader));
  record_bytes::Put32(t, 8, record_bytes::Get32(offsets, 8));
  record_bytes::Put32(t, 12, directory);
  {
    std::filesystem::create_directories(Host('C', "PRODUCT"));
    std::ofstream out(Host('C', "PRODUCT/BIG.PVL"), std::ios::binary);
    out << data << tag;
    out.seekp(static_cast<std::streamoff>(directory + 6 + kMembers * 55));
    out << last << tail << trailer;
  }
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles", "LAST.TXT", "EndQueFiles",
                 "GetQuedFiles NoInterruption"}));
  // The window of 200 records, the saved destinations (2 bytes a member)
  // and the run itself: far below the 13.75 MB directory.
  BoundedRun(4 * kMiB, [this](int exit) { EXPECT_EQ(exit, 31) << machine_->Diagnostics() << Screens(); });
  EXPECT_EQ(HostText('C', "APP/LAST.TXT"), "last\r\n");
  EXPECT_FALSE(HostExists('C', "ISFYZQVO.TWJ"));
}

// Nothing reserves memory by the claimed size: the copy streams the data,
// finds it short of its size, asks whether to go on, and the part written
// goes again.
TEST_F(Limits, AMemberClaimingFourGigabytesLeavesNoTarget) {
  Machine("N");
  std::string file = PvlLibrary({Member{.name = "HUGE.DAT", .bytes = std::string(5000, 'h'), .implode = false}});
  std::span<std::uint8_t> offsets(reinterpret_cast<std::uint8_t*>(file.data()) + file.size() - 16, 16);
  const std::uint32_t directory = record_bytes::Get32(offsets, 12);
  std::span<std::uint8_t> record(reinterpret_cast<std::uint8_t*>(file.data()) + directory + 6, 55);
  record_bytes::Put32(record, member_field::kUnpackedSize, 0xFFFFFFFF);
  Put('C', "PRODUCT/TEST.PVL", file);
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles", "HUGE.DAT", "EndQueFiles",
                 "GetQuedFiles NoInterruption"}));
  BoundedRun(4 * kMiB,
             [this](int) { EXPECT_TRUE(Shown("Couldn't fully extract file C:\\APP\\HUGE.DAT")) << Screens(); });
  EXPECT_FALSE(HostExists('C', "APP/HUGE.DAT"));
}

}  // namespace
}  // namespace qm::install_test
