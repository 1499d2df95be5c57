// The machine's DOS environment: the master environment block that the
// command processor keeps and the installer inherits. Strings are "NAME=value"
// in code page 437, in the order they were set; the block has a fixed size, as
// DOS gives it (SHELL=... /E:size), and a string that does not fit is refused
// with "out of environment space" instead of growing the block.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class EnvironmentChange { kDone, kBadName, kOutOfSpace };

class DosEnvironment {
 public:
  // The block size COMMAND.COM gets from a typical SHELL=... /E:1024.
  static constexpr std::size_t kDefaultBlockSize = 1024;
  // DOS keeps environment blocks between 160 bytes and 32 KB.
  static constexpr std::size_t kMinimumBlockSize = 160;
  static constexpr std::size_t kMaximumBlockSize = 32768;

  explicit DosEnvironment(std::size_t blockSize = kDefaultBlockSize);

  // The value of the first string that begins with `name` and "=", compared
  // exactly (case-sensitive), as a program reading its environment sees it.
  std::optional<std::string> Get(std::string_view name) const;
  // Replaces the string of that name (compared exactly) in place, or adds it at
  // the end. An empty value removes the string, as SET NAME= does. A name must
  // be non-empty and hold no '=', no NUL and no blank at either end.
  EnvironmentChange Set(std::string_view name, std::string_view value);
  bool Remove(std::string_view name);

  // The strings in block order, each "NAME=value".
  const std::vector<std::string>& Strings() const { return strings_; }

  std::size_t BlockSize() const { return blockSize_; }
  // Fails (false) when the strings in use would no longer fit; the size is
  // kept within DOS's limits and rounded up to whole paragraphs.
  bool SetBlockSize(std::size_t bytes);
  // Bytes the strings take, each with its terminating zero.
  std::size_t UsedBytes() const;
  // The block size minus the used bytes minus the closing zero pair; never negative.
  std::size_t FreeBytes() const;

 private:
  std::size_t UsedBytesWithout(std::optional<std::size_t> skippedIndex) const;
  std::optional<std::size_t> IndexOf(std::string_view name) const;

  std::size_t blockSize_;
  std::vector<std::string> strings_;
};

// COMSPEC, PROMPT, PATH, TEMP and TMP of a DOS 6.22 machine with its system on C:.
DosEnvironment DefaultDosEnvironment();

}  // namespace qm
