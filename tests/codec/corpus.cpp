/*
 * Builds the byte buffers that the codec tests compress and decompress. MakeCorpus seeds one
 * random engine from the seed and the kind and passes it by reference to a single generator. The
 * text, binary and run generators append pieces until the size is reached and then cut the
 * overshoot, so the result has exactly the requested length. The bytes depend on the order of the
 * draws: one draw added or moved changes what follows it. The text also passes through standard
 * distributions, whose results may differ between standard libraries.
 */
#include "corpus.h"

#include <array>
#include <random>
#include <string_view>

namespace qm::testing {
namespace {

// The order matters: MakeText gives the word at index i the weight 1/(i+1), so "the" comes up
// about twice as often as "installation".
constexpr std::array<std::string_view, 48> kWords = {
    "the",     "installation", "directory", "of",      "and",    "to",       "disk",    "file",
    "a",       "program",      "is",        "in",      "setup",  "will",     "copy",    "your",
    "drive",   "press",        "enter",     "system",  "config", "memory",   "for",     "with",
    "this",    "product",      "version",   "please",  "insert", "continue", "not",     "be",
    "can",     "AUTOEXEC.BAT", "CONFIG.SYS", "C:\\DOS", "error",  "space",    "free",    "bytes",
    "library", "member",       "volume",    "options", "select", "README",   "changes", "restart"};

std::vector<std::uint8_t> MakeText(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint8_t> out;
  out.reserve(size + 32);
  // Zipf-like word choice gives prose-like repetition at all distances.
  std::vector<double> weights;
  for (std::size_t i = 0; i < kWords.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
  std::discrete_distribution<std::size_t> word(weights.begin(), weights.end());
  std::uniform_int_distribution<int> lineWords(4, 12);
  std::uniform_int_distribution<int> number(0, 9999);
  while (out.size() < size) {
    const int count = lineWords(rng);
    for (int w = 0; w < count; ++w) {
      if (w > 0) out.push_back(' ');
      // About one word in 17 is a plain number without padding, which breaks up the repetition of
      // the word list.
      if (rng() % 17 == 0) {
        const std::string n = std::to_string(number(rng));
        out.insert(out.end(), n.begin(), n.end());
      } else {
        const std::string_view s = kWords[word(rng)];
        out.insert(out.end(), s.begin(), s.end());
      }
    }
    out.push_back(rng() % 5 == 0 ? '.' : ',');
    out.push_back('\r');
    out.push_back('\n');
  }
  // The loop stops at a line end, so the last line may be cut in mid-word or between CR and LF. A
  // size of 0 skips the loop and gives an empty buffer.
  out.resize(size);
  return out;
}

// Code-like bytes: short instruction patterns, little-endian addresses that
// creep upwards, zero-filled tables and some noise.
std::vector<std::uint8_t> MakeBinary(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint8_t> out;
  out.reserve(size + 64);
  constexpr std::array<std::array<std::uint8_t, 4>, 8> kOps = {{{0x55, 0x8B, 0xEC, 0x83},
                                                                 {0x8B, 0x46, 0x06, 0x50},
                                                                 {0xE8, 0x00, 0x00, 0x59},
                                                                 {0x89, 0x46, 0xFE, 0xEB},
                                                                 {0xC4, 0x5E, 0x08, 0x26},
                                                                 {0x33, 0xC0, 0x50, 0x9A},
                                                                 {0x8B, 0xE5, 0x5D, 0xC3},
                                                                 {0xB8, 0x01, 0x00, 0xCD}}};
  std::uint32_t address = 0x1000;
  while (out.size() < size) {
    // Of the 16 outcomes 0 to 8 give an instruction, 9 to 11 an address, 12 a zero table and 13 to
    // 15 one noise byte.
    const unsigned choice = rng() % 16;
    if (choice < 9) {
      const auto& op = kOps[rng() % kOps.size()];
      // Takes the first 1 to 4 bytes of the pattern; the largest draw, 3, ends exactly at
      // op.end().
      out.insert(out.end(), op.begin(), op.begin() + 1 + rng() % 4);
    } else if (choice < 12) {
      address += rng() % 64;
      // Low byte first: 0x1025 is written as 25 10. Bits above the sixteenth are dropped, so the
      // written value wraps after 0xFFFF.
      out.push_back(static_cast<std::uint8_t>(address));
      out.push_back(static_cast<std::uint8_t>(address >> 8));
    } else if (choice < 13) {
      out.insert(out.end(), 4 + rng() % 24, 0);
    } else {
      out.push_back(static_cast<std::uint8_t>(rng()));
    }
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> MakeRandom(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint8_t> out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng() >> 24);
  return out;
}

std::vector<std::uint8_t> MakeRuns(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint8_t> out;
  // The loop overshoots by less than one run of at most 1500 bytes, so the buffer is not
  // reallocated.
  out.reserve(size + 2048);
  while (out.size() < size) {
    // About three runs in four are zeros. Neighbouring runs of the same value merge, so a run in
    // the result can be longer than 1500 bytes.
    const std::uint8_t value = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : 0);
    out.insert(out.end(), 1 + rng() % 1500, value);
  }
  out.resize(size);
  return out;
}

}  // namespace

std::vector<std::uint8_t> MakeCorpus(CorpusKind kind, std::size_t size, std::uint32_t seed) {
  // The factor keeps the kinds of neighbouring seeds apart: seed 1 gives 7919 to 7922, seed 2
  // starts at 15838. Reordering CorpusKind would change the data.
  std::mt19937 rng(seed * 7919u + static_cast<std::uint32_t>(kind));
  switch (kind) {
    case CorpusKind::kText: return MakeText(size, rng);
    case CorpusKind::kBinary: return MakeBinary(size, rng);
    case CorpusKind::kRandom: return MakeRandom(size, rng);
    case CorpusKind::kRuns: return MakeRuns(size, rng);
  }
  return {};
}

std::string CorpusName(CorpusKind kind) {
  switch (kind) {
    case CorpusKind::kText: return "Text";
    case CorpusKind::kBinary: return "Binary";
    case CorpusKind::kRandom: return "Random";
    case CorpusKind::kRuns: return "Runs";
  }
  return "Unknown";
}

}  // namespace qm::testing
