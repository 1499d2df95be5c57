// What the machine answers when the installer asks DOS, the BIOS or a resident
// driver about itself: versions, processor, video adapter, memory, ports,
// devices. Plain data with defaults describing a typical 486 with VGA running
// DOS 6.22; a machine profile or a test changes any field. The answers that
// derive from several facts (equipment word, display combination code ...)
// are computed by the functions below, so they always agree with the facts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum class ProcessorClass { k8086, k80186, k80286, k80386, k80486 };

enum class VideoAdapter { kMda, kCga, kEga, kMcga, kVga, kPga, kHgc, kHgcPlus, kHerculesInColor };

// CMOS floppy drive types (register 10h, one nibble per drive).
enum class FloppyType : std::uint8_t { kNone = 0, k360K = 1, k1200K = 2, k720K = 3, k1440K = 4, k2880K = 6 };

struct DosVersionFacts {
  int major = 6;
  int minor = 22;  // as DOS reports it in AH (6.22 answers 22; callers cut to tens themselves)
  // INT 21h 3305h: the boot drive. DOS 4.0 and later answer; 'C' on a hard-disk machine.
  char bootDrive = 'C';
};

struct CountryFacts {
  // INT 21h 3800h answers this code; nullopt makes the call fail (carry set).
  std::optional<int> code = 1;
  // INT 21h 6502h: the upper-case forms of characters 80h-FFh; nullopt makes the call fail.
  std::optional<std::array<std::uint8_t, 128>> upperCaseTable;  // default set by DefaultMachineFacts
};

struct ProcessorFacts {
  ProcessorClass processorClass = ProcessorClass::k80486;
  bool coprocessor = true;  // a 486DX has its FPU on chip
};

struct VideoFacts {
  VideoAdapter adapter = VideoAdapter::kVga;
  bool monochrome = false;  // a VGA/EGA/MCGA with a monochrome monitor
};

struct MemoryFacts {
  int conventionalKb = 640;                   // INT 12h
  std::uint16_t largestFreeParagraphs = 0x7000;  // INT 21h 48h BX=FFFFh: 448 KB left for the installer
  int extendedKb = 7168;                      // INT 15h 88h: an 8 MB machine
  int cmosExtendedKb = 7168;                  // CMOS registers 17h/18h
  bool xms = true;                            // INT 2Fh 4300h answers 80h (HIMEM loaded)
  int xmsLargestFreeKb = 7104;                // XMS function 08h (the HMA is in use by DOS)
  bool ems = false;                           // "EMMXXXX0" behind the INT 67h vector
  std::uint8_t emsVersionBcd = 0x40;          // INT 67h 46h: 4.0
  std::uint16_t emsTotalPages = 0;            // INT 67h 42h DX
  std::uint16_t emsFreePages = 0;             // INT 67h 42h BX
  std::uint16_t emsPageFrame = 0xE000;        // INT 67h 41h
};

struct BiosFacts {
  // Floppy drives in the equipment word (INT 11h); nullopt counts the floppy
  // drives among A: and B:.
  std::optional<int> floppyCount;
  // CMOS register 10h, drive A: and drive B:; nullopt gives 1.44 MB for every
  // floppy drive among A: and B: and none for the others.
  std::optional<std::array<FloppyType, 2>> floppyTypes;
  // Port table at 0040:0000 (COM1-COM4) and 0040:0008 (LPT1-LPT4); 0 = no port.
  std::array<std::uint16_t, 4> comPorts{0x3F8, 0x2F8, 0, 0};
  std::array<std::uint16_t, 4> lptPorts{0x378, 0, 0, 0};
  bool enhancedKeyboard = true;  // bit 4 of the keyboard status byte at 0040:0096
  bool microChannel = false;     // INT 15h C0h feature byte 1, bit 1
};

struct DeviceFacts {
  bool mouse = true;      // INT 33h 0000h answers FFFFh
  int mouseButtons = 2;
  bool ansi = false;      // ANSI.SYS interprets escape sequences written through DOS
  bool append = false;    // INT 2Fh B700h
  bool assign = false;    // INT 2Fh 0600h
  bool share = false;     // INT 2Fh 1000h
  bool mscdex = true;     // INT 2Fh 150Bh answers BX=ADADh; CD-ROM drives come from the drive kinds
  bool netware = false;   // INT 21h EA00h leaves AH = 0
  bool dnet = false;      // the "D-Net" signature behind the INT FFh vector
};

struct MachineFacts {
  DosVersionFacts dos;
  CountryFacts country;
  ProcessorFacts cpu;
  VideoFacts video;
  MemoryFacts memory;
  BiosFacts bios;
  DeviceFacts devices;
  // NetWare effective rights (INT 21h E2h 03h) per drive letter, A: first;
  // all rights (FFh) by default.
  std::array<std::uint8_t, 26> networkRights{};
};

// The defaults: a 486DX with VGA, DOS 6.22, US country settings, 640 KB
// conventional and 7 MB extended memory with an XMS driver, no EMS, a mouse.
MachineFacts DefaultMachineFacts();

// The upper-case table DOS answers for code page 437 (characters 80h-FFh).
std::array<std::uint8_t, 128> CodePage437UpperCaseTable();

// --- answers derived from the facts -------------------------------------

// The floppy drives present among A: and B: (bit 0 for A:, bit 1 for B:), as the
// machine's drive set-up tells them; the BIOS answers use it when the facts do
// not fix the floppy count and CMOS types.
struct FloppyPresence {
  bool a = false;
  bool b = false;
};

int FloppyCount(const MachineFacts& facts, FloppyPresence floppies);
// CMOS register 10h: drive A: in the high nibble, B: in the low nibble.
std::uint8_t CmosFloppyTypes(const MachineFacts& facts, FloppyPresence floppies);
// INT 11h.
std::uint16_t EquipmentWord(const MachineFacts& facts, FloppyPresence floppies);
// INT 10h 1A00h: the active display code (BL), or nullopt when the adapter's
// BIOS does not know the call (AL does not come back as 1Ah).
std::optional<std::uint8_t> DisplayCombinationCode(const VideoFacts& video);
// INT 10h 12h BL=10h: BH (0 colour, 1 monochrome) and BL (memory: 0=64K .. 3=256K),
// or nullopt when no EGA-class BIOS answers (BX comes back unchanged).
struct EgaInfo {
  std::uint8_t monochrome;
  std::uint8_t memory;
};
std::optional<EgaInfo> EgaInformation(const VideoFacts& video);
// The CRTC port the BIOS keeps at 0040:0063: 3B4h for monochrome adapters, 3D4h otherwise.
std::uint16_t CrtcPort(const VideoFacts& video);
// Port 3BAh on a monochrome adapter: whether bit 7 (vertical retrace) changes
// between reads (Hercules cards only) and the card's ID bits (AND 70h).
bool HerculesRetraceToggles(const VideoFacts& video);
std::uint8_t HerculesIdBits(const VideoFacts& video);
// The BIOS video mode the machine is in: 7 on monochrome adapters, 3 otherwise.
std::uint8_t InitialVideoMode(const VideoFacts& video);
// DOS version as INT 21h 30h answers it: AL major, AH minor.
std::uint16_t DosVersionWord(const DosVersionFacts& dos);
// INT 67h 46h: AL, the version as BCD; only meaningful when EMS is present.
std::uint8_t EmsVersion(const MemoryFacts& memory);

// --- names, as profiles write them ----------------------------------------
std::optional<ProcessorClass> ProcessorClassFromName(std::string_view name);
std::string_view ProcessorClassName(ProcessorClass processorClass);
std::optional<VideoAdapter> VideoAdapterFromName(std::string_view name);
std::string_view VideoAdapterName(VideoAdapter adapter);
std::optional<FloppyType> FloppyTypeFromNumber(std::int64_t number);

}  // namespace qm
