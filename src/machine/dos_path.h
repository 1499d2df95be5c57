// DOS path parsing: drive letter, separators ("\" and "/"), "." and "..",
// 8.3 name checks and the canonical form that TRUENAME shows. Pure text work;
// dos_host_path maps the result onto a host directory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos_errors.h"

namespace qm {

// Longest canonical path (drive, colon and backslashes included) that DOS
// services accept: the 128-byte buffer of INT 21h 60h less its NUL.
inline constexpr std::size_t kDosMaxPath = 127;
// Longest current directory (without drive and leading backslash): the
// 64-byte buffer of INT 21h 47h less its NUL.
inline constexpr std::size_t kDosMaxCurrentDirectory = 63;

struct DosPath {
  char drive = 'C';                     // 'A'..'Z'
  std::vector<std::string> components;  // upper-case 8.3 names, root first
  bool trailingSeparator = false;       // the text ended in "\" or "/"

  bool IsRoot() const { return components.empty(); }
  // "C:\DIR\FILE.EXT"; "C:\" for the root.
  std::string Text() const;
  // The canonical directory part below the root, "\" or "\DIR\SUB".
  std::string DirectoryText() const;
};

// Parses `path`. `currentDrive` is used when the path names none;
// `currentDirectoryOf` gives the current directory of a drive ("\" or "\A\B")
// for relative paths. ".." at the root stays at the root.
// With `lastMayBeWildcard`, the last component may hold '?' and '*' ('*' is
// expanded to '?' in the result, as TRUENAME shows it).
// Errors: kInvalidDrive for a drive that is not a letter, kPathNotFound for
// a bad directory part (empty, wildcard or invalid component) or an over-long
// path, kFileNotFound for a last component that is not a valid name.
DosResult<DosPath> ParseDosPath(std::string_view path, char currentDrive,
                                const std::function<std::string(char)>& currentDirectoryOf,
                                bool lastMayBeWildcard);

// The device a name stands for, in any directory and with any extension.
enum class DosDevice { kNone, kNul, kOther };
DosDevice DosDeviceOf(std::string_view component);

}  // namespace qm
