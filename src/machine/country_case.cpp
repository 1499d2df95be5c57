/*
 * Upper-cases text byte by byte: ASCII letters by arithmetic, codes above 80h through the DOS
 * table that SetUp copied, or the built-in one when there is none.
 */
#include "machine/country_case.h"

#include "machine/machine.h"

namespace qm {
namespace {

// Upper-case forms of 80h..A5h; characters above A5h stay as they are.
constexpr std::array<std::uint8_t, 38> kBuiltInUpper = {
    0x80, 0x9A, 0x45, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92,
    0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5};

}  // namespace

void CountryUpperCase::SetUp(const Machine& machine) {
  // Cleared first, so the early returns below fall back to the built-in table even after an
  // earlier SetUp.
  dosTable_.reset();
  const bool atLeast33 = machine.DosMajor() > 3 || (machine.DosMajor() == 3 && machine.DosMinor() >= 30);
  if (!atLeast33) return;
  std::optional<int> country = machine.CountryCode();
  if (!country || *country == 1) return;
  if (machine.CountryUpperCaseTable()) dosTable_ = *machine.CountryUpperCaseTable();
}

char CountryUpperCase::Upper(char c) const {
  const auto u = static_cast<std::uint8_t>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 'a' + 'A');
  if (u <= 0x80) return c;
  // Both tables start at 80h: 81h reads index 1, which is 9Ah in the built-in table. A6h would be
  // index 38, past its end, and stays unchanged.
  if (dosTable_) return static_cast<char>((*dosTable_)[u - 0x80]);
  if (static_cast<std::size_t>(u - 0x80) < kBuiltInUpper.size()) return static_cast<char>(kBuiltInUpper[u - 0x80]);
  return c;
}

void CountryUpperCase::UpperInPlace(std::string& text) const {
  for (char& c : text) c = Upper(c);
}

}  // namespace qm
