/*
 * Answers the survey's interrupts, port accesses and memory reads from a machine object, so the
 * queries can work in terms of registers. Interrupt passes DOS calls to Dos, which passes IOCTL
 * calls to Ioctl, and hands multiplex calls to Multiplex. Calls without a case mostly return their
 * registers unchanged with carry clear, and callers read that as a missing service. Some state
 * lasts between calls: the CMOS register chosen through port 70h, the retrace bit, and the
 * critical-error hook saved while errors are quiet.
 */
#include "values/machine_survey_port.h"

#include <algorithm>

namespace qm {
namespace {

constexpr std::uint16_t kCarryUnknownFunction = 0x8600;  // INT 15h: AH = 86h, function not supported

// Number 3 gives C:. The caller supplies the current letter, since only the file system knows it.
char DriveLetterOf(std::uint8_t number, char current) {
  // DOS drive numbers: 0 = the current drive, 1 = A:.
  if (number == 0) return current;
  return static_cast<char>('A' + number - 1);
}

bool Below80286(ProcessorClass processorClass) {
  return processorClass == ProcessorClass::k8086 || processorClass == ProcessorClass::k80186;
}

}  // namespace

MachineSurveyPort::~MachineSurveyPort() {
  // Puts the earlier critical-error handling back if the port is destroyed while still quiet, so
  // the replacement does not outlast it.
  if (quiet_) SetCriticalErrorsQuiet(false);
}

Registers MachineSurveyPort::Interrupt(std::uint8_t vector, Registers in) {
  // The answer starts as a copy of the request, so registers a call does not set keep their input.
  // DetectVideoAdapter depends on this: without an EGA it finds its own 10h in BH.
  Registers out = in;
  out.carry = false;
  switch (vector) {
    case 0x10:
      if (in.ax == 0x1A00) {
        // Without a display combination AX stays 1A00h, and AL = 0 tells the caller that the
        // function is unknown.
        if (std::optional<std::uint8_t> code = machine_.DisplayCombination()) {
          out.ax = 0x001A;
          out.bx = *code;
        }
      } else if (in.Ah() == 0x12 && in.Bl() == 0x10) {
        if (std::optional<EgaInfo> ega = machine_.EgaInformation()) {
          // BH carries the monochrome flag and BL the memory code.
          out.bx = static_cast<std::uint16_t>((ega->monochrome << 8) | ega->memory);
        }
      }
      return out;
    case 0x11:
      out.ax = machine_.EquipmentWord();
      return out;
    case 0x12:
      // Clamped before the cast, because a value beyond 16 bits would otherwise wrap to a small
      // one.
      out.ax = static_cast<std::uint16_t>(std::clamp(machine_.ConventionalMemoryKb(), 0, 0xFFFF));
      return out;
    case 0x15:
      if (in.Ah() == 0x88) {
        // The extended memory call is answered from the 80286 on; older processors get carry,
        // which ExtendedMemoryAvailableKb turns into 0.
        if (Below80286(machine_.Processor())) {
          out.ax = kCarryUnknownFunction;
          out.carry = true;
        } else {
          out.ax = static_cast<std::uint16_t>(std::clamp(machine_.ExtendedMemoryKb(), 0, 0xFFFF));
        }
      } else if (in.Ah() == 0xC0) {
        if (machine_.SystemFeatureByte1()) {
          // AH = 0 reports success. The table itself is read through SystemConfigurationByte, so
          // no pointer to it is returned.
          out.ax = static_cast<std::uint16_t>(in.ax & 0x00FF);
        } else {
          out.ax = kCarryUnknownFunction;
          out.carry = true;
        }
      }
      return out;
    case 0x21:
      return Dos(in);
    case 0x2F:
      return Multiplex(in);
    case 0x33:
      if (in.ax == 0x0000) {
        MouseAnswer mouse = machine_.ResetMouse();
        out.ax = mouse.present ? 0xFFFF : 0x0000;
        out.bx = mouse.present ? static_cast<std::uint16_t>(mouse.buttons) : 0;
      }
      return out;
    case 0x67: {
      if (!machine_.EmsPresent()) {
        out.ax = 0x8000;  // the call reaches no manager: report a software failure
        return out;
      }
      if (in.Ah() == 0x40) {
        // EMS returns its status in AH, hence the shift; with no status to give, 80h stands for a
        // failure.
        out.ax = static_cast<std::uint16_t>(machine_.EmsStatus().value_or(0x80) << 8);
      } else if (in.Ah() == 0x42) {
        // Missing counts become zero pages while AH still reports success.
        EmsPages pages = machine_.EmsPageCounts().value_or(EmsPages{});
        out.ax = 0x0000;
        out.bx = pages.free;
        out.dx = pages.total;
      } else if (in.Ah() == 0x46) {
        out.ax = machine_.EmsVersion().value_or(0);
      } else {
        out.ax = 0x8400;  // function not defined
      }
      return out;
    }
    default:
      return out;
  }
}

Registers MachineSurveyPort::Dos(Registers in) {
  Registers out = in;
  out.carry = false;
  DosFileSystem& files = machine_.Files();
  switch (in.Ah()) {
    case 0x0E:
      // DL counts from 0 = A: here, unlike the drive numbers DriveLetterOf takes.
      out.ax = static_cast<std::uint16_t>(0x0E00 | files.SelectDrive(static_cast<char>('A' + in.Dl())));
      return out;
    case 0x19:
      out.ax = static_cast<std::uint16_t>(0x1900 | (files.CurrentDrive() - 'A'));
      return out;
    case 0x30:
      // ReadDosVersion expects the major version in the low byte and the minor version in the high
      // byte, so the machine must supply the word in that form.
      out.ax = machine_.DosVersion();
      out.bx = 0;
      return out;
    case 0x33:
      if (in.Al() == 0x05) {
        if (std::optional<char> boot = machine_.BootDrive()) {
          // The letter's code less 64 gives 1 for A: and 3 for C:. DH keeps its input.
          out.dx = static_cast<std::uint16_t>((in.dx & 0xFF00) | static_cast<std::uint8_t>(*boot - 64));
        } else {
          out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00) | 0xFF);  // subfunction unknown
        }
      }
      return out;
    case 0x36: {
      DiskFreeSpace space = files.GetDiskFreeSpace(DriveLetterOf(in.Dl(), files.CurrentDrive()));
      // AX is set whether or not the drive is valid; for an invalid one the other registers keep
      // what the caller passed.
      out.ax = space.sectorsPerCluster;
      if (space.Valid()) {
        out.bx = space.freeClusters;
        out.cx = space.bytesPerSector;
        out.dx = space.totalClusters;
      }
      return out;
    }
    case 0x38:
      if (in.Al() == 0x00) {
        if (std::optional<int> code = machine_.CountryCode()) {
          out.bx = static_cast<std::uint16_t>(*code);
        } else {
          out.ax = DosErrorCode(DosError::kInvalidFunction);
          out.carry = true;
        }
      }
      return out;
    case 0x44:
      return Ioctl(in);
    case 0x48: {
      std::uint16_t largest = machine_.LargestFreeParagraphs();
      if (in.bx <= largest) {
        // The prober only asks for FFFFh paragraphs; a smaller request is
        // answered as granted without keeping the block.
        out.ax = 0;
        return out;
      }
      out.ax = 8;  // insufficient memory
      // The refused request reports the largest block in paragraphs, which is the number
      // FreeRunMemoryBytes multiplies by 16.
      out.bx = largest;
      out.carry = true;
      return out;
    }
    case 0xEA:
      // AH = 0 is the sign of a loaded shell. Without one AH keeps EAh, so NetWareShellLoaded
      // answers false.
      if (machine_.NetWareShell()) out.ax = static_cast<std::uint16_t>(in.ax & 0x00FF);
      return out;
    default:
      return out;
  }
}

Registers MachineSurveyPort::Ioctl(Registers in) {
  Registers out = in;
  out.carry = false;
  DosFileSystem& files = machine_.Files();
  const char letter = DriveLetterOf(in.Bl(), files.CurrentDrive());
  // Sets the error in the shared answer and returns a copy of it, so a case can fail in one
  // statement.
  auto fail = [&out](DosError error) {
    out.ax = DosErrorCode(error);
    out.carry = true;
    return out;
  };
  switch (in.Al()) {
    case 0x08: {
      DosResult<bool> removable = files.IsRemovable(letter);
      if (!removable) return fail(removable.Error());
      // DOS answers 0 for a removable drive and 1 for a fixed one, the reverse of the flag.
      out.ax = *removable ? 0 : 1;
      return out;
    }
    case 0x09: {
      // DOS sets only DX here; AX keeps the function number.
      DosResult<std::uint16_t> attributes = files.DeviceAttributes(letter);
      if (!attributes) return fail(attributes.Error());
      out.dx = *attributes;
      return out;
    }
    case 0x0E: {
      DosResult<std::uint8_t> map = files.LogicalDriveMap(letter);
      if (!map) return fail(map.Error());
      // Only AL is replaced. RemapDriveA reads it as 0 for a single letter, or else as the number
      // of the letter in use, counted from 1 = A:.
      out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00) | *map);
      return out;
    }
    default:
      // An unknown IOCTL function fails with carry, whereas unknown calls in Dos come back
      // unchanged.
      return fail(DosError::kInvalidFunction);
  }
}

Registers MachineSurveyPort::Multiplex(Registers in) {
  Registers out = in;
  out.carry = false;
  auto installed = [&out, &in](bool loaded) {
    // AL = FFh means loaded and 00h not loaded; AH keeps the request. MultiplexInstalled compares
    // AL with FFh.
    out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00) | (loaded ? 0xFF : 0x00));
    return out;
  };
  switch (in.ax) {
    case 0x150B:
      if (machine_.MscdexInstalled()) {
        // BX = ADADh shows that MSCDEX answered at all, and AX then tells whether the drive is its
        // own.
        out.bx = 0xADAD;
        // CX counts from 0 = A:. The range is tested first, so no letter past Z: is formed.
        out.ax = in.cx < 26 && machine_.IsCdRom(static_cast<char>('A' + in.cx)) ? 0x5AD8 : 0x0000;
      }
      return out;
    case 0x4300:
      // XMS reports its presence with 80h, not with the FFh the other multiplex checks use.
      out.ax = static_cast<std::uint16_t>((in.ax & 0xFF00) | (machine_.XmsInstalled() ? 0x80 : 0x00));
      return out;
    case 0x4310:
      return out;  // the entry point itself is CallXms
    case 0xB700:
      return installed(machine_.AppendLoaded());
    case 0x0600:
      return installed(machine_.AssignLoaded());
    case 0x1000:
      return installed(machine_.ShareLoaded());
    default:
      return out;
  }
}

Registers MachineSurveyPort::CallXms(Registers in) {
  Registers out = in;
  if (in.Ah() != 0x08) {
    out.ax = 0;
    out.bx = 0x80;  // function not implemented
    return out;
  }
  std::optional<int> largest = machine_.XmsLargestFreeKb();
  if (!largest) {
    // Zero in AX together with an error code in BL is how XMS reports failure; XmsFreeKb reads AX
    // alone and so gets 0.
    out.ax = 0;
    out.dx = 0;
    out.bx = static_cast<std::uint16_t>((in.bx & 0xFF00) | 0xA0);  // all extended memory allocated
    return out;
  }
  out.ax = static_cast<std::uint16_t>(std::clamp(*largest, 0, 0xFFFF));
  // DX should hold the total and AX the largest block; only the largest is asked for, so both
  // carry the same figure.
  out.dx = out.ax;
  out.bx = static_cast<std::uint16_t>(in.bx & 0xFF00);
  return out;
}

std::uint8_t MachineSurveyPort::ReadPort(std::uint16_t port) {
  // When the bit is said to move, it flips on each read, so DetectVideoAdapter sees a change on
  // its second one. Bits 4 to 6 carry the card's identity on the same port.
  if (port == 0x3BA) {
    // Vertical retrace on bit 7: a Hercules card's bit moves between reads.
    if (machine_.RetraceBitToggles()) retraceBit_ = !retraceBit_;
    return static_cast<std::uint8_t>((retraceBit_ ? 0x80 : 0x00) | (machine_.HerculesId() & 0x70));
  }
  if (port == 0x71) {
    // The register chosen by the last write to 70h stays selected, so repeated reads return the
    // same one.
    switch (cmosRegister_) {
      case 0x10: return machine_.CmosFloppyTypes();
      // The size is split over two registers: 15360 KB is 3C00h, so 17h gives 00h and 18h gives
      // 3Ch.
      case 0x17: return static_cast<std::uint8_t>(std::clamp(machine_.CmosExtendedMemoryKb(), 0, 0xFFFF) & 0xFF);
      case 0x18: return static_cast<std::uint8_t>(std::clamp(machine_.CmosExtendedMemoryKb(), 0, 0xFFFF) >> 8);
      default: return 0;
    }
  }
  return 0xFF;  // nothing answers on the bus
}

void MachineSurveyPort::WritePort(std::uint16_t port, std::uint8_t value) {
  // Bit 7 of this port controls the non-maskable interrupt and is no part of the register number:
  // 90h selects register 10h.
  if (port == 0x70) cmosRegister_ = static_cast<std::uint8_t>(value & 0x7F);
}

std::uint8_t MachineSurveyPort::BiosDataByte(std::uint16_t offset) {
  if (offset == 0x96) return machine_.KeyboardStatusByte();
  return 0;
}

std::uint16_t MachineSurveyPort::BiosDataWord(std::uint16_t offset) {
  if (offset == 0x63) return machine_.CrtcPortAddress();
  // Four words from offset 0 belong to the serial ports: offset 4 gives 4 / 2 + 1 = 3, COM3.
  if (offset <= 0x06 && offset % 2 == 0) return machine_.ComPortAddress(offset / 2 + 1);
  // Four words from offset 8 belong to the printer ports: offset 0Ah gives 2 / 2 + 1 = 2, LPT2.
  if (offset >= 0x08 && offset <= 0x0E && offset % 2 == 0) return machine_.PrinterPortAddress((offset - 0x08) / 2 + 1);
  return 0;
}

std::uint8_t MachineSurveyPort::SystemConfigurationByte(std::size_t offset) {
  // Byte 5 is the feature byte MicroChannel tests; when the machine has none, 0 leaves its bit
  // clear.
  if (offset == 5) return machine_.SystemFeatureByte1().value_or(0);
  return 0;
}

std::string MachineSurveyPort::VectorBytes(std::uint8_t vector, std::uint16_t offset, std::size_t count) {
  std::string signature;
  if (vector == 0xFF && offset == 10 && machine_.DnetSignature()) signature = "D-Net";
  if (vector == 0x67 && offset == 0x0A && machine_.EmsPresent()) signature = "EMMXXXX0";
  // The caller gets exactly the number of bytes it asked for. Without a driver these are all zero
  // bytes and match neither signature.
  signature.resize(count, '\0');
  return signature;
}

std::uint16_t MachineSurveyPort::FpuControlWord(std::uint16_t preset) {
  // FNINIT leaves the control word at 037Fh; without a coprocessor nothing
  // is stored and the word keeps what it held.
  return machine_.Coprocessor() ? 0x037F : preset;
}

ProcessorAnswers MachineSurveyPort::ProbeProcessor() {
  ProcessorAnswers answers;
  const ProcessorClass processorClass = machine_.Processor();
  // These processors store the already lowered stack pointer on PUSH SP, later ones the value
  // before the push.
  answers.pushSpDiffers = Below80286(processorClass);
  // The 8086 shifts by the full count; from the 80186 on only its low five bits count.
  answers.shiftedFfff = processorClass == ProcessorClass::k8086 ? 0x0000 : 0xFFFE;
  // This is true for the 8086 and 80186 as well, but DetectProcessor has decided on those before
  // it looks at this flag.
  answers.ntBitStays = processorClass != ProcessorClass::k80286;
  answers.acBitToggles = processorClass == ProcessorClass::k80486;
  return answers;
}

std::optional<DriveParameterBlock> MachineSurveyPort::DriveParameters(std::uint8_t drive) {
  DosFileSystem& files = machine_.Files();
  DosResult<DriveParameterBlock> block = files.GetDriveParameterBlock(DriveLetterOf(drive, files.CurrentDrive()));
  // The DOS error code is dropped here; callers learn only that there is no block.
  if (!block) return std::nullopt;
  return *block;
}

std::optional<std::array<std::uint8_t, 512>> MachineSurveyPort::ReadSectorZero(char letter) {
  DosResult<BootSectorFields> sector = machine_.Files().ReadBootSector(letter);
  if (!sector) return std::nullopt;
  return sector->Bytes();
}

std::optional<std::string> MachineSurveyPort::FindFirstName(std::string_view pattern, std::uint8_t attributes) {
  FindData data;
  // Only the name of the first match is handed on, and each search error counts as not found.
  if (machine_.Files().FindFirst(pattern, attributes, data) != DosError::kNone) return std::nullopt;
  return data.entry.name;
}

std::optional<std::string> MachineSurveyPort::TrueName(std::string_view path) {
  DosResult<std::string> name = machine_.Files().TrueName(path);
  if (!name) return std::nullopt;
  return *name;
}

std::optional<std::uint8_t> MachineSurveyPort::NetWareRights(char letter) { return machine_.NetWareRights(letter); }

std::optional<std::string> MachineSurveyPort::EnvironmentString(std::string_view name) {
  return machine_.Environment().Get(name);
}

EnvironmentBlock MachineSurveyPort::Environment() {
  const DosEnvironment& environment = machine_.Environment();
  return EnvironmentBlock{environment.BlockSize(), environment.UsedBytes()};
}

void MachineSurveyPort::SetCursorPosition(int row, int column) { machine_.SetCursorPosition(row, column); }

void MachineSurveyPort::WriteThroughDos(std::string_view text) { machine_.ConsoleWrite(text); }

int MachineSurveyPort::CursorRow() { return machine_.Video().cursorRow; }

void MachineSurveyPort::SetCriticalErrorsQuiet(bool quiet) {
  // A repeated request must do nothing: a second quiet call would save the failing hook over the
  // original one, which could then not be restored.
  if (quiet == quiet_) return;
  quiet_ = quiet;
  // When a switch function was supplied it takes over completely, and the file system's hook is
  // left alone.
  if (quietSwitch_) {
    quietSwitch_(quiet);
    return;
  }
  DosFileSystem& files = machine_.Files();
  if (quiet) {
    // Critical errors now fail the call at once instead of going to the previous hook, which is
    // kept for the way back.
    savedHook_ = files.SetCriticalErrorHook([](const CriticalError&) { return CriticalAction::kFail; });
  } else {
    files.SetCriticalErrorHook(std::move(savedHook_));
    // The hook was moved out above, so the member is set to a defined empty state.
    savedHook_ = nullptr;
  }
}

bool MachineSurveyPort::TakeCriticalErrorFlag() {
  DosFileSystem& files = machine_.Files();
  // Read before it is cleared. Each error is therefore reported once, and a second call without a
  // new error gives false.
  bool raised = files.LastCriticalError().has_value();
  files.ClearLastCriticalError();
  return raised;
}

}  // namespace qm
