#include "library/codec/encoder.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "library/codec/optimal_parser.h"
#include "library/codec/stream_coder.h"

namespace qm::codec {
namespace {

// Parses one segment for every setting.
void ParseSegment(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                  const std::vector<StreamCoder>& coders, unsigned maxDistance, const EncoderEffort& effort,
                  std::vector<std::vector<Step>>& steps) {
  BlockMatcher matcher(data, start, maxDistance, effort.maxDepth, effort.skipLength);
  BlockMatches block;
  Parser parser(effort.niceLength);
  matcher.Fill(start, end, block);
  steps.resize(coders.size());
  for (std::size_t i = 0; i < coders.size(); ++i) {
    steps[i].clear();
    parser.Parse(data, block, coders[i], steps[i]);
  }
}

unsigned ThreadCount(const EncoderEffort& effort, std::size_t segments) {
  unsigned wanted = effort.threads;
  if (wanted == 0) wanted = std::max(1u, std::thread::hardware_concurrency());
  wanted = std::min(wanted, kMaxThreads);
  return static_cast<unsigned>(std::min<std::size_t>(wanted, segments));
}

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
  // order, so the steps held at once stay bounded for any input size.
  const std::size_t segments = (data.size() + kSegmentSize - 1) / kSegmentSize;
  const unsigned threads = ThreadCount(effort, segments);
  const std::size_t round = std::size_t{threads} * 2;
  std::vector<std::vector<std::vector<Step>>> steps(std::min(segments, round));  // [segment in round][setting]
  std::size_t pos = 0;
  for (std::size_t first = 0; first < segments; first += round) {
    const std::size_t count = std::min(round, segments - first);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t k = next++; k < count; k = next++) {
        const std::size_t start = (first + k) * kSegmentSize;
        ParseSegment(data, start, std::min(data.size(), start + kSegmentSize), coders, maxDistance, effort, steps[k]);
      }
    };
    std::vector<std::thread> helpers;
    try {
      for (unsigned t = 1; t < std::min<std::size_t>(threads, count); ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running and this one do the rest.
    }
    work();
    for (std::thread& t : helpers) t.join();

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
