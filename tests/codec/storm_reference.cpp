/*
 * Wraps StormLib's codec in calls that take spans and fill vectors, so that its results can be set
 * beside ours. StormImplode and StormExplode drive pklib's streaming routines, which pull input
 * through ReadBuf and push output through WriteBuf; both callbacks find their state in the Streams
 * object passed as param. The two buffer functions call SCompImplode and SCompExplode on whole
 * blocks instead. Work memory and buffers are made anew for each call, so nothing carries over.
 */
#include "storm_reference.h"

#include <StormLib.h>

#include <algorithm>
#include <cstring>
#include <memory>

// pklib's routines are exported by libstorm but not declared by its headers.
extern "C" {
// C linkage carries no parameter types, so the linker cannot notice if these declarations differ
// from the library's definitions. They have to be kept in step by hand.
unsigned int implode(unsigned int (*readBuf)(char* buf, unsigned int* size, void* param),
                     void (*writeBuf)(char* buf, unsigned int* size, void* param), char* workBuf, void* param,
                     unsigned int* type, unsigned int* dsize);
unsigned int explode(unsigned int (*readBuf)(char* buf, unsigned int* size, void* param),
                     void (*writeBuf)(char* buf, unsigned int* size, void* param), char* workBuf, void* param);
}

namespace qm::testing {
namespace {

// Larger than pklib's work structures on 64-bit hosts (36328 and 12648 bytes).
constexpr std::size_t kWorkSize = 65536;

// The input is only a view, so the caller's bytes must outlive the pklib call.
struct Streams {
  std::span<const std::uint8_t> in;
  std::size_t offset = 0;
  std::vector<std::uint8_t> out;
};

unsigned int ReadBuf(char* buf, unsigned int* size, void* param) {
  auto* s = static_cast<Streams*>(param);
  // offset does not pass the input size, so the subtraction cannot wrap. Once the input is used up
  // the count is 0, which tells pklib that there is no more.
  const std::size_t count = std::min<std::size_t>(*size, s->in.size() - s->offset);
  if (count > 0) std::memcpy(buf, s->in.data() + s->offset, count);
  s->offset += count;
  return static_cast<unsigned int>(count);
}

void WriteBuf(char* buf, unsigned int* size, void* param) {
  auto* s = static_cast<Streams*>(param);
  s->out.insert(s->out.end(), reinterpret_cast<std::uint8_t*>(buf), reinterpret_cast<std::uint8_t*>(buf) + *size);
}

}  // namespace

StormResult StormImplode(std::span<const std::uint8_t> data, unsigned mode, unsigned dictionarySize) {
  auto work = std::make_unique<char[]>(kWorkSize);  // zeroed
  Streams s{data, 0, {}};
  unsigned int type = mode;
  unsigned int dsize = dictionarySize;
  StormResult r;
  r.code = implode(ReadBuf, WriteBuf, work.get(), &s, &type, &dsize);
  r.bytes = std::move(s.out);
  return r;
}

StormResult StormExplode(std::span<const std::uint8_t> packed) {
  auto work = std::make_unique<char[]>(kWorkSize);
  Streams s{packed, 0, {}};
  StormResult r;
  r.code = explode(ReadBuf, WriteBuf, work.get(), &s);
  // The output is kept whatever the code says, so callers can look at what was decoded before an
  // abort.
  r.bytes = std::move(s.out);
  return r;
}

bool StormBufferImplode(std::span<const std::uint8_t> data, std::size_t capacity, std::vector<std::uint8_t>& packed) {
  packed.assign(capacity + 1, 0);  // never a null buffer
  // The library is told the true capacity, without the extra byte.
  int outSize = static_cast<int>(capacity);
  std::vector<std::uint8_t> in(data.begin(), data.end());
  in.push_back(0);  // never an empty buffer
  // The input size likewise leaves out the byte appended above.
  const int ok = SCompImplode(packed.data(), &outSize, in.data(), static_cast<int>(data.size()));
  packed.resize(ok ? static_cast<std::size_t>(outSize) : 0);
  return ok != 0;
}

bool StormBufferExplode(std::span<const std::uint8_t> packed, std::size_t unpackedSize,
                        std::vector<std::uint8_t>& out) {
  // The capacity must exceed the packed size, or the block is taken as stored.
  out.assign(std::max(unpackedSize, packed.size() + 1), 0);
  int outSize = static_cast<int>(out.size());
  std::vector<std::uint8_t> in(packed.begin(), packed.end());
  const int ok = SCompExplode(out.data(), &outSize, in.data(), static_cast<int>(in.size()));
  // Cuts the oversized buffer down to the length the library reported, or to nothing on failure.
  out.resize(ok ? static_cast<std::size_t>(outSize) : 0);
  return ok != 0;
}

}  // namespace qm::testing
