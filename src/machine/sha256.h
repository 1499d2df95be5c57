// SHA-256 of a host file's bytes (OpenSSL's libcrypto), as 64 lower-case hex digits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;
};

// Reads an open descriptor from its start (pread: its position is left alone).
std::optional<FileDigest> DigestOfDescriptor(int fd);
// Opens the path without following a final symbolic link; nullopt when it is
// no regular file or cannot be read.
std::optional<FileDigest> DigestOfHostFile(const std::filesystem::path& path);
std::string Sha256OfBytes(std::string_view bytes);

}  // namespace qm
