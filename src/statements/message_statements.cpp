/*
 * Connects the message catalog with the script. Speak loads a catalog and then renews what the
 * installer holds from it: the out-of-memory text and the letters in the variable store.
 * ForceError passes the statement's line to the reporter.
 */
#include "statements/message_statements.h"

#include <array>
#include <cstdio>

#include "base/run_end.h"
#include "messages/language_loader.h"
#include "run/installer.h"

namespace qm {
namespace {

constexpr int kOutOfMemoryMessageNumber = 78;

}  // namespace

void RegisterMessageStatements(StatementTable& table) {
  table.Register(op::kForceError, ForceErrorStatement);
  table.Register(op::kSpeak, SpeakStatement);
}

// Without a loaded catalog the variable store keeps its letters, but the upper-case table is
// handed over either way.
void ShareLettersWithValues(Installer& installer) {
  if (installer.catalog.Loaded()) {
    installer.variables.SetLetters(installer.catalog.YesLetter(), installer.catalog.NoLetter());
  }
  std::array<unsigned char, 256> table{};
  // The counter is wider than a byte, since an unsigned char could not reach 256 and end the loop.
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = static_cast<unsigned char>(installer.upperCase.Upper(static_cast<char>(c)));
  }
  installer.variables.SetUpperCaseTable(table);
}

void ForceErrorStatement(Installer& installer) { installer.reporter.ForceError(installer.ReportLine()); }

void SpeakStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  SpeakResult result =
      Speak(installer.machine.Files(), state.HasArgument(1), state.Argument(1), installer.catalog);
  if (result.errorCode != 0) {
    installer.reporter.ReportError(result.errorCode, installer.ReportLine());
    return;
  }
  // A failed load ends the run with 255, unlike the reported error above, after which the script
  // may go on.
  if (result.status != ModuleLoadStatus::kLoaded) {
    char text[40];
    std::snprintf(text, sizeof text, "\nError Code %d\n", ShownLoadError(result.status));
    installer.machine.ConsoleWrite(text);
    throw RunEnd{255};
  }
  // Held as finished text, so it has to be fetched again after a change of catalog.
  installer.sources.outOfMemoryMessage = installer.catalog.GetMessageLines(kOutOfMemoryMessageNumber, installer.MessageLineWidth());
  ShareLettersWithValues(installer);
}

}  // namespace qm
