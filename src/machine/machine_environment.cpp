/*
 * Holds the environment strings in a flat list and checks each addition against a fixed byte
 * budget. Lookup, replacement and removal all go through IndexOf, whose position holds only until
 * the list changes. Set tests the space before it touches the list, so a refused change leaves the
 * old string in place. Sizes count each string with its zero, plus two closing bytes.
 */
#include "machine/machine_environment.h"

#include <algorithm>

namespace qm {
namespace {

// Integer division drops the remainder, so 161 bytes become 176 while 160 stay 160.
std::size_t RoundToParagraphs(std::size_t bytes) { return (bytes + 15) / 16 * 16; }

bool ValidName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  return name.find('=') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

DosEnvironment::DosEnvironment(std::size_t blockSize)
    : blockSize_(RoundToParagraphs(std::clamp(blockSize, kMinimumBlockSize, kMaximumBlockSize))) {}

std::optional<std::size_t> DosEnvironment::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    std::string_view entry = strings_[i];
    // The length test keeps the index of '=' in range, and requiring '=' there stops PATH from
    // matching PATHEXT=.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::string> DosEnvironment::Get(std::string_view name) const {
  auto index = IndexOf(name);
  if (!index) return std::nullopt;
  return strings_[*index].substr(name.size() + 1);
}

EnvironmentChange DosEnvironment::Set(std::string_view name, std::string_view value) {
  if (!ValidName(name) || value.find('\0') != std::string_view::npos) return EnvironmentChange::kBadName;
  auto index = IndexOf(name);
  // Removal needs no space check, and removing a name that is absent also reports kDone.
  if (value.empty()) {
    if (index) strings_.erase(strings_.begin() + static_cast<std::ptrdiff_t>(*index));
    return EnvironmentChange::kDone;
  }
  // The string being replaced is left out of the space sum. In an otherwise empty block of 160
  // bytes an entry of 157 characters just fits: 157 + 1 + 2 = 160.
  std::string entry;
  entry.reserve(name.size() + 1 + value.size());
  entry.append(name).append("=").append(value);
  // The new string with its zero, the others, and the closing zero pair.
  if (UsedBytesWithout(index) + entry.size() + 1 + 2 > blockSize_) return EnvironmentChange::kOutOfSpace;
  if (index) {
    strings_[*index] = std::move(entry);
  } else {
    strings_.push_back(std::move(entry));
  }
  return EnvironmentChange::kDone;
}

bool DosEnvironment::Remove(std::string_view name) {
  auto index = IndexOf(name);
  if (!index) return false;
  strings_.erase(strings_.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

bool DosEnvironment::SetBlockSize(std::size_t bytes) {
  std::size_t size = RoundToParagraphs(std::clamp(bytes, kMinimumBlockSize, kMaximumBlockSize));
  if (UsedBytes() + 2 > size) return false;
  blockSize_ = size;
  return true;
}

std::size_t DosEnvironment::UsedBytesWithout(std::optional<std::size_t> skippedIndex) const {
  std::size_t used = 0;
  for (std::size_t i = 0; i < strings_.size(); ++i) {
    if (skippedIndex && *skippedIndex == i) continue;
    used += strings_[i].size() + 1;
  }
  return used;
}

std::size_t DosEnvironment::UsedBytes() const { return UsedBytesWithout(std::nullopt); }

std::size_t DosEnvironment::FreeBytes() const {
  std::size_t used = UsedBytes() + 2;
  return used >= blockSize_ ? 0 : blockSize_ - used;
}

// The five strings take 72 bytes with their zeros, so 1024 - 72 - 2 = 950 bytes stay free.
DosEnvironment DefaultDosEnvironment() {
  DosEnvironment environment;
  environment.Set("COMSPEC", "C:\\COMMAND.COM");
  environment.Set("PROMPT", "$P$G");
  environment.Set("PATH", "C:\\DOS");
  environment.Set("TEMP", "C:\\TEMP");
  environment.Set("TMP", "C:\\TEMP");
  return environment;
}

}  // namespace qm
