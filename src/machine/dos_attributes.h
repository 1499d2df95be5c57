// DOS file attributes and how they are kept on the host: read-only is the
// owner write bit of a file; hidden, system and archive live in the extended
// attribute user.DOSATTRIB (text such as "0x22") where the host file system
// has extended attributes. Without it a file reads as archive only, a
// directory as directory only. A directory's read-only bit is kept in the
// extended attribute as well (a host directory without its write bit reads
// read-only), because DOS goes on creating files in read-only directories.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "machine/dos_errors.h"

namespace qm {

inline constexpr std::uint8_t kDosAttrReadOnly = 0x01;
inline constexpr std::uint8_t kDosAttrHidden = 0x02;
inline constexpr std::uint8_t kDosAttrSystem = 0x04;
inline constexpr std::uint8_t kDosAttrVolume = 0x08;
inline constexpr std::uint8_t kDosAttrDirectory = 0x10;
inline constexpr std::uint8_t kDosAttrArchive = 0x20;
// The bits a program may set with the set-attributes service.
inline constexpr std::uint8_t kDosAttrSettable =
    kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem | kDosAttrArchive;

inline constexpr const char kDosAttrXattrName[] = "user.DOSATTRIB";

// Parses the extended attribute's text ("0x22", "34", with or without a
// trailing NUL); nullopt-like -1 when it is not a number below 100h.
int ParseDosAttrXattr(const char* data, std::size_t size);

// The attribute byte of a host entry. `procPath` names the entry (a path the
// host resolves, e.g. /proc/self/fd/N); `useXattr` false reads as if the file
// system had no extended attributes.
std::uint8_t ReadDosAttributes(const char* procPath, const struct stat& info, bool useXattr);

// Stores the settable bits of `attributes`: the owner write bit for read-only,
// the extended attribute for hidden, system and archive (removed when they
// equal the default). Hidden and system are dropped where extended attributes
// are missing. Returns kAccessDenied when the host refuses the change.
DosError WriteDosAttributes(const char* procPath, const struct stat& info, std::uint8_t attributes,
                            bool useXattr);

}  // namespace qm
