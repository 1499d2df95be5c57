/*
 * Expands DOS prompt settings and, separately, runs the user's own shell on the installer's
 * terminal. RunUserShell maps the current DOS directory to its host folder, hands the terminal
 * over, shows the greeting, waits for the shell and takes the terminal back.
 */
#include "exec/user_shell.h"

#include "base/ascii_text.h"
#include "machine/child_process.h"
#include "machine/cp437.h"

namespace qm {

std::string PromptText(std::string_view prompt, std::string_view currentDirectory) {
  std::string text;
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    // A "$" at the very end is copied as it stands, which also keeps the ++i below inside the
    // text.
    if (prompt[i] != '$' || i + 1 == prompt.size()) {
      text.push_back(prompt[i]);
      continue;
    }
    switch (AsciiUpper(prompt[++i])) {
      case '_': text += "\r\n"; break;
      case 'P': text += currentDirectory; break;
      case 'N': text += currentDirectory.substr(0, 1); break;
      case 'G': text += '>'; break;
      case 'L': text += '<'; break;
      case 'B': text += '|'; break;
      case 'Q': text += '='; break;
      case '$': text += '$'; break;
      default: break;
    }
  }
  return text;
}

bool RunUserShell(Machine& machine, std::string_view greeting) {
  if (!machine.Programs().userTerminal) return false;
  DosFileSystem& files = machine.Files();
  const char drive = files.CurrentDrive();
  std::string current{drive, ':', '\\'};
  if (DosResult<std::string> directory = files.GetCurrentDirectory(drive)) current += *directory;
  ChildStart start;
  start.program = UserShell();
  // Without a host folder start.directory keeps its default, and the shell is started all the
  // same.
  if (DosResult<std::filesystem::path> host = files.HostPath(current)) start.directory = *host;
  machine.HandTerminalToChild();
  WriteToTerminal("\r\n" + Cp437ToUtf8(greeting, Cp437Controls::kKept) + "\r\n");
  // The result is not looked at: true tells the caller that the terminal was available, not that
  // the shell ran well.
  RunChild(start);
  machine.TakeTerminalBack();
  return true;
}

}  // namespace qm
