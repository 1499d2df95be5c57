// The swap file of a swapped child run. A Linux host has no real-mode memory
// to give the child, so nothing needs to leave memory; what stays is what a
// user can see of the swap: with no expanded memory to take the installer's
// image, a hidden file of that size in TMP (or TEMP, or the current
// directory) while the child runs, removed afterwards, and a swap that cannot
// be written (a full disk) keeps the child from starting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/machine.h"

namespace qm {

// Bytes of the installer's image: the conventional memory that the largest
// free block does not leave, at least 16 KB.
std::uint32_t SwapImageBytes(const MachineFacts& facts);

// Whether expanded memory can hold the image (driver present, status 0,
// version 3.0 or later, a page frame and enough free 16 KB pages).
bool ExpandedMemoryHoldsImage(const Machine& machine, std::uint32_t bytes);

// The directory the swap file goes to, with its trailing backslash.
std::string SwapDirectory(Machine& machine);

class SwapFile {
 public:
  // Creates and writes the file; nothing when it cannot be created or fully written.
  static std::optional<SwapFile> Write(Machine& machine, std::uint32_t bytes);
  ~SwapFile();
  SwapFile(SwapFile&& other) noexcept;
  SwapFile& operator=(SwapFile&&) = delete;
  SwapFile(const SwapFile&) = delete;
  SwapFile& operator=(const SwapFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  SwapFile(Machine& machine, std::string path) : machine_(&machine), path_(std::move(path)) {}
  Machine* machine_;
  std::string path_;
};

}  // namespace qm
