// The options DOSCommand, OSCommand and Run recognise at the end of their
// command text: words are taken from the end while they are options, so a
// word in the middle that happens to equal one belongs to the command.
#pragma once

#include <string>
#include <string_view>

namespace qm {

inline constexpr int kProgramWithoutArgument = 166;
inline constexpr int kLonePosition = 12;  // one "@xy(" without a second

struct ProgramOptions {
  std::string command;        // what is left, enclosing quotes removed, backslash runs reduced
  bool quietly = false;       // no clearing for the child, no return prompt
  bool noPrompt = false;      // no return prompt
  bool useSecond = false;     // Run: through the command processor
  bool swapOut = false;       // Run: swap the installer out
  bool noReturn = false;      // hand over to the program for good
  std::string attributeWord;  // the screen attribute while the child runs ("WhiteOnBlue"); empty: 0700h
  int errorCode = 0;          // kLonePosition, or 0
};

// Reads the options off the end of an expanded argument.
ProgramOptions ParseProgramOptions(std::string_view argument);

}  // namespace qm
