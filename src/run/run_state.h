// The state of the later subsystems that system values and logical tests
// read: the outcome of the last dialog and menu, the copy runs, the file
// queue's figures, the boot-file names and flags, and the last program run.
// Each record starts with the value the installer has before its owner has
// done anything; the owner writes it from then on. The computations that
// belong to those owners (measuring the queue, group sizes, the scratch
// directory, library members, backup names, the write probe) are reached
// through the hooks below, which the owners set when they arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Dialogs and menus: ACTIVEBUTTON, CHOICETEXT.
struct DialogResults {
  std::string activeButton;  // the button that ended the last dialog
  std::string choiceText;    // the text of the last menu choice
};

// The long statements, for the ...INPROGRESS tests. The copy engine, the file
// queue and the drive and directory selection set and clear them.
struct CopyRunStates {
  bool copyFilesInProgress = false;
  bool getQuedFilesInProgress = false;
  bool determineDriveInProgress = false;
  bool determineDirectoryInProgress = false;
};

// The file queue's figures as last computed: QUESIZE.
struct QueueFigures {
  std::int64_t queueSize = 0;
};

// How the Modify blocks treat the boot files: not yet asked, edit them, make
// example copies (".EXM") to edit instead, or leave them alone.
enum class ModifyMode : std::uint8_t { kUndecided, kModify, kExample, kBypass };

// The boot files as the boot-file editor knows them. The names follow the boot
// drive once the editor has settled it.
struct BootFileState {
  ModifyMode mode = ModifyMode::kUndecided;  // SetModifyModeTo, or the answer to the question
  bool decided = false;             // the question was answered or skipped
  bool changesCount = false;        // edits mark the boot files modified
  bool confirmation = true;         // off after NoSysFileConfirmation
  bool locationsConfirmed = false;  // the location question ran
  bool exampleFiles = false;        // the decision ended in EXAMPLE mode
  bool startupModified = false;
  std::optional<std::string> examinedFile;  // ExamineTextFile, until ForgetTextFile
  std::string autoexecName = "C:\\AUTOEXEC.BAT";
  std::string configName = "C:\\CONFIG.SYS";
  std::string startupName = "C:\\STARTUP.CMD";
  bool autoexecModified = false;
  bool configModified = false;
  bool textFileModified = false;
  bool winIniModified = false;
  bool autoexecBackedUp = false;
  bool configBackedUp = false;
  bool startupBackedUp = false;
  bool winIniBackedUp = false;
  bool modifyTextFileInProgress = false;
  bool modifyAutoexecInProgress = false;
  bool modifyConfigSysInProgress = false;
  bool modifyStartupCmdInProgress = false;

  bool AnyModifiedOrBackedUp() const {
    return autoexecModified || configModified || startupModified || textFileModified || winIniModified ||
           autoexecBackedUp || configBackedUp || startupBackedUp || winIniBackedUp;
  }
};

// The last DOS command or program run: DOSERRORCODE, DOSEXITCODE.
struct ProgramRunResults {
  std::int16_t errorCode = 0;
  std::uint8_t exitCode = 0;
};

// The computations of later owners. An empty hook means its owner is not
// part of this build: the value or test that needs it reports so.
struct RunStateHooks {
  // The measuring run of the copy engine: the space the queued files need
  // and the size difference to the copies already installed.
  struct Measure {
    std::int64_t requiredSpace = 0;
    std::int64_t deltaSize = 0;
  };
  std::function<std::optional<Measure>()> measureQueue;
  // Bytes of the members of one group; nullopt after a reported error.
  std::function<std::optional<std::int64_t>(int group)> sizeOfGroup;
  // The scratch directory on a drive with at least that many bytes free,
  // chosen and created; nullopt after a reported error.
  std::function<std::optional<std::string>(std::uint32_t bytes)> provideScratchDirectory;
  // Whether the current product library has a member of that name; nullopt
  // when there is no current library.
  std::function<std::optional<bool>(std::string_view name)> fileIsInLibrary;
  // The backup name the boot-file editor would give the file now.
  std::function<std::optional<std::string>(std::string_view path)> backupNameFor;
  // Whether a file can be created, written, read and deleted in the directory.
  std::function<bool(std::string_view directory)> probeWriteRights;
};

struct RunState {
  DialogResults dialog;       // owned by the menus and dialogs
  CopyRunStates copyRuns;     // owned by the copy engine and the drive and directory selection
  QueueFigures queue;         // owned by the file queue
  BootFileState bootFiles;    // owned by the boot-file editor
  ProgramRunResults programs; // owned by DOSCommand and Run
  RunStateHooks hooks;
};

}  // namespace qm
