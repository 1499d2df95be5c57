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

PackedData ImplodeBest(std::span<const std::uint8_t> data) {
  static constexpr std::array<codec::EncoderSetting, 6> kSettings = {{
      {LiteralMode::kBinary, 4096},
      {LiteralMode::kBinary, 2048},
      {LiteralMode::kBinary, 1024},
      {LiteralMode::kAscii, 4096},
      {LiteralMode::kAscii, 2048},
      {LiteralMode::kAscii, 1024},
  }};
  std::vector<std::vector<std::uint8_t>> outputs = codec::EncodeAll(data, kSettings);
  std::size_t best = 0;
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    if (outputs[i].size() < outputs[best].size()) best = i;
  }
  PackedData result;
  result.packing = Packing::kImploded;
  result.mode = kSettings[best].mode;
  result.dictionarySize = kSettings[best].dictionarySize;
  result.bytes = std::move(outputs[best]);
  return result;
}

PackedData PackBest(std::span<const std::uint8_t> data) {
  PackedData result = ImplodeBest(data);
  if (result.bytes.size() >= data.size()) {
    result = PackedData{};
    result.bytes.assign(data.begin(), data.end());
  }
  return result;
}

}  // namespace qm
