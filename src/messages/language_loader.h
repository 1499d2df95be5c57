// Loading a language module from the machine's files into the message
// catalog: at start-up (a separate ".LRM" file, or the module appended to
// the installer's own file) and at run time for the Speak statement.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_files.h"
#include "messages/language_module_file.h"
#include "messages/message_catalog.h"

namespace qm {

inline constexpr std::string_view kModuleExtension = ".LRM";
// Error codes of the Speak statement.
inline constexpr int kSpeakBadArgument = 116;
inline constexpr int kSpeakCannotOpen = 232;
// The longest module name Speak takes.
inline constexpr std::size_t kSpeakNameLimit = 80;
// A read that fails is tried this many times before the load gives up.
inline constexpr int kModuleReadRetries = 15;

// Reads the module that starts at moduleOffset of an open file.
ModuleLoadResult ReadModuleAt(DosFileSystem& files, DosHandle handle, std::uint64_t moduleOffset);

// Reads the module that starts at moduleOffset of an open file and, when it
// is sound, replaces the catalog's contents with it. The file stays open.
ModuleLoadStatus LoadLanguageModule(DosFileSystem& files, DosHandle handle, std::uint64_t moduleOffset,
                                    MessageCatalog& catalog);

// Opens a module file by its DOS path and loads it from its start. The file
// is closed again. nullopt when it cannot be opened.
std::optional<ModuleLoadStatus> LoadLanguageModuleFile(DosFileSystem& files, std::string_view path,
                                                       MessageCatalog& catalog);

// A module name as the command line and Speak give it: ".LRM" appended
// unless its last four characters already are ".LRM" (any case).
std::string WithModuleExtension(std::string_view name);

struct SpeakResult {
  int errorCode = 0;  // 0, kSpeakBadArgument or kSpeakCannotOpen; the ModuleLoadStatus tells the rest
  ModuleLoadStatus status = ModuleLoadStatus::kLoaded;
  std::string moduleName;
};

// The Speak statement on its (already expanded) argument: white space
// trimmed and inner runs made one blank, ".LRM" appended, the file opened by
// that name (a bare name in the current directory) and loaded in place of
// the catalog. hasArgument is false when the statement has no argument 1.
SpeakResult Speak(DosFileSystem& files, bool hasArgument, std::string_view argument, MessageCatalog& catalog);

}  // namespace qm
