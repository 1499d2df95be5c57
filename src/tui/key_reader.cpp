/*
 * Reads keys from the machine and lets a bound procedure consume them before a prompt sees them.
 */
#include "tui/key_reader.h"

namespace qm {

std::uint16_t NormalizeKeyCode(std::uint16_t code) {
  // 48E0h becomes 4800h, but 00E0h stays, since with a zero high byte it is a plain character.
  if ((code & 0xFF) == 0xE0 && (code >> 8) != 0) return static_cast<std::uint16_t>(code & 0xFF00);
  return code;
}

std::uint16_t KeyReader::ReadKey(bool flush) {
  if (flush) machine_.FlushKeys();
  const std::uint16_t code = NormalizeKeyCode(machine_.ReadKey());
  // The runner gets the normalised code, so one binding serves both forms of an extended key.
  if (runner_ && runner_(code)) return 0;
  return code;
}

std::uint16_t KeyReader::ReadUnboundKey(bool flush) {
  for (;;) {
    const std::uint16_t code = ReadKey(flush);
    if (code != 0) return code;
  }
}

}  // namespace qm
