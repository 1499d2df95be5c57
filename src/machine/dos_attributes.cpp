/*
 * Translates between a DOS attribute byte and what the host keeps for an entry, working from a
 * stat result the caller has already taken. Reading starts with the default bits, lets a valid
 * extended attribute replace them, then adds what the mode shows. Writing changes the mode first
 * and the extended attribute second, so a failure in the second step leaves the mode change in
 * place. Both directions share the same default and mask, so bits equal to the default need no
 * extended attribute.
 */
#include "machine/dos_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace qm {

int ParseDosAttrXattr(const char* data, std::size_t size) {
  std::string text(data, size);
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty() || text.size() > 8) return -1;
  char* end = nullptr;
  // Base 0 also reads a leading zero as octal, so "042" gives 34.
  unsigned long value = std::strtoul(text.c_str(), &end, 0);  // "0x22" or "34"
  if (end == nullptr || *end != '\0' || value > 0xFF) return -1;
  return static_cast<int>(value);
}

namespace {

std::uint8_t DefaultStoredBits(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? 0 : kDosAttrArchive;
}

constexpr std::uint8_t kStoredBits = kDosAttrHidden | kDosAttrSystem | kDosAttrArchive;

// The bits kept in the extended attribute. A directory keeps its read-only
// bit there too: DOS still creates files in a read-only directory, so the
// host directory must stay writable.
std::uint8_t StoredBits(const struct stat& info) {
  return S_ISDIR(info.st_mode) ? kStoredBits | kDosAttrReadOnly : kStoredBits;
}

}  // namespace

std::uint8_t ReadDosAttributes(const char* procPath, const struct stat& info, bool useXattr) {
  std::uint8_t stored = DefaultStoredBits(info);
  if (useXattr) {
    char buffer[32];
    ssize_t got = getxattr(procPath, kDosAttrXattrName, buffer, sizeof buffer);
    if (got > 0) {
      int value = ParseDosAttrXattr(buffer, static_cast<std::size_t>(got));
      // For a file "0x23" is cut to 0x22: its read-only bit comes from the mode alone. Unparsable
      // text leaves the default standing.
      if (value >= 0) stored = static_cast<std::uint8_t>(value) & StoredBits(info);
    }
  }
  std::uint8_t attributes = stored;
  if (S_ISDIR(info.st_mode)) attributes |= kDosAttrDirectory;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kDosAttrReadOnly;
  return attributes;
}

DosError WriteDosAttributes(const char* procPath, const struct stat& info, std::uint8_t attributes,
                            bool useXattr) {
  if (!S_ISDIR(info.st_mode)) {
    mode_t mode = info.st_mode & 07777;
    // Setting read-only clears all three write bits (0664 becomes 0444), while clearing it gives
    // back only the owner's (0444 becomes 0644).
    mode_t wanted = (attributes & kDosAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                    : (mode | S_IWUSR);
    if (wanted != mode && chmod(procPath, wanted) != 0) return DosError::kAccessDenied;
  }

  if (!useXattr) return DosError::kNone;
  std::uint8_t stored = attributes & StoredBits(info);
  // The default is stored as absence: a file with just the archive bit loses the attribute, and
  // one that had none (ENODATA) counts as success.
  if (stored == DefaultStoredBits(info)) {
    if (removexattr(procPath, kDosAttrXattrName) != 0 && errno != ENODATA && errno != ENOTSUP) {
      return DosError::kAccessDenied;
    }
    return DosError::kNone;
  }
  char text[8];
  int length = std::snprintf(text, sizeof text, "0x%02X", stored);
  if (setxattr(procPath, kDosAttrXattrName, text, static_cast<std::size_t>(length), 0) != 0) {
    // Without extended attributes only the read-only bit persists.
    if (errno == ENOTSUP) return DosError::kNone;
    return DosError::kAccessDenied;
  }
  return DosError::kNone;
}

}  // namespace qm
