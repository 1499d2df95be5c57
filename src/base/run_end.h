// Ending the run. Whatever ends an installation (a fatal report, EndScript,
// a confirmed Ctrl-X, a used-up key script) throws RunEnd; the entry catches it,
// runs the exit handler once and exits with the code. Nothing else uses
// exceptions for control flow. It deliberately derives from nothing, so that a
// catch of std::exception never swallows it.
#pragma once

namespace qm {

struct RunEnd {
  int exitCode;
};

}  // namespace qm
