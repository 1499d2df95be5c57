/*
 * Turns a session and a batch description into the two texts DOSBox starts from, and parses the
 * number that comes back. Both texts must be given the same work letter: the configuration mounts
 * the work folder there and the batch file writes its exit code there. Host paths, parameters and
 * commands pass through BatchLineText, since each lands on a line the command processor expands.
 * Each function works on its arguments alone, so the caller writes the files and runs the
 * emulator.
 */
#include "exec/dosbox_files.h"

#include <algorithm>

#include "base/ascii_text.h"

namespace qm {
namespace {

std::string_view MountKindOption(DriveKind kind) {
  switch (kind) {
    case DriveKind::kFloppy: return " -t floppy";
    case DriveKind::kCdRom: return " -t cdrom";
    default: return "";
  }
}

// A volume label as a mount option takes it: no blanks or switch characters.
std::string LabelWord(std::string_view label) {
  std::string word;
  for (char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    // The label follows -label unquoted, so a blank would split it: "MY DISK" becomes MYDISK. The
    // unsigned byte keeps characters above 127.
    if (byte > ' ' && c != '"' && c != '/' && c != '%' && c != '<' && c != '>' && c != '|') word.push_back(c);
  }
  return word;
}

void Line(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

}  // namespace

bool CanMount(const DosboxMount& mount) {
  // Z is left out because DOSBox keeps its built-in drive there.
  if (mount.letter < 'A' || mount.letter > 'Y' || mount.hostFolder.empty()) return false;
  auto quotable = [](const std::string& path) {
    return std::none_of(path.begin(), path.end(), [](char c) { return c == '"' || static_cast<unsigned char>(c) < ' '; });
  };
  return quotable(mount.hostFolder) && quotable(mount.image);
}

std::optional<char> FreeWorkLetter(const std::vector<DosboxMount>& mounts) {
  // With C and Y mounted this gives X; A to C are never picked, even when free.
  for (char letter = 'Y'; letter >= 'D'; --letter) {
    if (std::none_of(mounts.begin(), mounts.end(), [letter](const DosboxMount& m) { return m.letter == letter; })) {
      return letter;
    }
  }
  return std::nullopt;
}

std::string BatchLineText(std::string_view text) {
  std::string line;
  for (char c : text) {
    // Compared unsigned, as a signed char above 127 would be negative and turn into a blank.
    if (static_cast<unsigned char>(c) < ' ') {
      line.push_back(' ');
    } else {
      line.push_back(c);
      if (c == '%') line.push_back('%');
    }
  }
  return line;
}

std::string DosboxConfigText(const DosboxSession& session) {
  std::string text;
  Line(text, "[sdl]");
  Line(text, "fullscreen=false");
  Line(text, "autolock=false");
  Line(text, "[dosbox]");
  Line(text, "memsize=16");
  Line(text, "[cpu]");
  Line(text, session.visible ? "cycles=auto" : "cycles=max");
  Line(text, "[mixer]");
  Line(text, session.visible ? "nosound=false" : "nosound=true");
  Line(text, "[midi]");
  Line(text, "mpu401=none");
  Line(text, "mididevice=none");
  Line(text, "[autoexec]");
  Line(text, "@ECHO OFF");
  for (const DosboxMount& mount : session.mounts) {
    if (!CanMount(mount)) continue;
    if (!mount.image.empty()) {
      std::string line = "IMGMOUNT ";
      line += mount.letter;
      line += " \"" + BatchLineText(mount.image) + "\"";
      line += mount.isoImage ? " -t iso" : " -t floppy";
      Line(text, line + " >NUL");
      continue;
    }
    std::string line = "MOUNT ";
    line += mount.letter;
    line += " \"" + BatchLineText(mount.hostFolder) + "\"";
    line += MountKindOption(mount.kind);
    // A label made up only of dropped characters gets no option at all, rather than -label without
    // a word.
    if (mount.label && !LabelWord(*mount.label).empty()) line += " -label " + LabelWord(*mount.label);
    Line(text, line + " >NUL");
  }
  // Has to come before the -securemode line, after which MOUNT is refused.
  Line(text, std::string("MOUNT ") + session.workLetter + " \"" + BatchLineText(session.workHostFolder) + "\" >NUL");
  // No program may mount more of the host than these folders.
  Line(text, "Z:\\CONFIG.COM -securemode >NUL");
  std::string batch = std::string(1, session.workLetter) + ":\\" + std::string(kRunBatchName);
  if (!session.parameters.empty()) batch += " " + BatchLineText(session.parameters);
  if (session.captureOutput) {
    Line(text, std::string(kBuiltInCommandProcessor) + " /C " + batch + " >" + session.workLetter + ":\\" +
                   std::string(kConsoleOutputName));
  } else {
    // Without CALL the autoexec would end with the batch file and never reach EXIT.
    Line(text, "CALL " + batch);
  }
  Line(text, "EXIT");
  return text;
}

std::string RunBatchText(const DosboxBatch& batch) {
  std::string text;
  Line(text, "@ECHO OFF");
  for (const std::string& entry : batch.environment) {
    // A value with a redirection or pipe character cannot be said in a SET line.
    if (entry.find_first_of("<>|") != std::string::npos) continue;
    Line(text, "SET " + BatchLineText(entry));
  }
  // The drive changes first, because CD without a letter acts on the current drive. An empty
  // directory gives "CD \", the root.
  Line(text, std::string(1, batch.drive) + ":");
  Line(text, "CD \\" + BatchLineText(batch.directory));
  const std::string exitFile = std::string(1, batch.workLetter) + ":\\" + std::string(kExitCodeName);
  if (batch.batchBody) {
    // Its lines echo as DOS echoes a batch file's, unless it says otherwise.
    Line(text, "@ECHO ON");
    // The text ends at the first end-of-file mark; without one, find gives npos and substr keeps
    // it whole.
    std::string body = batch.batchBody->substr(0, batch.batchBody->find('\x1A'));
    // An unfinished last line would otherwise run together with the "@ECHO OFF" that follows.
    if (!body.empty() && body.back() != '\n') body += "\r\n";
    text += body;
    Line(text, "@ECHO OFF");
  } else {
    Line(text, BatchLineText(batch.commandLine));
  }
  // Highest first: IF ERRORLEVEL n holds for every code of n and above.
  for (int n = 255; n >= 1; --n) Line(text, "IF ERRORLEVEL " + std::to_string(n) + " GOTO QM$E" + std::to_string(n));
  // Reached only when no IF matched, so the code is 0. For code 3, the tests from 255 down to 4
  // fail and the one for 3 jumps to QM$E3.
  Line(text, "ECHO 0 >" + exitFile);
  Line(text, "GOTO QM$DONE");
  // Each block needs its GOTO: without it, control would fall through to the lower numbers and the
  // file would end up holding 1.
  for (int n = 255; n >= 1; --n) {
    Line(text, ":QM$E" + std::to_string(n));
    Line(text, "ECHO " + std::to_string(n) + " >" + exitFile);
    Line(text, "GOTO QM$DONE");
  }
  Line(text, ":QM$DONE");
  return text;
}

std::optional<int> ExitCodeFromText(std::string_view text) {
  const std::string_view number = TrimWhiteSpace(text);
  // ECHO leaves a blank and a line end after the number, so "3 \r\n" is trimmed to "3" first. An
  // empty text, as from a missing file, gives nothing, which the runner reports as a failed run.
  // Three digits at most keep the sum below 1000.
  if (number.empty() || number.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return std::nullopt;
  return value;
}

}  // namespace qm
