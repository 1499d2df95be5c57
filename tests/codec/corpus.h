// Deterministic test data of the kinds the codec meets: prose, executable-like
// binary, noise and long runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::testing {

enum class CorpusKind { kText, kBinary, kRandom, kRuns };

std::vector<std::uint8_t> MakeCorpus(CorpusKind kind, std::size_t size, std::uint32_t seed = 1);
std::string CorpusName(CorpusKind kind);

}  // namespace qm::testing
