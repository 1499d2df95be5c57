/*
 * Computes SHA-256 digests of files and of bytes in memory through libcrypto's EVP calls, and
 * gives them as hex text. A path is opened and checked, then handed on as a descriptor that is
 * read in blocks into one digest context. File failures come back as nullopt, failures on bytes in
 * memory as an empty string.
 */
#include "machine/sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include <openssl/evp.h>

#include "machine/dos_host_path.h"

namespace qm {
namespace {

struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context NewContext() {
  Context context(EVP_MD_CTX_new());
  // A context that cannot be initialised is dropped, so callers need only one null test for both
  // failures.
  if (context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) context.reset();
  return context;
}

std::string Hex(const unsigned char* bytes, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    // High half first: the byte 0x3A becomes "3a".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::optional<std::string> Final(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) return std::nullopt;
  return Hex(digest, length);
}

}  // namespace

std::optional<FileDigest> DigestOfDescriptor(int fd) {
  Context context = NewContext();
  if (!context) return std::nullopt;
  std::array<unsigned char, 65536> buffer;
  FileDigest digest;
  for (;;) {
    // The running size doubles as the next read offset, so short reads are harmless: after 65536
    // and then 100 bytes, the next read starts at 65636.
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(digest.size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) return std::nullopt;
    digest.size += static_cast<std::uint64_t>(n);
  }
  std::optional<std::string> hex = Final(context.get());
  if (!hex) return std::nullopt;
  digest.sha256 = std::move(*hex);
  return digest;
}

std::optional<FileDigest> DigestOfHostFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type is then checked on
  // the descriptor, so the file tested is the one that is read.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.Valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return DigestOfDescriptor(fd.Get());
}

std::string Sha256OfBytes(std::string_view bytes) {
  Context context = NewContext();
  // An empty result cannot be mistaken for a digest, which has 64 digits.
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return std::string();
  return Final(context.get()).value_or(std::string());
}

}  // namespace qm
