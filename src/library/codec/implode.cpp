/*
 * Hands one or more encoder settings to EncodeAll and picks from the streams it returns, one per
 * setting in the same order. Implode passes a single setting, while ImplodeBest passes the level's
 * list and keeps the shortest stream. PackBest builds on that and falls back to a plain copy.
 */
#include "library/codec/implode.h"

#include "library/codec/encoder.h"

namespace qm {
namespace {

unsigned ValidDictionarySize(unsigned requested) {
  // 0 gives 1024, 1025 gives 2048 and 9000 gives 4096.
  return requested <= 1024 ? 1024 : requested <= 2048 ? 2048 : 4096;
}

}  // namespace

std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, LiteralMode mode, unsigned dictionarySize,
                                  PackLevel level) {
  const codec::EncoderSetting setting{mode, ValidDictionarySize(dictionarySize)};
  codec::EncoderEffort effort;
  effort.level = level;
  return std::move(codec::EncodeAll(data, std::span(&setting, 1), effort).front());
}

PackedData ImplodeBest(std::span<const std::uint8_t> data, PackLevel level) {
  const std::span<const codec::EncoderSetting> settings = codec::BestSettings(level);
  codec::EncoderEffort effort;
  effort.level = level;
  std::vector<std::vector<std::uint8_t>> outputs = codec::EncodeAll(data, settings, effort);
  std::size_t best = 0;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    // Strictly smaller, so a tie keeps the earlier setting: the list's order decides ties.
    if (outputs[i].size() < outputs[best].size()) best = i;
  }
  PackedData result;
  result.packing = Packing::kImploded;
  result.mode = settings[best].mode;
  result.dictionarySize = settings[best].dictionarySize;
  result.bytes = std::move(outputs[best]);
  return result;
}

PackedData PackBest(std::span<const std::uint8_t> data, PackLevel level) {
  PackedData result = ImplodeBest(data, level);
  // Equal size also counts as no gain, so empty input is always stored.
  if (result.bytes.size() >= data.size()) {
    result = PackedData{};
    result.bytes.assign(data.begin(), data.end());
  }
  return result;
}

}  // namespace qm
