// CRC-32 of ISO 3309 / ITU-T V.42 (zip's): reflected polynomial 0xEDB88320.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

// Advances the register over the bytes; no inversion inside. Start with
// 0xFFFFFFFF and invert the final value.
std::uint32_t UpdateCrc32(const std::uint8_t* data, std::size_t count, std::uint32_t crc);

// The whole CRC-32 of a buffer (preset and final inversion included).
std::uint32_t Crc32(std::span<const std::uint8_t> data);

}  // namespace qm
