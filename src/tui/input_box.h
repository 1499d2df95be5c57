// The input box: a window with the lines and an input field below them,
// edited with the line editor; and InputDriveLetter, the input box of one
// drive letter that the drive map must show present.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tui/prompts.h"

namespace qm {

class DriveMap;

// What the input box leaves in the destination after Esc.
inline constexpr char kEscapedInput = '\x1b';
inline constexpr int kDriveNotPresentMessage = 13;  // "Drive %1 isn't present.  Try another?"

struct InputBoxRequest {
  int row = kCentred;
  int column = kCentred;
  std::string style = "NONE";
  std::vector<std::string> lines;
  int length = 25;         // field length
  bool upperCase = false;  // typed characters upper-cased
  bool passwordMode = false;
  // The country's upper case of a character; plain ASCII when empty.
  std::function<char(char)> upper;
};

// Shows the lines, a line ".c[" + blanks + "]" and an empty line in one
// window, edits destination in the field and closes the window. Enter leaves
// the text without trailing blanks; Esc while escape is allowed sets ESCAPED
// and leaves a single Esc character. Answers false when the window could not
// be opened (destination unchanged).
bool InputBox(Prompts& prompts, const InputBoxRequest& request, std::string& destination);

// Asks for a drive letter until it is A to Z and present in the drive map;
// otherwise message 13 in a message box and the question again. Esc while
// escape is allowed keeps the current letter.
// The request's length and upper case are set here (1, upper case).
char InputDriveLetter(Prompts& prompts, InputBoxRequest request, char current, const DriveMap& drives);

}  // namespace qm
