// The properties the language fuzz target checks on one input (a language
// module, and the same bytes as an error explanation file and as its source
// text); shared with a unit test that replays the committed seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm::fuzz {

// False when a module that loads gives a message index or text area of
// another size than its header states, a message the catalog cannot fetch
// within the wrapping width, a module that does not load again once rebuilt
// from its own messages, or an explanation file whose records read back
// otherwise than they were written.
bool CheckLanguageInput(const std::uint8_t* data, std::size_t size);

}  // namespace qm::fuzz
