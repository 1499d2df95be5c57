// Test machines for the survey: a TestMachine with its MachineSurveyPort, and
// a port whose single answers a test replaces (an IOCTL answer per drive, the
// bytes behind a vector, any interrupt).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "machine/test_machine.h"
#include "values/machine_survey_port.h"

namespace qm {

// Answers as the machine does, unless a test put in its own.
class ScriptedPort : public MachineSurveyPort {
 public:
  using MachineSurveyPort::MachineSurveyPort;

  // Called first for every interrupt; an answer replaces the machine's.
  std::function<std::optional<Registers>(std::uint8_t vector, const Registers& in)> interrupt;
  // IOCTL answers by function (4408h, 4409h, 440Eh) and drive index (0 = A:).
  std::map<std::pair<std::uint16_t, int>, Registers> ioctl;
  // Replaces the bytes behind every vector.
  std::optional<std::string> dnetBytes;
  // Every interrupt call made, in order.
  std::vector<std::pair<std::uint8_t, Registers>> calls;

  Registers Interrupt(std::uint8_t vector, Registers in) override {
    calls.emplace_back(vector, in);
    if (interrupt) {
      if (std::optional<Registers> answer = interrupt(vector, in)) return *answer;
    }
    if (vector == 0x21 && in.Ah() == 0x44) {
      auto found = ioctl.find({in.ax, in.Bl() - 1});
      if (found != ioctl.end()) return found->second;
    }
    return MachineSurveyPort::Interrupt(vector, in);
  }

  std::string VectorBytes(std::uint8_t vector, std::uint16_t offset, std::size_t count) override {
    if (vector == 0xFF && dnetBytes) return *dnetBytes;
    return MachineSurveyPort::VectorBytes(vector, offset, count);
  }

  // 4409h and 4408h answers for one drive.
  void Drive(int index, Registers remote, std::optional<Registers> removable = std::nullopt) {
    ioctl[{0x4409, index}] = remote;
    if (removable) ioctl[{0x4408, index}] = *removable;
  }
};

inline Registers Answer(std::uint16_t ax, std::uint16_t dx = 0, bool carry = false) {
  Registers r;
  r.ax = ax;
  r.dx = dx;
  r.carry = carry;
  return r;
}
// The common IOCTL answers.
inline Registers LocalDrive() { return Answer(0x4409, 0x0040); }
inline Registers RemoteDrive() { return Answer(0x4409, 0x1000); }
inline Registers SubstDrive() { return Answer(0x4409, 0x8000); }
inline Registers InvalidDrive() { return Answer(0x000F, 0, true); }
inline Registers InvalidFunction() { return Answer(0x0001, 0, true); }
inline Registers Removable() { return Answer(0x0000); }
inline Registers Fixed() { return Answer(0x0001); }

inline TestMachineOptions MachineWith(std::vector<TestDriveSpec> drives) {
  TestMachineOptions options;
  options.drives = std::move(drives);
  return options;
}

}  // namespace qm
