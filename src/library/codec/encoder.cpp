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

  // Parse the segments: steps[segment][setting].
  const std::size_t segments = (data.size() + kSegmentSize - 1) / kSegmentSize;
  std::vector<std::vector<std::vector<Step>>> steps(segments);
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k = next++; k < segments; k = next++) {
      const std::size_t start = k * kSegmentSize;
      ParseSegment(data, start, std::min(data.size(), start + kSegmentSize), coders, maxDistance, effort, steps[k]);
    }
  };
  std::vector<std::thread> helpers;
  const unsigned threads = ThreadCount(effort, segments);
  try {
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running and this one do the rest.
  }
  work();
  for (std::thread& t : helpers) t.join();

  // Write each stream: header, the steps of every segment, end code.
  std::vector<std::vector<std::uint8_t>> outputs(settings.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    std::vector<std::uint8_t>& out = outputs[i];
    out.reserve(data.size() / 2 + 16);
    out.push_back(static_cast<std::uint8_t>(coders[i].mode));
    out.push_back(static_cast<std::uint8_t>(coders[i].dictBits));
    BitWriter writer(out);
    std::size_t pos = 0;
    for (std::size_t k = 0; k < segments; ++k) {
      for (const Step& s : steps[k][i]) {
        if (s.length == 1) {
          coders[i].PutLiteral(writer, data[pos]);
        } else {
          coders[i].PutMatch(writer, s.length, s.distance);
        }
        pos += s.length;
      }
    }
    coders[i].PutEnd(writer);
    writer.Finish();
  }
  return outputs;
}

}  // namespace qm::codec
