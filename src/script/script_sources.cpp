/*
 * Finds the installer's program file, language module and script, and fills a ScriptSources with
 * what it learns. ReadScript opens the program file, locates its trailer, has LoadModule fill the
 * message catalog, then picks the script inside the program file or a separate one and feeds it to
 * a ScriptReader. The order matters: until the catalog is loaded a failure can only show an error
 * number, afterwards it can show message text. Failures end in Fail, which throws RunEnd, so no
 * status is returned.
 */
#include "script/script_sources.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "library/scramble.h"
#include "messages/language_loader.h"
#include "messages/language_module_file.h"

namespace qm {
namespace {

constexpr std::size_t kScriptFileProbe = 20;    // bytes read to tell a scrambled file

// Closes a DOS file on every path out of ReadScript.
class OpenFile {
 public:
  OpenFile(DosFileSystem& files, DosHandle handle) : files_(files), handle_(handle) {}
  ~OpenFile() { Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  DosHandle Handle() const { return handle_; }
  // The flag lets ReadScript close the program file early: the destructor then does nothing, and a
  // handle number that DOS has since given to another file is not closed by mistake.
  void Close() {
    if (open_) files_.Close(handle_);
    open_ = false;
  }

 private:
  DosFileSystem& files_;
  DosHandle handle_;
  bool open_ = true;
};

// Reads up to into.size() bytes at an absolute position; the count read.
std::size_t ReadAt(DosFileSystem& files, DosHandle handle, std::uint32_t offset, std::span<std::uint8_t> into) {
  // Seek takes a signed 32-bit position; a larger offset would turn negative, so it counts as
  // nothing to read.
  if (offset > 0x7FFFFFFFu) return 0;
  if (!files.Seek(handle, static_cast<std::int32_t>(offset), DosSeek::kFromStart)) return 0;
  std::size_t total = 0;
  // A read may deliver less than asked, so it is repeated until the buffer is full. An error ends
  // the loop like the end of the file, and the bytes read before it still count.
  while (total < into.size()) {
    DosResult<std::size_t> read = files.Read(handle, into.subspan(total));
    if (!read || *read == 0) break;
    total += *read;
  }
  return total;
}

std::optional<std::uint32_t> FileSize(DosFileSystem& files, DosHandle handle) {
  DosResult<std::uint32_t> end = files.Seek(handle, 0, DosSeek::kFromEnd);
  if (!end) return std::nullopt;
  return *end;
}

// Does not return, so callers go on without a check, sure that the tested condition holds. The
// text is written first because the throw leaves at once.
[[noreturn]] void Fail(Machine& machine, const std::string& text, int exitCode) {
  machine.ConsoleWrite(text);
  throw RunEnd{exitCode};
}

// The host folder behind a DOS path, for notices to the person at the host.
std::string HostPlace(DosFileSystem& files, std::string_view dosPath) {
  DosResult<std::filesystem::path> host = files.HostPath(dosPath);
  return host ? host->string() : std::string(dosPath);
}

std::string ErrorCodeLine(int shown) {
  char text[40];
  std::snprintf(text, sizeof text, "\nError Code %d\n", shown);
  return text;
}

std::string MessageLine(const MessageCatalog& catalog, int number) {
  return "\n" + catalog.GetMessage(number) + "\n";
}

// The first directory entry that matches pattern, or nothing.
std::optional<std::string> FirstMatch(DosFileSystem& files, const std::string& pattern) {
  FindData data;
  if (files.FindFirst(pattern, 0, data) != DosError::kNone) return std::nullopt;
  return data.entry.name;
}

// Entries that match pattern: 0, 1 or "more" (2), and the first one.
int CountMatches(DosFileSystem& files, const std::string& pattern, std::string& first) {
  // One FindNext after the first match is enough to tell one from several. first is left untouched
  // when nothing matches.
  FindData data;
  if (files.FindFirst(pattern, 0, data) != DosError::kNone) return 0;
  first = data.entry.name;
  return files.FindNext(data) == DosError::kNone ? 2 : 1;
}

// Tries the sources in a fixed order: the module named in the request, the one at the trailer's
// offset in the program file, the first *.LRM beside the program, then the installed module. The
// second is read through programFile, which must therefore still be open.
void LoadModule(Machine& machine, MessageCatalog& catalog, const ScriptSourceRequest& request, OpenFile& programFile,
                ScriptSources& out) {
  DosFileSystem& files = machine.Files();
  ModuleLoadStatus status = ModuleLoadStatus::kLoaded;
  if (request.languageModuleName || !FieldNamesModule(out.trailer.trailer.moduleField)) {
    std::string path;
    if (request.languageModuleName) {
      path = out.installFromDirectory + *request.languageModuleName;
    } else {
      std::optional<std::string> found = FirstMatch(files, out.installFromDirectory + "*.LRM");
      if (!found && !request.installedModule.empty()) {
        // A product without a module of its own (a maker's test set-up) is
        // served by the module installed with the installer.
        ModuleLoadResult installed = ReadLanguageModule(request.installedModule, 0);
        if (installed.status != ModuleLoadStatus::kLoaded) {
          Fail(machine, ErrorCodeLine(ShownLoadError(installed.status)), kModuleFailureExitCode);
        }
        catalog.Load(std::move(installed.module.index), std::move(installed.module.textArea));
        out.moduleLoaded = true;
        return;
      }
      if (!found) Fail(machine, ErrorCodeLine(source_error::kNoLanguageModule), kModuleFailureExitCode);
      path = out.installFromDirectory + *found;
    }
    // No value is reported with the same number as a missing module; a status other than kLoaded
    // gets its own number below.
    std::optional<ModuleLoadStatus> loaded = LoadLanguageModuleFile(files, path, catalog);
    if (!loaded) Fail(machine, ErrorCodeLine(source_error::kNoLanguageModule), kModuleFailureExitCode);
    status = *loaded;
  } else {
    status = LoadLanguageModule(files, programFile.Handle(), out.trailer.trailer.moduleOffset, catalog);
  }
  if (status != ModuleLoadStatus::kLoaded) Fail(machine, ErrorCodeLine(ShownLoadError(status)), kModuleFailureExitCode);
  out.moduleLoaded = true;
}

}  // namespace

// The handle is borrowed, so this source may be read only while its owner keeps the file open. If
// the size cannot be found it is 0.
DosFileByteSource::DosFileByteSource(DosFileSystem& files, DosHandle handle) : files_(files), handle_(handle) {
  size_ = FileSize(files, handle).value_or(0);
}

std::size_t DosFileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  // Tested before the cast, which would otherwise turn 0x100000010 into 0x10 and read the wrong
  // place.
  if (offset > 0x7FFFFFFFu) return 0;
  return qm::ReadAt(files_, handle_, static_cast<std::uint32_t>(offset), into);
}

// No value means the file could not be opened; false means it was opened but no trailer was found.
std::optional<bool> CarriesTrailer(DosFileSystem& files, std::string_view path) {
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  OpenFile file(files, *opened);
  DosFileByteSource source(files, file.Handle());
  return LocateLibraryTrailer(source).has_value();
}

// The result ends in a backslash in every case, so callers can append a file name directly.
// "C:\X\SETUP.EXE" gives "C:\X\", "A:SETUP.EXE" gives "A:\" and a bare "SETUP.EXE" gives "\".
std::string DirectoryOfPath(std::string_view path) {
  std::size_t cut = path.find_last_of("\\:");
  std::string directory(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1));
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

void ReadScript(Machine& machine, MessageCatalog& catalog, const ScriptSourceRequest& request,
                const ScriptSourceHooks& hooks, ScriptSources& out) {
  DosFileSystem& files = machine.Files();
  DosResult<DosHandle> opened = files.Open(request.programFile, DosAccess::kRead);
  if (!opened) {
    char text[200];
    std::snprintf(text, sizeof text, "\nError Code %d, file %s\n", source_error::kCannotOpenProgramFile,
                  request.programFile.c_str());
    Fail(machine, text, request.exitCode);
  }
  OpenFile programFile(files, *opened);

  out.programFile = request.programFile;
  out.installFromDirectory = DirectoryOfPath(request.programFile);
  // DOS tells a program its own path only from version 3 on, so below that the current drive is
  // used, even over a drive given in the request.
  if (request.dosMajor < 3) {
    out.installFromDrive = request.currentDrive;
  } else if (request.installFromDrive) {
    out.installFromDrive = *request.installFromDrive;
  } else {
    out.installFromDrive = request.programFile.empty() ? request.currentDrive : AsciiUpper(request.programFile[0]);
  }

  // Reads through programFile's handle, so its last use has to come before programFile.Close()
  // below.
  DosFileByteSource programBytes(files, programFile.Handle());
  std::optional<TrailerLocation> trailer = LocateLibraryTrailer(programBytes);
  if (!trailer) {
    machine.HostNotice(HostPlace(files, request.programFile) + ": no product library trailer at its end (not an installer executable, or a damaged one)");
    Fail(machine, ErrorCodeLine(source_error::kNoTrailer), kNoTrailerExitCode);
  }
  out.trailer = *trailer;
  out.libraryAppended = false;

  LoadModule(machine, catalog, request, programFile, out);
  // Extraction needs the trailer and the messages only; the appended contents are not examined and
  // libraryAppended stays false.
  if (request.extractionMode) return;

  AppendedContents contents = ExamineAppendedContents(programBytes, out.trailer);
  out.libraryAppended = contents.library;
  out.scriptInProgramFile = contents.script;
  out.outOfMemoryMessage = catalog.GetMessageLines(source_message::kOutOfMemory, request.messageWidth);
  if (!out.scriptInProgramFile) machine.ConsoleWrite(MessageLine(catalog, source_message::kBanner));
  if (!request.readScript) return;

  // The script: its file, where its text starts, how long it is, whether it is scrambled.
  std::optional<OpenFile> scriptFile;
  DosHandle scriptHandle = programFile.Handle();
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  // Holds for a script inside the program file; for a separate file ClassifyScriptFile decides.
  bool scrambled = true;
  if (out.scriptInProgramFile) {
    start = static_cast<std::uint32_t>(contents.scriptStart);
    // An end at or before the start gives 0 instead of a huge wrapped length; the read loop is
    // then skipped and the statement list stays empty.
    length = contents.scriptEnd > contents.scriptStart ? static_cast<std::uint32_t>(contents.scriptEnd - contents.scriptStart) : 0;
  } else {
    std::string path = request.scriptFileName;
    if (path.empty()) {
      std::string first;
      int count = CountMatches(files, out.installFromDirectory + "*.inf", first);
      if (count == 0) {
        machine.HostNotice("no script: no *.INF file in " + HostPlace(files, out.installFromDirectory));
        Fail(machine, MessageLine(catalog, source_message::kCannotOpenScript), request.exitCode);
      }
      if (count > 1) Fail(machine, MessageLine(catalog, source_message::kChooseScript), request.exitCode);
      path = out.installFromDirectory + first;
    }
    // From here scriptHandle names a closed file until the script's own handle replaces it, so
    // nothing may read through it in between.
    programFile.Close();
    DosResult<DosHandle> script = files.Open(path, DosAccess::kRead);
    if (!script) {
      machine.HostNotice("cannot open the script " + path + " (" + HostPlace(files, DirectoryOfPath(path)) + ")");
      Fail(machine, MessageLine(catalog, source_message::kCannotOpenScript), request.exitCode);
    }
    scriptFile.emplace(files, *script);
    scriptHandle = *script;
    std::uint32_t size = FileSize(files, scriptHandle).value_or(0);
    std::array<std::uint8_t, kScriptFileProbe> probe{};
    std::size_t got = ReadAt(files, scriptHandle, 0, probe);
    // Only the bytes really read are passed on, so the zeros that pad the probe of a very short
    // file do not affect the result.
    ScriptFileForm form = ClassifyScriptFile(std::span<const std::uint8_t>(probe.data(), got), request.scrambleKey);
    scrambled = form.scrambled;
    start = static_cast<std::uint32_t>(form.textStart);
    length = size > start ? size - start : 0;
    out.scriptName = path;
  }

  out.progressShown = ShowsReadingProgress(length);
  if (out.progressShown) machine.ConsoleWrite(ReadingProgressStart());

  ScriptReaderHooks readerHooks;
  const std::uint8_t key = request.scrambleKey;
  readerHooks.unscramble = [key](std::span<char> chunk) { ScrambleInPlace(chunk, key); };
  readerHooks.scanLine = hooks.scanLine;
  if (!request.compatibleVideo) readerHooks.setDirectVideo = hooks.setDirectVideo;
  if (out.progressShown) {
    readerHooks.progress = [&machine](std::uint32_t consumed, std::uint32_t total) {
      machine.ConsoleWrite(ReadingProgressBar(consumed, total));
    };
  }
  // The reader only appends, so records left from an earlier call would otherwise come first.
  out.statements.clear();
  ScriptReader reader(out.statements, length, readerHooks);
  std::vector<std::uint8_t> buffer(kScriptChunkSize);
  std::uint32_t position = start;
  ReadStatus status = ReadStatus::kOk;
  while (status == ReadStatus::kOk && reader.Consumed() < length) {
    // Asks for a full buffer even near the end, so bytes behind a script in the program file may
    // come along; the reader drops them by its length. For 5000 bytes the second read may bring
    // 4095, of which 905 are used.
    std::size_t got = ReadAt(files, scriptHandle, position, buffer);
    if (got == 0) {
      // The script ends before its length: a read failed. A part of a
      // script must not run as if it were the whole.
      machine.HostNotice("the script cannot be read past byte " + std::to_string(position - start));
      Fail(machine, MessageLine(catalog, source_message::kCannotOpenScript), request.exitCode);
    }
    position += static_cast<std::uint32_t>(got);
    status = reader.ReadScriptLines(std::span<const char>(reinterpret_cast<const char*>(buffer.data()), got), scrambled);
  }
  if (status == ReadStatus::kOk) status = reader.Finish();
  // The unscramble hook is set above, so the failure that can arrive here is a line that is too
  // long, and that one has a text.
  if (status != ReadStatus::kOk) Fail(machine, ReadFailureText(status), request.exitCode);
  // Can be judged only after the last chunk, since an InCase block may begin in one chunk and
  // close in a later one.
  if (!reader.InCaseBalanced()) Fail(machine, InCaseBalanceFailureText(), request.exitCode);
}

}  // namespace qm
