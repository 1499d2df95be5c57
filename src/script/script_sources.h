// Where the language module and the installation script come from: the
// trailer at the end of the ProgramFile, the module (named on the command
// line, found beside the installer, or appended to it), and the script
// (appended and scrambled, named on the command line, or the one "*.inf"
// beside the installer). ReadScript loads the module into the catalog and
// reads the script into a StatementList; every failure is printed on the
// console by number and ends the run (RunEnd).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_trailer.h"
#include "machine/machine.h"
#include "messages/message_catalog.h"
#include "script/script_line.h"
#include "script/script_reader.h"

namespace qm {

// Shown numbers of the start-up's own failures.
namespace source_error {
inline constexpr int kCannotOpenProgramFile = 2020;
inline constexpr int kNoTrailer = 2229;
inline constexpr int kNoLanguageModule = 2232;
}  // namespace source_error

// Catalog messages ReadScript shows.
namespace source_message {
inline constexpr int kChooseScript = 30;
inline constexpr int kOutOfMemory = 78;
inline constexpr int kBanner = 105;
inline constexpr int kCannotOpenScript = 132;
}  // namespace source_message

// The exit code of a run that ends for lack of a trailer or of a module.
inline constexpr int kNoTrailerExitCode = 31;
inline constexpr int kModuleFailureExitCode = 255;

// A DOS file opened through the machine, read as a byte source.
class DosFileByteSource final : public ByteSource {
 public:
  DosFileByteSource(DosFileSystem& files, DosHandle handle);
  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;

 private:
  DosFileSystem& files_;
  DosHandle handle_;
  std::uint64_t size_ = 0;
};

// Whether the file at a DOS path carries the signature in its last 2048
// bytes; nullopt when it cannot be opened.
std::optional<bool> CarriesTrailer(DosFileSystem& files, std::string_view path);

struct ScriptSourceRequest {
  std::string programFile;                        // DOS path
  bool readScript = true;                         // false with -V, -? and -H: only the module is loaded
  bool extractionMode = false;                    // -X: the module only, no script
  std::optional<char> installFromDrive;           // set by -X from the library name
  std::optional<std::string> languageModuleName;  // SPEAK name, ending in ".LRM"
  std::string scriptFileName;                     // a script named on the command line, or empty
  bool compatibleVideo = false;                   // -C: SetDirectVideo lines are not read
  std::uint8_t scrambleKey = 0;
  std::uint8_t exitCode = 31;                     // the ExitCode the failures end with
  int dosMajor = 6;
  char currentDrive = 'A';                        // for DOS before 3
  int messageWidth = 78;                          // width of the kept out-of-memory notice
  // The language module installed with the installer (share/quillmar), used
  // when the product carries none and has no *.LRM beside it; empty: none.
  std::vector<std::uint8_t> installedModule;
};

struct ScriptSourceHooks {
  // The variable store's scan of every non-empty line.
  std::function<void(int lineNumber, std::string_view text)> scanLine;
  // "SetDirectVideo On" / "Off" lines.
  std::function<void(bool on)> setDirectVideo;
};

struct ScriptSources {
  std::string programFile;           // the ProgramFile (DOS path)
  std::string installFromDirectory;  // ends in "\"
  char installFromDrive = 'A';
  TrailerLocation trailer;           // where the trailer is and what it holds
  bool libraryAppended = false;      // "[PVL]" at P and "[PVM]" at D
  bool scriptInProgramFile = false;  // "[SCRIPT]" at S
  bool moduleLoaded = false;
  StatementList statements;
  std::string scriptName;            // ScriptTable entry 0; empty for the appended script
  bool progressShown = false;        // the reading progress bar is on the console
  std::vector<std::string> outOfMemoryMessage;  // message 78, kept for the exit path
};

// The whole reading of the start-up. Fills out as it goes, so that what was
// found stays known when a failure ends the run.
void ReadScript(Machine& machine, MessageCatalog& catalog, const ScriptSourceRequest& request,
                const ScriptSourceHooks& hooks, ScriptSources& out);

// The directory part of a DOS path, cut after its last "\" or ":", with a
// "\" appended when it does not end in one.
std::string DirectoryOfPath(std::string_view path);

}  // namespace qm
