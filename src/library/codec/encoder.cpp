#include "library/codec/encoder.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "library/codec/optimal_parser.h"
#include "library/codec/stream_coder.h"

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

// Parses one segment for every setting, the settings on up to `threads` threads.
void ParseSegment(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                  const std::vector<StreamCoder>& coders, unsigned maxDistance, const EncoderEffort& effort,
                  unsigned threads, std::vector<std::vector<Step>>& steps) {
  BlockMatcher matcher(data, start, maxDistance, effort.maxDepth, effort.skipLength);
  BlockMatches block;
  matcher.Fill(start, end, block);
  steps.resize(coders.size());
  RunParallel(coders.size(), threads, [&](std::size_t i) {
    Parser parser(effort.niceLength);
    steps[i].clear();
    parser.Parse(data, block, coders[i], steps[i]);
  });
}

unsigned ThreadCount(const EncoderEffort& effort) {
  const unsigned wanted = effort.threads != 0 ? effort.threads : std::max(1u, std::thread::hardware_concurrency());
  return std::min(wanted, kMaxThreads);
}

// Below this a thread costs more than it saves.
constexpr std::size_t kParallelSettingsFrom = 16 * 1024;

}  // namespace

std::vector<std::vector<std::uint8_t>> EncodeAll(std::span<const std::uint8_t> data,
                                                 std::span<const EncoderSetting> settings, const EncoderEffort& effort) {
  std::vector<StreamCoder> coders;
  coders.reserve(settings.size());
  unsigned maxDistance = 0;
  for (const EncoderSetting& s : settings) {
    coders.emplace_back(s.mode, s.dictionarySize);
    maxDistance = std::max(maxDistance, coders.back().dictSize);
  }

  std::vector<std::vector<std::uint8_t>> outputs(settings.size());
  std::vector<BitWriter> writers;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    std::vector<std::uint8_t>& out = outputs[i];
    out.reserve(std::min<std::size_t>(data.size() / 2, std::size_t{1} << 20) + 16);
    out.push_back(static_cast<std::uint8_t>(coders[i].mode));
    out.push_back(static_cast<std::uint8_t>(coders[i].dictBits));
    writers.emplace_back(out);
  }

  // Segments are parsed a round at a time (in parallel), then written in
  // order, so the steps held at once stay bounded for any input size. With
  // fewer segments than threads, the settings of a segment share the rest.
  const std::size_t segmentSize = SegmentSize(data.size());
  const std::size_t segments = (data.size() + segmentSize - 1) / segmentSize;
  const unsigned threads = ThreadCount(effort);
  const std::size_t round = std::size_t{threads} * 2;
  const unsigned settingThreads =
      data.size() >= kParallelSettingsFrom && segments < threads ? threads / static_cast<unsigned>(segments) : 1;
  std::vector<std::vector<std::vector<Step>>> steps(std::min(segments, round));  // [segment in round][setting]
  std::size_t pos = 0;
  for (std::size_t first = 0; first < segments; first += round) {
    const std::size_t count = std::min(round, segments - first);
    RunParallel(count, threads, [&](std::size_t k) {
      const std::size_t start = (first + k) * segmentSize;
      ParseSegment(data, start, std::min(data.size(), start + segmentSize), coders, maxDistance, effort,
                   settingThreads, steps[k]);
    });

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
  }
  for (std::size_t i = 0; i < settings.size(); ++i) {
    coders[i].PutEnd(writers[i]);
    writers[i].Finish();
  }
  return outputs;
}

}  // namespace qm::codec
