// The installer's command line: switches (-V, -?, -H, -C, -M, -L, -Q, -X,
// -DG1..-DG5, -DP) and positional words (ON DRIVE x, SPEAK name, a library
// name, a script name), and the CommandLineSlots that [COMMANDLINE0] to
// [COMMANDLINE9] read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A slot holds at most this many characters; a longer word is cut.
inline constexpr std::size_t kSlotLimit = 254;
inline constexpr std::size_t kSlotCount = 10;
// Names kept from the command line fit the installer's 80-byte buffers.
inline constexpr std::size_t kNameLimit = 79;

struct CommandLineSlots {
  std::array<std::string, kSlotCount> slots;
  // Slot 0: the ProgramFile path; slots 1..9: words 1..9 as typed; each cut
  // to 254 characters. Slots without a word are empty.
  void Fill(std::string_view programFile, const std::vector<std::string>& words);
};

// TraceFlags bits.
namespace trace_flag {
inline constexpr std::uint8_t kStartupTrace = 1;   // -DG1
inline constexpr std::uint8_t kStatementLog = 2;   // -DG2file
inline constexpr std::uint8_t kMemoryDisplay = 4;  // -DG3
inline constexpr std::uint8_t kDriveReport = 8;    // -DG4
inline constexpr std::uint8_t kHeaderDump = 16;    // -DG5
}  // namespace trace_flag

struct TraceFlags {
  std::uint8_t bits = 0;
  bool Has(std::uint8_t flag) const { return (bits & flag) != 0; }
};

struct CommandLine {
  std::vector<std::string> words;  // the installer words, as typed
  bool help = false;               // -? or -H
  bool version = false;            // -V
  bool compatibleVideo = false;    // -C
  bool monochrome = false;         // -M
  bool warnKeywordsInBlocks = false;  // -L
  bool surveyDiagnostics = false;  // -Q
  bool extraction = false;         // -X
  TraceFlags trace;
  std::string statementLogPath;    // after -DG2
  std::optional<std::string> programFile;  // -DP path, used as given
  std::string libraryName;         // a ".PVL" or ".001" word, upper-cased
  bool libraryNamed = false;
  std::optional<std::string> languageModuleName;  // SPEAK name, ending in ".LRM"
  std::string scriptFileName;      // upper-cased; placed beside the ProgramFile later
  std::optional<char> forcedDrive;          // ON DRIVE x, upper-cased
  std::optional<std::string> badDriveWord;  // ON DRIVE followed by no letter: what followed
  CommandLineSlots slots;

  // -V, -? or -H: only the language module is loaded.
  bool VersionOrHelp() const { return version || help; }
};

// Examines the words in order. A later word of the same kind replaces an
// earlier one; unknown switch letters are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

// A script name without a drive ("X:" as its first two characters) is put
// into the ProgramFile's directory: the text after the last "\" of the
// ProgramFile path is replaced by it.
std::string PlaceBesideProgramFile(std::string_view scriptName, std::string_view programFile);

// The file-name part of the ProgramFile path (after the last "\" or ":"), up
// to its first ".", upper-cased.
std::string ProgramBaseName(std::string_view programFile);

}  // namespace qm
