/*
 * Surveys the machine once at start-up and returns a profile and a drive map. SurveyMachine runs
 * the steps in order and starts with the DOS version, because BuildDriveMap picks its way of
 * walking the letters by it. The walk fills the map, FillInTypes guesses types that are still
 * unknown, RemapDriveA moves the row of a shared floppy unit, and CheckDnetDrives drops drives
 * that do not answer. Hardware is reached through the SurveyPort alone, and text leaves only
 * through the caller's output function, which may be empty.
 */
#include "values/machine_survey.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "machine/dos_attributes.h"
#include "values/drive_queries.h"

namespace qm {
namespace {

constexpr std::uint16_t kFpuPreset = 0x5A5A;  // any word whose high byte is not 03h
constexpr std::uint16_t kDeviceRemoteBit = 0x1000;
// Either of the two bits is enough for a match, and the remote bit is tested before them.
constexpr std::uint16_t kDeviceSubstBits = 0xC000;

// Prints through the output function, formatted as printf does.
class SurveyPrinter {
 public:
  // The output function is held by reference, so the printer must not outlive it; BuildDriveMap
  // keeps its printer as a local.
  SurveyPrinter(const SurveyOutput& output, bool enabled) : output_(output), enabled_(enabled) {}

  bool Enabled() const { return enabled_; }

  template <typename... Args>
  void Trace(const char* format, Args... args) const {
    if (enabled_) Always(format, args...);
  }

  template <typename... Args>
  void Always(const char* format, Args... args) const {
    // Calling an empty std::function throws, so nothing is formatted without a receiver.
    if (!output_) return;
    // Longer text is cut to 159 characters and the closing zero.
    char text[160];
    // Without arguments the text is printed through "%s", so a percent sign in it is not taken for
    // a conversion.
    if constexpr (sizeof...(Args) == 0) {
      std::snprintf(text, sizeof text, "%s", format);
    } else {
      std::snprintf(text, sizeof text, format, args...);
    }
    output_(text);
  }

 private:
  const SurveyOutput& output_;
  bool enabled_;
};

void Step(const SurveySettings& settings, const SurveyOutput& output, std::string_view line) {
  if (settings.startupTrace && output) output(line);
}

char LetterAt(int index) { return static_cast<char>('A' + index); }

Registers IoctlCall(SurveyPort& port, std::uint16_t function, int index) {
  Registers in;
  in.ax = function;
  // IOCTL counts drives from 1 = A:, and 0 would mean the current drive, hence the added one.
  in.bx = static_cast<std::uint16_t>(index + 1);
  return port.Interrupt(0x21, in);
}

std::uint8_t CurrentDriveNumber(SurveyPort& port) { return port.Interrupt(0x21, WithAx(0x1900)).Al(); }

void SelectDriveNumber(SurveyPort& port, std::uint8_t drive) {
  Registers in;
  in.ax = 0x0E00;
  // Unlike the IOCTL calls, this function counts from 0 = A:.
  in.dx = drive;
  port.Interrupt(0x21, in);
}

// DOS 3.00 and earlier: a drive is there when selecting it makes it current.
void WalkBySelecting(SurveyPort& port, DriveMap& drives, const SurveyPrinter& print) {
  // The walk leaves the last drive it managed to select as the current one; BuildDriveMap selects
  // the original drive again afterwards.
  for (int index = 0; index < kDriveLetterCount; ++index) {
    CurrentDriveNumber(port);
    SelectDriveNumber(port, static_cast<std::uint8_t>(index));
    Registers after = port.Interrupt(0x21, WithAx(0x1900));
    print.Trace("Current drive? INT: 21 Service = 19 ax = %x dx = %x", after.ax, index);
    // For index 3 the letter D: is local if DOS now reports drive 3, and absent if it still
    // reports another one.
    drives.SetClass(LetterAt(index), after.Al() == index ? DriveClass::kLocal : DriveClass::kAbsent);
  }
}

// DOS 3.10 and later: the IOCTL answers of each drive.
void WalkByIoctl(SurveyPort& port, DriveMap& drives, bool dnetDriver, const SurveyPrinter& print) {
  // Once set, the marker stays set for the rest of the walk, so it acts on the letter that raised
  // it and on the later ones.
  bool phantomMarker = false;
  for (int index = 0; index < kDriveLetterCount; ++index) {
    const char letter = LetterAt(index);
    print.Trace("\n* Drive %c:", letter);
    Registers remote = IoctlCall(port, 0x4409, index);
    print.Trace("\nRemote drive? INT: 21 Service: 4409 ax = %x dx = %x carry = %x", remote.ax, remote.dx,
                remote.carry ? 1 : 0);
    // Error 1 means DOS does not know the function, which says nothing against the drive, so it
    // counts as present. Error 0Fh means an invalid drive. Other errors leave the row as it was
    // before the walk.
    if (remote.carry) {
      if (remote.ax == 0x0001) drives.SetClass(letter, DriveClass::kPresent);
      if (remote.ax == 0x000F) drives.SetClass(letter, DriveClass::kAbsent);
    } else if (remote.dx & kDeviceRemoteBit) {
      drives.SetClass(letter, DriveClass::kRemote);
    } else if (remote.dx & kDeviceSubstBits) {
      drives.SetClass(letter, DriveClass::kPresent);
    } else {
      drives.SetClass(letter, DriveClass::kLocal);
    }
    // Without the D-Net driver this answer comes from a redirector that
    // claims every later letter; only its removable drives are real.
    if (!dnetDriver && !remote.carry && remote.ax == 0x0300 && remote.dx == 0x6000) phantomMarker = true;
    if (!drives.IsPresent(letter)) continue;
    Registers removable = IoctlCall(port, 0x4408, index);
    print.Trace("\nRemoveable or fixed? ax = %x carry = %x", removable.ax, removable.carry ? 1 : 0);
    // On an error the type is left alone and may be filled in by FillInTypes later.
    if (!removable.carry) {
      if (removable.ax == 0) drives.SetType(letter, DriveType::kFloppyOrRemovable);
      if (removable.ax == 1) drives.SetType(letter, DriveType::kFixedDrive);
    }
    // The type must have been read by now, because it decides which letters survive the marker: a
    // removable drive stays and others become absent.
    if (phantomMarker && drives.Row(letter).type != DriveType::kFloppyOrRemovable) {
      drives.SetClass(letter, DriveClass::kAbsent);
    }
  }
}

// Letters without a drive are left alone: their rows stay ABSENT and UNKNOWN.
void SetUnknownTypes(DriveMap& drives, int fromIndex, DriveType type) {
  // FillInTypes passes the floppy count less one, which is -1 on a machine without floppies; the
  // search then starts at A:.
  for (int index = std::max(fromIndex, 0); index < kDriveLetterCount; ++index) {
    DriveRow row = drives.RowAt(index);
    // Types that are already known are never overwritten here, so the answers read by the walk win
    // over the guesses.
    if (row.driveClass != DriveClass::kAbsent && row.type == DriveType::kUnknown) {
      row.type = type;
      drives.SetRowAt(index, row);
    }
  }
}

// Types the walk could not read, guessed from the floppy count.
void FillInTypes(DriveMap& drives, int floppyCount, int presentCount) {
  constexpr int kB = 1;
  constexpr int kC = 2;
  if (floppyCount == 1) {
    // DOS shows a single floppy unit as both A: and B:, so B: is no drive of its own.
    drives.SetClass('B', DriveClass::kAbsent);
    SetUnknownTypes(drives, kC, DriveType::kFixedDrive);
  } else if (floppyCount == presentCount) {
    // As many drives as floppy units leaves no room for a fixed disk.
    SetUnknownTypes(drives, kB, DriveType::kFloppyOrRemovable);
  } else if (floppyCount == presentCount - 1 && drives.IsPresent('C')) {
    // One drive more than there are floppies, for example two floppies and three drives, makes C:
    // the fixed disk. These calls set the type even when the walk has read one.
    drives.SetType('C', DriveType::kFixedDrive);
    if (drives.IsPresent('B')) drives.SetType('B', DriveType::kFloppyOrRemovable);
  } else if (floppyCount > 1 && drives.IsPresent('B')) {
    drives.SetType('B', DriveType::kFloppyOrRemovable);
  }
  // From letter number F (A: = 1) on, what is still unknown is fixed.
  SetUnknownTypes(drives, floppyCount - 1, DriveType::kFixedDrive);
}

// A: may be known to DOS under a second letter (one floppy unit serving A:
// and B:); the row moves to the letter the unit answers to.
void RemapDriveA(SurveyPort& port, DriveMap& drives) {
  // Index 0 asks about A:. An error means the mapping cannot be read, and the map stays as it is.
  Registers first = IoctlCall(port, 0x440E, 0);
  if (first.carry) return;
  const std::uint8_t other = first.Al();
  // An answer of 0 means the unit has only one letter, and 1 means it answers to A: already.
  // Larger numbers than there are letters would index outside the map.
  if (other == 0 || other == 1 || other > kDriveLetterCount) return;
  // The answer counts from 1 = A:, while IoctlCall takes an index from 0, so one is taken off.
  Registers second = IoctlCall(port, 0x440E, other - 1);
  if (second.carry) return;
  const std::uint8_t target = second.Al();
  if (target == 0 || target > kDriveLetterCount) return;
  // The row is copied before A: is cleared, since it still has to be written under the new letter.
  const DriveRow rowA = drives.RowAt(0);
  drives.SetRowAt(target - 1, rowA);
  // With target 2 the row now stands at index 1, B:, and A: goes. With target 1 it was written
  // back onto itself and must stay.
  if (target != 1) drives.SetClass('A', DriveClass::kAbsent);
}

// With the D-Net driver loaded every drive that is not absent and not
// removable must answer the free-space query.
void CheckDnetDrives(SurveyPort& port, const MachineProfile& profile, DriveMap& drives, const SurveyPrinter& print) {
  print.Trace("\n*----- DIGICARD DETECTION LOOP -----*\n");
  // The object is named so that it lives until the function returns and covers each free-space
  // query in the loop.
  QuietCriticalErrors quiet(port, profile.dosMajor);
  for (int index = 0; index < kDriveLetterCount; ++index) {
    const char letter = LetterAt(index);
    print.Trace("\nDrive %c is ", letter);
    const DriveRow row = drives.RowAt(index);
    if (row.driveClass == DriveClass::kAbsent) {
      // ABSENT and FLOPPY are printed even when diagnostics are off, while the lines sent through
      // Trace need them on.
      print.Always(" ABSENT");
      continue;
    }
    if (row.type == DriveType::kFloppyOrRemovable) {
      print.Always(" FLOPPY");
      continue;
    }
    FreeSpaceAnswer answer = QueryFreeSpace(port, profile, letter);
    if (!answer.ok) {
      drives.SetClass(letter, DriveClass::kAbsent);
      print.Trace("\n  Freespace test = FAILED; Critical Error = %d", answer.criticalError ? 1 : 0);
    } else {
      print.Trace("  Freespace test = PASSED; Critical Error = %d", answer.criticalError ? 1 : 0);
    }
  }
}

}  // namespace

void ReadDosVersion(SurveyPort& port, MachineProfile& profile) {
  const Registers version = port.Interrupt(0x21, WithAx(0x3000));
  // DOS returns the major version in AL and the minor version in AH.
  profile.dosMajor = version.Al();
  // Integer division cuts the minor version to tens, so 3.31 is stored as 3.30 and later
  // comparisons need only the tens.
  profile.dosMinor = version.Ah() / 10 * 10;
  profile.oldDos = profile.dosMajor < 3 || (profile.dosMajor == 3 && profile.dosMinor < 10);
}

// The preset stays in place when no coprocessor stores its control word, and its high byte 5Ah
// fails the test; a stored 037Fh passes.
bool DetectCoprocessor(SurveyPort& port) { return (port.FpuControlWord(kFpuPreset) >> 8) == 0x03; }

ProcessorClass DetectProcessor(SurveyPort& port) {
  const ProcessorAnswers answers = port.ProbeProcessor();
  // The order matters: the flag tests tell later processors apart and mean nothing on an 8086 or
  // 80186, which are settled here by how PUSH SP behaves.
  if (answers.pushSpDiffers) {
    return answers.shiftedFfff == 0 ? ProcessorClass::k8086 : ProcessorClass::k80186;
  }
  if (!answers.ntBitStays) return ProcessorClass::k80286;
  // The alignment check flag can be changed from the 80486 on, while on an 80386 it stays put.
  return answers.acBitToggles ? ProcessorClass::k80486 : ProcessorClass::k80386;
}

std::optional<VideoAdapter> DetectVideoAdapter(SurveyPort& port) {
  // The BIOS keeps the CRT controller's port here; 3B4h means a monochrome card, so only MDA and
  // the Hercules family remain.
  if (port.BiosDataWord(0x63) == 0x3B4) {
    const std::uint8_t first = port.ReadPort(0x3BA) & 0x80;
    // The first read is the reference, so counting starts at 1. The limit ends the loop on a plain
    // MDA, whose bit never moves.
    for (int read = 1; read < kRetraceReads; ++read) {
      if ((port.ReadPort(0x3BA) & 0x80) != first) {
        // Bits 4 to 6 identify the Hercules model, and a value other than the two listed counts as
        // the basic card.
        switch (port.ReadPort(0x3BA) & 0x70) {
          case 0x10: return VideoAdapter::kHgcPlus;
          case 0x50: return VideoAdapter::kHerculesInColor;
          default: return VideoAdapter::kHgc;
        }
      }
    }
    return VideoAdapter::kMda;
  }
  const Registers combination = port.Interrupt(0x10, WithAx(0x1A00));
  // AL = 1Ah confirms that the BIOS knows the call. Without it, or with a display code not listed,
  // the EGA test below decides.
  if (combination.Al() == 0x1A) {
    switch (combination.Bl()) {
      case 0x02: return VideoAdapter::kCga;
      case 0x04:
      case 0x05: return VideoAdapter::kEga;
      case 0x06: return VideoAdapter::kPga;
      case 0x07:
      case 0x08: return VideoAdapter::kVga;
      case 0x0B:
      case 0x0C: return VideoAdapter::kMcga;
      default: break;
    }
  }
  // The request carries 10h in BH. An EGA BIOS replaces it with 0 or 1; without one it stays 10h
  // and the card is taken for a CGA.
  const Registers ega = port.Interrupt(0x10, WithAxBx(0x1200, 0x1010));
  return ega.Bh() < 2 ? VideoAdapter::kEga : VideoAdapter::kCga;
}

bool DetectEnhancedKeyboard(SurveyPort& port) { return (port.BiosDataByte(0x96) & 0x10) != 0; }

DriveMap BuildDriveMap(SurveyPort& port, MachineProfile& profile, const SurveySettings& settings,
                       const SurveyOutput& output) {
  const SurveyPrinter print(output, settings.diagnostics);
  DriveMap drives;
  drives.Clear();

  const std::uint16_t equipment = port.Interrupt(0x11, Registers{}).ax;
  // Bit 0 tells whether there are floppies, and bits 6 and 7 hold their number less one: 0041h
  // gives 1 + 1 = 2.
  profile.floppyCount = (equipment & 0x0001) ? ((equipment >> 6) & 0x03) + 1 : 0;
  print.Trace("\nFloppy drives present? INT: 11 ax = %x", equipment);

  const Registers current = port.Interrupt(0x21, WithAx(0x1900));
  print.Trace("\nFirst Physical Drive? INT: 21 Service: 19 ax = %x", current.ax);
  const std::uint8_t currentDrive = current.Al();
  // The current drive is entered as present before the walk, so it keeps this row if IOCTL gives
  // an error that settles nothing. Drive 0, A:, gets no such entry.
  if (currentDrive != 0) drives.SetRowAt(currentDrive, DriveRow{DriveClass::kPresent, DriveType::kUnknown});

  // The signature is read before the walk: the phantom-drive marker applies
  // only when no D-Net driver is loaded.
  const bool dnetDriver = port.VectorBytes(0xFF, 10, 5) == "D-Net";
  // Version 3.0 goes by selecting; 3.10 and 4.0 go by IOCTL.
  const bool byIoctl = profile.dosMajor > 3 || (profile.dosMajor == 3 && profile.dosMinor > 0);
  if (byIoctl) {
    WalkByIoctl(port, drives, dnetDriver, print);
  } else {
    WalkBySelecting(port, drives, print);
  }

  // The guesses compare floppy units with present drives, so they are made only when no drive is
  // remote.
  if (drives.RemoteCount() == 0) FillInTypes(drives, profile.floppyCount, drives.PresentCount());
  // The counts are taken here, so changes made later by RemapDriveA and CheckDnetDrives do not
  // show in them.
  profile.presentDriveCount = drives.PresentCount();
  profile.remoteDriveCount = drives.RemoteCount();

  // Undoes the drive changes of WalkBySelecting before anything else relies on the current drive.
  SelectDriveNumber(port, currentDrive);
  RemapDriveA(port, drives);

  profile.dnet = dnetDriver;
  print.Trace(dnetDriver ? "\nDIGICARD is present\n" : "\nDIGICARD is absent\n");
  if (dnetDriver) CheckDnetDrives(port, profile, drives, print);
  return drives;
}

std::string LocateWindowsDirectory(SurveyPort& port) {
  std::optional<std::string> path = port.EnvironmentString("PATH");
  if (!path) return {};
  // With these bits in the search, a WIN.INI that is hidden or a system file is found as well.
  constexpr std::uint8_t kExists = kDosAttrReadOnly | kDosAttrHidden | kDosAttrSystem;
  constexpr std::string_view kName = "WIN.INI";
  std::size_t start = 0;
  // The last entry has no semicolon after it; its end becomes the length of the text, and start
  // then passes that length and ends the loop.
  while (start <= path->size()) {
    std::size_t end = path->find(';', start);
    if (end == std::string::npos) end = path->size();
    std::string directory = path->substr(start, end - start);
    // Moved on before the continue statements below, which would otherwise repeat the same entry
    // forever.
    start = end + 1;
    while (!directory.empty() && std::isspace(static_cast<unsigned char>(directory.back()))) directory.pop_back();
    std::size_t first = 0;
    while (first < directory.size() && std::isspace(static_cast<unsigned char>(directory[first]))) ++first;
    directory.erase(0, first);
    // Skips entries such as the one between two semicolons, and makes the call of back() below
    // valid.
    if (directory.empty()) continue;
    for (char& c : directory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (directory.back() != '\\') directory.push_back('\\');
    const std::string candidate = directory + std::string(kName);
    if (!port.FindFirstName(candidate, kExists)) continue;
    // The resolved name is preferred; when it cannot be had, the name built from the PATH serves.
    std::string found = port.TrueName(candidate).value_or(candidate);
    if (found.size() < kName.size()) return {};
    // Cuts the seven characters of the file name, so C:\WINDOWS\WIN.INI leaves C:\WINDOWS\. The
    // length test above keeps the subtraction from wrapping.
    found.resize(found.size() - kName.size());
    return found;
  }
  return {};
}

SurveyResults SurveyMachine(SurveyPort& port, const SurveySettings& settings, const SurveyOutput& output) {
  SurveyResults results;
  // A reference into the results, so the steps below fill the profile that is returned.
  MachineProfile& profile = results.profile;
  ReadDosVersion(port, profile);

  Step(settings, output, survey_trace::kCpu);
  profile.coprocessor = DetectCoprocessor(port);
  profile.processor = DetectProcessor(port);

  Step(settings, output, survey_trace::kVideo);
  profile.video = DetectVideoAdapter(port);

  Step(settings, output, survey_trace::kKeyboard);
  profile.enhancedKeyboard = DetectEnhancedKeyboard(port);

  Step(settings, output, survey_trace::kDrives);
  results.drives = BuildDriveMap(port, profile, settings, output);

  Step(settings, output, survey_trace::kWindows);
  profile.windowsDirectory = LocateWindowsDirectory(port);

  // CD-ROM drives are asked about when a script wants to know.
  Step(settings, output, survey_trace::kCdRom);
  return results;
}

}  // namespace qm
