#include "library/codec/encoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <system_error>
#include <thread>

#include "library/codec/fast_parser.h"
#include "library/codec/optimal_parser.h"
#include "library/codec/stream_coder.h"
#include "library/codec/work_pool.h"

namespace qm::codec {
namespace {

// Runs job(0) .. job(count - 1) on up to `threads` threads, this one included.
template <typename Job>
void RunParallel(std::size_t count, unsigned threads, const Job& job) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) job(k);
  };
  std::vector<std::thread> helpers;
  try {
    for (std::size_t t = 1; t < std::min<std::size_t>(threads, count); ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running and this one do the rest.
  }
  work();
  for (std::thread& t : helpers) t.join();
}

// Parses one segment for every setting, the settings on up to `threads`
// threads, or on settingsPool when given.
void ParseSegment(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                  const std::vector<StreamCoder>& coders, unsigned maxDistance, const EncoderEffort& effort,
                  unsigned threads, WorkPool* settingsPool, std::vector<std::vector<Step>>& steps) {
  steps.resize(coders.size());
  if (effort.level == PackLevel::kFast) {
    for (std::size_t i = 0; i < coders.size(); ++i) {
      steps[i].clear();
      FastParser(data, coders[i], effort.fast).Parse(start, end, steps[i]);
    }
    return;
  }
  BlockMatcher matcher(data, start, maxDistance, effort.maxDepth, effort.skipLength);
  BlockMatches block;
  matcher.Fill(start, end, block);
  const auto parse = [&](std::size_t i) {
    Parser parser(effort.niceLength);
    steps[i].clear();
    parser.Parse(data, block, coders[i], steps[i]);
  };
  if (settingsPool != nullptr) {
    settingsPool->ParallelFor(coders.size(), parse);
  } else {
    RunParallel(coders.size(), threads, parse);
  }
}

unsigned ThreadCount(const EncoderEffort& effort, const EncodeHooks& hooks) {
  if (hooks.pool != nullptr) return hooks.pool->Workers();
  const unsigned wanted = effort.threads != 0 ? effort.threads : std::max(1u, std::thread::hardware_concurrency());
  return std::min(wanted, kMaxThreads);
}

// Below this a thread costs more than it saves.
constexpr std::size_t kParallelSettingsFrom = 16 * 1024;
// The input parsed in one round at most (when that leaves each thread a
// segment), which bounds the parse steps held at once.
constexpr std::size_t kRoundInput = 4u << 20;

constexpr std::array<EncoderSetting, 6> kExactSettings = {{
    {LiteralMode::kBinary, 4096},
    {LiteralMode::kBinary, 2048},
    {LiteralMode::kBinary, 1024},
    {LiteralMode::kAscii, 4096},
    {LiteralMode::kAscii, 2048},
    {LiteralMode::kAscii, 1024},
}};
constexpr std::array<EncoderSetting, 2> kFastSettings = {{
    {LiteralMode::kBinary, 4096},
    {LiteralMode::kAscii, 4096},
}};

}  // namespace

std::span<const EncoderSetting> BestSettings(PackLevel level) {
  if (level == PackLevel::kFast) return kFastSettings;
  return kExactSettings;
}

std::vector<std::vector<std::uint8_t>> EncodeAll(std::span<const std::uint8_t> data,
                                                 std::span<const EncoderSetting> settings, const EncoderEffort& effort,
                                                 const EncodeHooks& hooks) {
  std::vector<StreamCoder> coders;
  coders.reserve(settings.size());
  unsigned maxDistance = 0;
  for (const EncoderSetting& s : settings) {
    coders.emplace_back(s.mode, s.dictionarySize);
    maxDistance = std::max(maxDistance, coders.back().dictSize);
  }

  // Streams handed over as they grow need only a round's output at a time.
  const std::size_t reserve = hooks.output ? std::size_t{64} << 10 : std::size_t{1} << 20;
  std::vector<std::vector<std::uint8_t>> outputs(settings.size());
  std::vector<BitWriter> writers;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    std::vector<std::uint8_t>& out = outputs[i];
    out.reserve(std::min<std::size_t>(data.size() / 2, reserve) + 16);
    out.push_back(static_cast<std::uint8_t>(coders[i].mode));
    out.push_back(static_cast<std::uint8_t>(coders[i].dictBits));
    writers.emplace_back(out);
  }
  const auto handOver = [&] {
    if (!hooks.output) return;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (!outputs[i].empty()) hooks.output(i, outputs[i]);
      outputs[i].clear();
    }
  };

  // Segments are parsed a round at a time (in parallel), then written in
  // order, so the steps held at once stay bounded for any input size. With
  // fewer segments than threads, the settings of a segment share the rest
  // (on a pool only when a round is a single segment, parsed by this
  // thread: the pool's segment jobs must not wait for other jobs).
  const std::size_t segmentSize = SegmentSize(data.size());
  const std::size_t segments = (data.size() + segmentSize - 1) / segmentSize;
  const unsigned threads = ThreadCount(effort, hooks);
  std::size_t round =
      std::min<std::size_t>(std::size_t{threads} * 2, std::max<std::size_t>(threads, kRoundInput / segmentSize));
  if (hooks.memoryBudget != 0) {
    round = std::clamp<std::size_t>(hooks.memoryBudget / (kSegmentBytesPerInputByte * segmentSize), 1, round);
  }
  const unsigned settingThreads = hooks.pool == nullptr && data.size() >= kParallelSettingsFrom && segments < threads
                                      ? threads / static_cast<unsigned>(segments)
                                      : 1;
  std::vector<std::vector<std::vector<Step>>> steps(std::min(segments, round));  // [segment in round][setting]
  std::size_t pos = 0;
  for (std::size_t first = 0; first < segments; first += round) {
    const std::size_t count = std::min(round, segments - first);
    const auto parse = [&](std::size_t k, WorkPool* settingsPool) {
      const std::size_t start = (first + k) * segmentSize;
      ParseSegment(data, start, std::min(data.size(), start + segmentSize), coders, maxDistance, effort,
                   settingThreads, settingsPool, steps[k]);
    };
    if (hooks.pool != nullptr && count == 1) {
      // One segment at a time (memory is short): its settings share the pool.
      parse(0, hooks.pool);
    } else if (hooks.pool != nullptr) {
      hooks.pool->ParallelFor(count, [&](std::size_t k) { parse(k, nullptr); });
    } else {
      RunParallel(count, threads, [&](std::size_t k) { parse(k, nullptr); });
    }

    const std::size_t roundStart = pos;
    for (std::size_t i = 0; i < settings.size(); ++i) {
      pos = roundStart;
      for (std::size_t k = 0; k < count; ++k) {
        for (const Step& s : steps[k][i]) {
          if (s.length == 1) {
            coders[i].PutLiteral(writers[i], data[pos]);
          } else {
            coders[i].PutMatch(writers[i], s.length, s.distance);
          }
          pos += s.length;
        }
      }
    }
    handOver();
    // The next round's matches reach back at most one window.
    if (hooks.consumed && pos > kMaxWindow) hooks.consumed(pos - kMaxWindow);
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    coders[i].PutEnd(writers[i]);
    writers[i].Finish();
  }
  handOver();
  return outputs;
}

}  // namespace qm::codec
