/*
 * Reads a language module through the DOS file layer and puts it into the message catalog. Speak
 * tidies the name and calls LoadLanguageModuleFile, which opens the file and passes the handle to
 * LoadLanguageModule; that reads through ReadModuleAt and touches the catalog only after a
 * complete load.
 */
#include "messages/language_loader.h"

#include "base/ascii_text.h"

namespace qm {
namespace {

// Trims both ends and makes every inner run of white space one blank.
std::string NormaliseWhiteSpace(std::string_view text) {
  std::string out;
  bool pendingBlank = false;
  for (char c : text) {
    if (IsWhiteSpace(c)) {
      // Leading white space sets no pending blank, and a trailing one is never written: " a \t b "
      // gives "a b".
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out.push_back(' ');
    pendingBlank = false;
    out.push_back(c);
  }
  return out;
}

}  // namespace

ModuleLoadResult ReadModuleAt(DosFileSystem& files, DosHandle handle, std::uint64_t moduleOffset) {
  ByteSourceReader source = [&files, handle](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
    if (offset > 0x7FFFFFFFu) return 0;
    if (!files.Seek(handle, static_cast<std::int32_t>(offset), DosSeek::kFromStart)) return 0;
    std::size_t total = 0;
    int failures = 0;
    while (total < into.size()) {
      DosResult<std::size_t> read = files.Read(handle, into.subspan(total));
      if (!read) {
        // Failures add up over the whole request and are not reset by a good read; the 15th ends
        // it with the bytes got so far.
        if (++failures >= kModuleReadRetries) break;
        continue;
      }
      // A read of 0 bytes is the end of the file; without this the loop would never finish.
      if (*read == 0) break;
      total += *read;
    }
    return total;
  };
  return ReadLanguageModule(source, moduleOffset);
}

ModuleLoadStatus LoadLanguageModule(DosFileSystem& files, DosHandle handle, std::uint64_t moduleOffset,
                                    MessageCatalog& catalog) {
  ModuleLoadResult result = ReadModuleAt(files, handle, moduleOffset);
  if (result.status != ModuleLoadStatus::kLoaded) return result.status;
  catalog.Load(std::move(result.module.index), std::move(result.module.textArea));
  return ModuleLoadStatus::kLoaded;
}

std::optional<ModuleLoadStatus> LoadLanguageModuleFile(DosFileSystem& files, std::string_view path,
                                                       MessageCatalog& catalog) {
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  ModuleLoadStatus status = LoadLanguageModule(files, *opened, 0, catalog);
  files.Close(*opened);
  return status;
}

std::string WithModuleExtension(std::string_view name) {
  std::string result(name);
  // "FRENCH" becomes "FRENCH.LRM" and "french.lrm" stays, but "A.TXT" becomes "A.TXT.LRM".
  if (!EndsWithNoCase(result, kModuleExtension)) result += kModuleExtension;
  return result;
}

SpeakResult Speak(DosFileSystem& files, bool hasArgument, std::string_view argument, MessageCatalog& catalog) {
  SpeakResult result;
  // The limit applies to the argument as given, so blanks that would be trimmed count towards the
  // 80.
  if (!hasArgument || argument.size() > kSpeakNameLimit) {
    result.errorCode = kSpeakBadArgument;
    return result;
  }
  result.moduleName = WithModuleExtension(NormaliseWhiteSpace(argument));
  // The current module stays in force unless the new one loads completely.
  std::optional<ModuleLoadStatus> status = LoadLanguageModuleFile(files, result.moduleName, catalog);
  // status keeps its default kLoaded on both error returns, so callers must look at errorCode
  // first.
  if (!status) {
    result.errorCode = kSpeakCannotOpen;
    return result;
  }
  result.status = *status;
  return result;
}

}  // namespace qm
