// Country-aware upper-casing of typed input: the DOS upper-case table of the
// machine's country when DOS offers one, else a built-in table for the
// accented letters 80h to A5h of code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

class Machine;

class CountryUpperCase {
 public:
  // Uses the built-in table until SetUp chooses otherwise.
  CountryUpperCase() = default;

  // DOS 3.3 or later, a country code other than 1 and an upper-case table
  // from DOS: that table; anything else: the built-in one.
  void SetUp(const Machine& machine);

  bool UsesBuiltInTable() const { return !dosTable_.has_value(); }
  char Upper(char c) const;
  void UpperInPlace(std::string& text) const;

 private:
  std::optional<std::array<std::uint8_t, 128>> dosTable_;
};

}  // namespace qm
