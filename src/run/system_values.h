// The installer's own values in expanded texts: the bracketed names of the
// second expansion pass ([InstallationDirectory], [COMMANDLINE3] ...) and the
// bare words of the third (DOSVERSION, FREESPACEONDRIVE C ...), formatted
// from the state of their owners at the moment of expansion.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "run/run_state.h"
#include "values/value_services.h"

namespace qm {

class Installer;

// Error codes of the system values.
namespace system_value_error {
inline constexpr int kNoDriveLetter = 5;
inline constexpr int kEnvironmentNameMissing = 51;
}  // namespace system_value_error

// The bare words in the order a sweep looks for them.
std::span<const std::string_view> SystemWordNames();
// The bracketed names ("[COMMANDLINE" stands for the ten slots).
std::span<const std::string_view> BracketedSystemNames();
// The names expansion leaves as written but conditions know as values.
std::span<const std::string_view> NamesThatStay();

// major x 100 + minor with the point after the first digit, or after the
// second for major versions of 10 and above: 3.30, 6.20, 20.00.
std::string FormatDosVersion(int major, int minor);
// The EMS version figure (400 for 4.0) with the point after its first digit;
// "0" without EMS.
std::string FormatEmsVersion(int figure);

// The system values of one run, read from the installer's subsystems, and the
// run states of the subsystems that come later. The run's wiring connects it
// to the installer's expansion context and to the conditions' logical tests.
class SystemValuesService : public SystemValues {
 public:
  explicit SystemValuesService(Installer& installer);
  SystemValuesService(const SystemValuesService&) = delete;
  SystemValuesService& operator=(const SystemValuesService&) = delete;

  SystemValueMatch BracketedName(std::string_view text, std::size_t position) override;
  SystemValueMatch FindSystemWord(std::string_view text) override;

  RunState runState;

 private:
  Installer& installer_;
};

}  // namespace qm
