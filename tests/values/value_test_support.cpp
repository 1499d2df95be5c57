/*
 * Gives a test its own folder on disk and fills it with files of chosen size and modification
 * time, deleting the tree with the object.
 */
#include "value_test_support.h"

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <fstream>

namespace qm::test {

TempFolder::TempFolder() {
  // The process id keeps test processes apart, the counter the folders within one process.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("qm_values_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::MakeFolder(const std::string& relative) const {
  std::filesystem::create_directories(path_ / relative);
}

void TempFolder::WriteFile(const std::string& relative, std::size_t size, int year, int month, int day, int hour,
                           int minute, int second) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  {
    // The stream closes with this block, before the time is stamped; a later flush would change it
    // again.
    std::ofstream out(file, std::ios::binary);
    out << std::string(size, 'x');
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applies.
  local.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&local);
  const timeval times[2] = {{stamp, 0}, {stamp, 0}};
  ::utimes(file.c_str(), times);
}

}  // namespace qm::test
