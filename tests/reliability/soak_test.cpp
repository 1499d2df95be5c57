// Many whole installs of a small product in one process: after a warm-up
// the heap and the open file descriptors stay where they were.
#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>

#include "../install/install_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand rather than through the sanitizer's header. The guard matches the one around
// HeapInUse, so a build without the sanitizer never refers to this symbol.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qm::install_test {
namespace {

// The heap the program holds: the sanitizer's own count where it replaces malloc.
#if defined(__SANITIZE_ADDRESS__)
std::uint64_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
// uordblks counts the bytes in allocated chunks, not the address space that malloc has taken from
// the system.
std::uint64_t HeapInUse() { return mallinfo2().uordblks; }
#endif
// Counts the warm-up too: 10 installs run before the first reading and 490 between the readings.
constexpr int kInstalls = 500;
constexpr int kWarmUp = 10;
// Spread over the 490 measured installs, 65536 bytes come to about 133 bytes each, so a steady
// leak of 134 bytes per install already fails.
constexpr std::uint64_t kHeapSlack = 64 * 1024;

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  // The iterator's own descriptor is open while it walks and is counted too. Both readings include
  // it, so it cancels out.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class Soak : public InstallRun {};

TEST_F(Soak, RepeatedInstallsHoldNoMoreMemoryOrDescriptors) {
  Machine();
  Put('C', "AUTOEXEC.BAT", "PATH=C:\\DOS\r\n");
  Library({Member{.name = "README.TXT", .bytes = Prose(6000)}, Member{.name = "DATA.DAT", .bytes = Noise(9000, 5)},
           Member{.name = "RAW.BIN", .bytes = Noise(3000, 6), .implode = false}});
  const std::vector<std::string> lines = {"QueAllFiles noinquiry", "GetQuedFiles", "ModifyAutoexecBat NoInquiry Quietly NoBackup",
                                          "AddPathComponent C:\\APP At End", "EndModifyAutoexecBat"};
  for (int i = 0; i < kWarmUp; ++i) ASSERT_EQ(RunLines(lines), 31) << machine_->Diagnostics();
  const std::uint64_t heapBefore = HeapInUse();
  const std::size_t descriptorsBefore = OpenDescriptors();
  for (int i = kWarmUp; i < kInstalls; ++i) ASSERT_EQ(RunLines(lines), 31) << "install " << i;
  // Read before the checks below, so that nothing they allocate is part of the figure.
  const std::uint64_t heapAfter = HeapInUse();
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  EXPECT_LE(heapAfter, heapBefore + kHeapSlack) << heapBefore << " -> " << heapAfter;
  EXPECT_EQ(HostText('C', "APP/DATA.DAT"), Noise(9000, 5));
  // After 500 edits of the file, C:\APP must stand in PATH exactly once.
  EXPECT_EQ(HostText('C', "AUTOEXEC.BAT"), "PATH=C:\\DOS;C:\\APP\r\n");
  std::printf("[ soak ] %d installs; heap %llu -> %llu bytes, %zu descriptors\n", kInstalls,
              static_cast<unsigned long long>(heapBefore), static_cast<unsigned long long>(heapAfter), descriptorsBefore);
}

}  // namespace
}  // namespace qm::install_test
