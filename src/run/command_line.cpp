/*
 * Sorts the installer's words into the fields of a CommandLine and builds names and paths from the
 * program file's path. ParseCommandLine walks the words once: a word starting with "-" or "/" goes
 * to ApplySwitch, ON DRIVE and SPEAK take the words after them, and what remains names a library
 * or a script. It leaves the slots empty, because Fill also needs the program file's path. Nothing
 * is reported here; a bad drive word is kept for the start-up.
 */
#include "run/command_line.h"

#include "base/ascii_text.h"

namespace qm {
namespace {

std::string Cut(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Outside the D group only the character after the "-" or "/" counts, so "-version" works as "-V".
// A lone "-" is ignored.
void ApplySwitch(CommandLine& line, std::string_view word) {
  if (word.size() < 2) return;
  switch (AsciiUpper(word[1])) {
    case '?':
    case 'H':
      line.help = true;
      break;
    case 'V':
      line.version = true;
      break;
    case 'C':
      line.compatibleVideo = true;
      break;
    case 'M':
      line.monochrome = true;
      break;
    case 'L':
      line.warnKeywordsInBlocks = true;
      break;
    case 'Q':
      line.surveyDiagnostics = true;
      break;
    case 'X':
      line.extraction = true;
      break;
    case 'D':
      if (word.size() < 3) break;
      if (AsciiUpper(word[2]) == 'P') {
        // A bare "-DP" still sets programFile, to an empty string, which differs from the switch
        // being absent.
        line.programFile = Cut(word.substr(3), kNameLimit);
      } else if (AsciiUpper(word[2]) == 'G' && word.size() >= 4) {
        switch (word[3]) {
          case '1': line.trace.bits |= trace_flag::kStartupTrace; break;
          case '2':
            line.trace.bits |= trace_flag::kStatementLog;
            line.statementLogPath = Cut(word.substr(4), kNameLimit);
            break;
          case '3': line.trace.bits |= trace_flag::kMemoryDisplay; break;
          case '4': line.trace.bits |= trace_flag::kDriveReport; break;
          case '5': line.trace.bits |= trace_flag::kHeaderDump; break;
          default: break;  // accepted, no effect
        }
      }
      break;
    default:
      break;  // unknown switches are ignored
  }
}

}  // namespace

void CommandLineSlots::Fill(std::string_view programFile, const std::vector<std::string>& words) {
  for (std::string& slot : slots) slot.clear();
  slots[0] = Cut(programFile, kSlotLimit);
  // Word i goes to slot i + 1, as slot 0 holds the program file; words after the ninth get no
  // slot.
  for (std::size_t i = 0; i < words.size() && i + 1 < kSlotCount; ++i) slots[i + 1] = Cut(words[i], kSlotLimit);
}

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  line.words = words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!word.empty() && (word[0] == '-' || word[0] == '/')) {
      ApplySwitch(line, word);
      continue;
    }
    if (EqualsNoCase(word, "ON") && i + 1 < words.size() && EqualsNoCase(words[i + 1], "DRIVE")) {
      if (i + 2 < words.size() && !words[i + 2].empty() && IsLetter(words[i + 2][0])) {
        line.forcedDrive = AsciiUpper(words[i + 2][0]);
        line.badDriveWord.reset();
        // The loop's own step takes the third word, so "ON DRIVE C: SETUP" goes on at SETUP with
        // drive C.
        i += 2;
      } else {
        // No letter: the words up to the one after it are taken, and the
        // start-up reports the drive as invalid.
        line.badDriveWord = i + 2 < words.size() ? words[i + 2].substr(0, 1) : std::string();
        i += 3;
      }
      continue;
    }
    if (EqualsNoCase(word, "SPEAK")) {
      if (i + 1 < words.size()) {
        std::string name = words[i + 1];
        // The length test comes first because size() - 4 would wrap around for a shorter name.
        if (name.size() < 4 || !EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".LRM")) name += ".LRM";
        line.languageModuleName = Cut(name, kNameLimit);
      }
      ++i;
      continue;
    }
    std::string upper = AsciiUpperCopy(word);
    // The extension may stand anywhere in the word, not just at its end.
    if (upper.find(".PVL") != std::string::npos || upper.find(".001") != std::string::npos) {
      line.libraryName = Cut(upper, kNameLimit);
      line.libraryNamed = true;
    } else {
      line.scriptFileName = Cut(upper, kNameLimit);
    }
  }
  return line;
}

std::string PlaceBesideProgramFile(std::string_view scriptName, std::string_view programFile) {
  if (scriptName.size() >= 2 && scriptName[1] == ':') return std::string(scriptName);
  std::size_t cut = programFile.rfind('\\');
  // "C:\QM\RUN.EXE" gives "C:\QM\" here; a path without "\" gives nothing, and the script name
  // stays as it is.
  std::string placed(cut == std::string_view::npos ? std::string_view() : programFile.substr(0, cut + 1));
  placed += scriptName;
  return Cut(placed, kNameLimit);
}

std::string ProgramBaseName(std::string_view programFile) {
  std::size_t cut = programFile.find_last_of("\\:");
  std::string_view name = cut == std::string_view::npos ? programFile : programFile.substr(cut + 1);
  name = name.substr(0, name.find('.'));
  return AsciiUpperCopy(name);
}

}  // namespace qm
