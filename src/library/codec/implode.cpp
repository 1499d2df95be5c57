#include "library/codec/implode.h"

#include <array>

#include "library/codec/encoder.h"

namespace qm {
namespace {

unsigned ValidDictionarySize(unsigned requested) {
  return requested <= 1024 ? 1024 : requested <= 2048 ? 2048 : 4096;
}

}  // namespace

std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, LiteralMode mode, unsigned dictionarySize) {
  const codec::EncoderSetting setting{mode, ValidDictionarySize(dictionarySize)};
  return std::move(codec::EncodeAll(data, std::span(&setting, 1)).front());
}

PackedData PackBest(std::span<const std::uint8_t> data) {
  // One search serves all six settings; only the parses are per setting.
  static constexpr std::array<codec::EncoderSetting, 6> kSettings = {{
      {LiteralMode::kBinary, 1024},
      {LiteralMode::kBinary, 2048},
      {LiteralMode::kBinary, 4096},
      {LiteralMode::kAscii, 1024},
      {LiteralMode::kAscii, 2048},
      {LiteralMode::kAscii, 4096},
  }};
  std::vector<std::vector<std::uint8_t>> outputs = codec::EncodeAll(data, kSettings);
  std::size_t best = 0;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    if (outputs[i].size() < outputs[best].size()) best = i;
  }
  PackedData result;
  if (outputs[best].size() < data.size()) {
    result.packing = Packing::kImploded;
    result.mode = kSettings[best].mode;
    result.dictionarySize = kSettings[best].dictionarySize;
    result.bytes = std::move(outputs[best]);
  } else {
    result.bytes.assign(data.begin(), data.end());
  }
  return result;
}

}  // namespace qm
