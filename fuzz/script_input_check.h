// The properties the script fuzz target checks on one input (a script file,
// plain or scrambled); shared with a unit test that replays the committed
// seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

// Reads and compiles the input as the installer's start-up does, under the
// default key and under a key taken from the input. False when the same
// bytes give different findings twice, a finding names a line the script
// does not have, or a finding carries no code.
bool CheckScriptInput(const std::uint8_t* data, std::size_t size);

}  // namespace qm::fuzz
