/*
 * Turns the plain facts about a machine into the bytes and words that BIOS, CMOS and DOS calls
 * report, and converts names and numbers into enum values. The functions keep no state: each
 * result follows from its arguments and constant tables. The video answers build on each other,
 * from the adapter to the CRTC port, from the port to the initial mode, and from the mode to the
 * equipment word. Where a call has no answer on the given hardware, the result is nullopt rather
 * than a made-up value.
 */
#include "machine/machine_facts.h"

#include <algorithm>
#include <cctype>

namespace qm {
namespace {

// The size test comes first because std::equal takes its length from the first range alone and
// would read past a shorter second one.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Lists the adapters that use the monochrome ports whatever monitor is attached. An EGA or VGA is
// absent because its ports depend on the monitor, which CrtcPort checks separately.
bool IsMonochromeAdapter(VideoAdapter adapter) {
  return adapter == VideoAdapter::kMda || adapter == VideoAdapter::kHgc || adapter == VideoAdapter::kHgcPlus ||
         adapter == VideoAdapter::kHerculesInColor;
}

struct ProcessorName {
  std::string_view name;
  ProcessorClass processorClass;
};

// Every spelling a profile may use; the first of each class is the one shown.
constexpr ProcessorName kProcessorNames[] = {
    {"80486", ProcessorClass::k80486}, {"486", ProcessorClass::k80486},
    // Later processors answer the probes like a 486.
    {"586", ProcessorClass::k80486}, {"pentium", ProcessorClass::k80486},
    {"80386", ProcessorClass::k80386}, {"386", ProcessorClass::k80386},
    {"80286", ProcessorClass::k80286}, {"286", ProcessorClass::k80286},
    {"8018X", ProcessorClass::k80186}, {"80186", ProcessorClass::k80186}, {"80188", ProcessorClass::k80186},
    {"186", ProcessorClass::k80186}, {"188", ProcessorClass::k80186},
    {"808X", ProcessorClass::k8086}, {"8086", ProcessorClass::k8086}, {"8088", ProcessorClass::k8086},
    {"86", ProcessorClass::k8086}, {"88", ProcessorClass::k8086},
};

struct AdapterName {
  std::string_view name;
  VideoAdapter adapter;
};

constexpr AdapterName kAdapterNames[] = {
    {"mda", VideoAdapter::kMda},   {"cga", VideoAdapter::kCga},         {"ega", VideoAdapter::kEga},
    {"mcga", VideoAdapter::kMcga}, {"vga", VideoAdapter::kVga},         {"pga", VideoAdapter::kPga},
    {"hgc", VideoAdapter::kHgc},   {"hgcplus", VideoAdapter::kHgcPlus}, {"herculesincolor", VideoAdapter::kHerculesInColor},
};

}  // namespace

std::array<std::uint8_t, 128> CodePage437UpperCaseTable() {
  std::array<std::uint8_t, 128> table{};
  // Each code starts as its own upper-case form, so characters without a pair below, such as line
  // graphics, pass through unchanged.
  for (int i = 0; i < 128; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x80 + i);
  // Lower-case letters with diacritics and their capitals; letters without a
  // capital in code page 437 lose the accent.
  constexpr std::pair<std::uint8_t, std::uint8_t> kPairs[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0x41}, {0x84, 0x8E}, {0x85, 0x41}, {0x86, 0x8F}, {0x87, 0x80},
      {0x88, 0x45}, {0x89, 0x45}, {0x8A, 0x45}, {0x8B, 0x49}, {0x8C, 0x49}, {0x8D, 0x49}, {0x91, 0x92},
      {0x93, 0x4F}, {0x94, 0x99}, {0x95, 0x4F}, {0x96, 0x55}, {0x97, 0x55}, {0x98, 0x59}, {0xA0, 0x41},
      {0xA1, 0x49}, {0xA2, 0x4F}, {0xA3, 0x55}, {0xA4, 0xA5},
  };
  // The table starts at code 80h, so the code less 80h is the index: 81h sets entry 1 to 9Ah. A
  // result may lie below 80h, as 83h becomes 41h, a plain A.
  for (auto [lower, upper] : kPairs) table[lower - 0x80u] = upper;
  return table;
}

MachineFacts DefaultMachineFacts() {
  MachineFacts facts;
  facts.country.upperCaseTable = CodePage437UpperCaseTable();
  // A network drive grants every right unless the profile says otherwise.
  facts.networkRights.fill(0xFF);
  return facts;
}

int FloppyCount(const MachineFacts& facts, FloppyPresence floppies) {
  // A configured count wins over the drives present. The clamp to 4 matters to EquipmentWord,
  // which has two bits for the count less one.
  if (facts.bios.floppyCount) return std::clamp(*facts.bios.floppyCount, 0, 4);
  return (floppies.a ? 1 : 0) + (floppies.b ? 1 : 0);
}

std::uint8_t CmosFloppyTypes(const MachineFacts& facts, FloppyPresence floppies) {
  if (facts.bios.floppyTypes) {
    // The first drive goes into the high nibble and the second into the low one, so types with the
    // values 2 and 4 give 24h.
    return static_cast<std::uint8_t>((static_cast<unsigned>((*facts.bios.floppyTypes)[0]) << 4) |
                                     static_cast<unsigned>((*facts.bios.floppyTypes)[1]));
  }
  // Without configured types, each floppy drive present is reported as a 1.44 MB drive and an
  // absent one leaves its nibble at 0.
  unsigned type = static_cast<unsigned>(FloppyType::k1440K);
  return static_cast<std::uint8_t>((floppies.a ? type << 4 : 0u) | (floppies.b ? type : 0u));
}

// Two floppy drives, a coprocessor, a colour display, two serial ports and one parallel port give
// 0041h + 0002h + 0020h + 0400h + 4000h = 4463h.
std::uint16_t EquipmentWord(const MachineFacts& facts, FloppyPresence floppies) {
  unsigned word = 0;
  int floppyCount = FloppyCount(facts, floppies);
  // Bits 6-7 hold the count less one, so 0 there means one drive. Bit 0 tells that apart from no
  // drive at all, and the test for zero keeps the subtraction from going negative.
  if (floppyCount > 0) word |= 0x0001u | (static_cast<unsigned>(floppyCount - 1) << 6);
  if (facts.cpu.coprocessor) word |= 0x0002u;
  // Initial video mode: 11b for 80 x 25 monochrome, 10b for 80 x 25 colour.
  word |= (InitialVideoMode(facts.video) == 7 ? 3u : 2u) << 4;
  // Counts the ports in use wherever they stand in the table, so a gap between two addresses does
  // not matter.
  auto count = [](const std::array<std::uint16_t, 4>& ports) {
    return static_cast<unsigned>(std::count_if(ports.begin(), ports.end(), [](std::uint16_t p) { return p != 0; }));
  };
  word |= count(facts.bios.comPorts) << 9;
  // This field has two bits. Four ports shifted by 14 would give 10000h, which the cast to 16 bits
  // would turn into 0 ports, so the count stops at 3.
  word |= std::min(count(facts.bios.lptPorts), 3u) << 14;
  return static_cast<std::uint16_t>(word);
}

std::optional<std::uint8_t> DisplayCombinationCode(const VideoFacts& video) {
  switch (video.adapter) {
    case VideoAdapter::kVga: return video.monochrome ? 0x07 : 0x08;
    case VideoAdapter::kMcga: return video.monochrome ? 0x0B : 0x0C;
    case VideoAdapter::kPga: return 0x06;
    // EGA and older BIOSes do not know the call.
    default: return std::nullopt;
  }
}

// An MCGA gets no answer here, although DisplayCombinationCode does answer for it.
std::optional<EgaInfo> EgaInformation(const VideoFacts& video) {
  if (video.adapter == VideoAdapter::kEga || video.adapter == VideoAdapter::kVga) {
    return EgaInfo{static_cast<std::uint8_t>(video.monochrome ? 1 : 0), 3};
  }
  return std::nullopt;
}

std::uint16_t CrtcPort(const VideoFacts& video) {
  if (IsMonochromeAdapter(video.adapter)) return 0x3B4;
  // An EGA or VGA driving a monochrome monitor emulates the MDA's ports.
  if (video.monochrome && (video.adapter == VideoAdapter::kEga || video.adapter == VideoAdapter::kVga)) return 0x3B4;
  return 0x3D4;
}

bool HerculesRetraceToggles(const VideoFacts& video) {
  return video.adapter == VideoAdapter::kHgc || video.adapter == VideoAdapter::kHgcPlus ||
         video.adapter == VideoAdapter::kHerculesInColor;
}

std::uint8_t HerculesIdBits(const VideoFacts& video) {
  switch (video.adapter) {
    case VideoAdapter::kHgcPlus: return 0x10;
    case VideoAdapter::kHerculesInColor: return 0x50;
    default: return 0x00;
  }
}

// Derived from the port so that the two cannot disagree: an EGA on a monochrome monitor gets port
// 3B4h and therefore mode 7.
std::uint8_t InitialVideoMode(const VideoFacts& video) {
  return CrtcPort(video) == 0x3B4 ? 7 : 3;
}

// The minor number is a plain binary value in the high byte: version 6.22 gives 1606h, since 22 is
// 16h.
std::uint16_t DosVersionWord(const DosVersionFacts& dos) {
  return static_cast<std::uint16_t>((static_cast<unsigned>(dos.minor & 0xFF) << 8) | static_cast<unsigned>(dos.major & 0xFF));
}

std::uint8_t EmsVersion(const MemoryFacts& memory) { return memory.emsVersionBcd; }

std::optional<ProcessorClass> ProcessorClassFromName(std::string_view name) {
  for (const auto& entry : kProcessorNames) {
    if (EqualsIgnoringCase(entry.name, name)) return entry.processorClass;
  }
  return std::nullopt;
}

// Each name returned is also a spelling that ProcessorClassFromName accepts, so a class survives
// the trip through its name. Changing a name here means keeping it in that table too.
std::string_view ProcessorClassName(ProcessorClass processorClass) {
  switch (processorClass) {
    case ProcessorClass::k8086: return "808X";
    case ProcessorClass::k80186: return "8018X";
    case ProcessorClass::k80286: return "80286";
    case ProcessorClass::k80386: return "80386";
    case ProcessorClass::k80486: return "80486";
  }
  return "80486";
}

std::optional<VideoAdapter> VideoAdapterFromName(std::string_view name) {
  for (const auto& entry : kAdapterNames) {
    if (EqualsIgnoringCase(entry.name, name)) return entry.adapter;
  }
  return std::nullopt;
}

std::string_view VideoAdapterName(VideoAdapter adapter) {
  for (const auto& entry : kAdapterNames) {
    if (entry.adapter == adapter) return entry.name;
  }
  // Reached only by a value that has no table entry, so a new adapter must be added to the table
  // to be shown under its own name.
  return "vga";
}

// The number is checked at full width, so a large value cannot be cut down to a valid type. The
// accepted numbers have a gap: 5 gives nullopt, while 6 is valid.
std::optional<FloppyType> FloppyTypeFromNumber(std::int64_t number) {
  switch (number) {
    case 0: return FloppyType::kNone;
    case 1: return FloppyType::k360K;
    case 2: return FloppyType::k1200K;
    case 3: return FloppyType::k720K;
    case 4: return FloppyType::k1440K;
    case 6: return FloppyType::k2880K;
    default: return std::nullopt;
  }
}

}  // namespace qm
