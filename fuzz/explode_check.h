// The properties the explode fuzz target checks on one input; shared with a
// unit test that replays the committed seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

// Decodes the input as an imploded stream in several ways and returns false
// when they disagree, a result is out of range, a block is larger than 4096
// bytes, or a successfully decoded output does not survive a re-encode.
bool CheckExplodeInput(const std::uint8_t* data, std::size_t size);

}  // namespace qm::fuzz
