// The survey port of a Machine: every answer comes from the machine's facts,
// its drives and its environment, register by register as DOS, the BIOS and
// the resident drivers would give them. Tests derive from it and override
// single answers.
#pragma once

#include <functional>
#include <utility>

#include "machine/dos_files.h"
#include "machine/machine.h"
#include "values/survey_port.h"

namespace qm {

class MachineSurveyPort : public SurveyPort {
 public:
  explicit MachineSurveyPort(Machine& machine) : machine_(machine) {}
  ~MachineSurveyPort() override;
  MachineSurveyPort(const MachineSurveyPort&) = delete;
  MachineSurveyPort& operator=(const MachineSurveyPort&) = delete;

  Registers Interrupt(std::uint8_t vector, Registers in) override;
  Registers CallXms(Registers in) override;
  std::uint8_t ReadPort(std::uint16_t port) override;
  void WritePort(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t BiosDataByte(std::uint16_t offset) override;
  std::uint16_t BiosDataWord(std::uint16_t offset) override;
  std::uint8_t SystemConfigurationByte(std::size_t offset) override;
  std::string VectorBytes(std::uint8_t vector, std::uint16_t offset, std::size_t count) override;
  std::uint16_t FpuControlWord(std::uint16_t preset) override;
  ProcessorAnswers ProbeProcessor() override;
  std::optional<DriveParameterBlock> DriveParameters(std::uint8_t drive) override;
  std::optional<std::array<std::uint8_t, 512>> ReadSectorZero(char letter) override;
  std::optional<std::string> FindFirstName(std::string_view pattern, std::uint8_t attributes) override;
  std::optional<std::string> TrueName(std::string_view path) override;
  std::optional<std::uint8_t> NetWareRights(char letter) override;
  std::optional<std::string> EnvironmentString(std::string_view name) override;
  EnvironmentBlock Environment() override;
  void SetCursorPosition(int row, int column) override;
  void WriteThroughDos(std::string_view text) override;
  int CursorRow() override;
  void SetCriticalErrorsQuiet(bool quiet) override;
  bool CriticalErrorsQuiet() override { return quiet_; }
  bool TakeCriticalErrorFlag() override;

  Machine& GetMachine() { return machine_; }
  // Where the run's own critical-error handler is installed, quiet mode is
  // its mode (retries, then ignore); without one a hook that fails at once
  // stands in while quiet.
  void SetQuietModeSwitch(std::function<void(bool quiet)> quietSwitch) { quietSwitch_ = std::move(quietSwitch); }

 private:
  Registers Dos(Registers in);
  Registers Multiplex(Registers in);
  Registers Ioctl(Registers in);

  Machine& machine_;
  std::uint8_t cmosRegister_ = 0;
  bool retraceBit_ = false;
  bool quiet_ = false;
  CriticalErrorHook savedHook_;
  std::function<void(bool)> quietSwitch_;
};

}  // namespace qm
