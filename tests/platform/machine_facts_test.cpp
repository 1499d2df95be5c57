/*
 * Checks the description of the emulated PC and the values that DOS and BIOS calls derive from it.
 * Tests start from the default facts, or from a bare adapter description, and compare the derived
 * words, ports and codes bit by bit. Some derived values also depend on which floppy drives are
 * present, and explicit BIOS settings take precedence over that presence. The last test covers the
 * conversion between names and enum values.
 */
#include "machine/machine_facts.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(MachineFacts, DefaultsDescribeA486WithVgaAndDos622) {
  MachineFacts facts = DefaultMachineFacts();
  EXPECT_EQ(facts.dos.major, 6);
  EXPECT_EQ(facts.dos.minor, 22);
  // 22 is 0x16 in hexadecimal, so the minor version fills the high byte and 6 the low one.
  EXPECT_EQ(DosVersionWord(facts.dos), 0x1606);  // AL = 6, AH = 22
  EXPECT_EQ(facts.cpu.processorClass, ProcessorClass::k80486);
  EXPECT_TRUE(facts.cpu.coprocessor);
  EXPECT_EQ(facts.video.adapter, VideoAdapter::kVga);
  EXPECT_EQ(facts.memory.conventionalKb, 640);
  EXPECT_TRUE(facts.memory.xms);
  EXPECT_FALSE(facts.memory.ems);
  EXPECT_TRUE(facts.devices.mouse);
  EXPECT_EQ(facts.country.code, 1);
  ASSERT_TRUE(facts.country.upperCaseTable.has_value());
  EXPECT_EQ(*facts.country.upperCaseTable, CodePage437UpperCaseTable());
  // The rights are indexed by drive letter counted from A, so F: is entry 5.
  EXPECT_EQ(facts.networkRights['F' - 'A'], 0xFF);
}

TEST(MachineFacts, UpperCaseTableCapitalisesAccentedLetters) {
  auto table = CodePage437UpperCaseTable();
  // The table covers the upper half of the code page, so its first entry stands for character
  // 0x80. Results are full character codes and may lie below 0x80, as the plain A for 0x85 does.
  auto upper = [&](unsigned c) { return table[c - 0x80]; };
  EXPECT_EQ(upper(0x81), 0x9A);  // u diaeresis
  EXPECT_EQ(upper(0x82), 0x90);  // e acute
  EXPECT_EQ(upper(0x84), 0x8E);  // a diaeresis
  EXPECT_EQ(upper(0x87), 0x80);  // c cedilla
  EXPECT_EQ(upper(0x94), 0x99);  // o diaeresis
  EXPECT_EQ(upper(0xA4), 0xA5);  // n tilde
  EXPECT_EQ(upper(0x85), 0x41);  // a grave: no capital in the code page
  EXPECT_EQ(upper(0x9A), 0x9A);
  EXPECT_EQ(upper(0xE1), 0xE1);  // sharp s stays
  EXPECT_EQ(upper(0xFF), 0xFF);
}

// One adapter and monitor combination with the answers expected from each query.
struct VideoCase {
  VideoAdapter adapter;
  bool monochrome;
  // Empty for adapters that give no display combination code at all, which is different from a
  // code of zero.
  std::optional<std::uint8_t> displayCode;
  bool egaAnswers;
  std::uint16_t crtc;
  bool retraceToggles;
  std::uint8_t herculesId;
};

class VideoAnswers : public testing::TestWithParam<VideoCase> {};

// The starting mode follows the CRTC port, 7 at 0x3B4 and 3 at 0x3D4, so it needs no column of its
// own.
TEST_P(VideoAnswers, FollowTheAdapter) {
  const VideoCase& c = GetParam();
  VideoFacts video{c.adapter, c.monochrome};
  EXPECT_EQ(DisplayCombinationCode(video), c.displayCode);
  EXPECT_EQ(EgaInformation(video).has_value(), c.egaAnswers);
  // Only adapters that answer have a monochrome flag to compare.
  if (auto info = EgaInformation(video)) {
    EXPECT_EQ(info->monochrome, c.monochrome ? 1 : 0);
  }
  EXPECT_EQ(CrtcPort(video), c.crtc);
  EXPECT_EQ(HerculesRetraceToggles(video), c.retraceToggles);
  EXPECT_EQ(HerculesIdBits(video), c.herculesId);
  EXPECT_EQ(InitialVideoMode(video), c.crtc == 0x3B4 ? 7 : 3);
}

// The monochrome flag moves VGA and EGA to port 0x3B4, but MCGA stays at 0x3D4 and changes only
// its display code. MDA and the Hercules cards use 0x3B4 with the flag clear.
INSTANTIATE_TEST_SUITE_P(
    Adapters, VideoAnswers,
    testing::Values(VideoCase{VideoAdapter::kVga, false, 0x08, true, 0x3D4, false, 0},
                    VideoCase{VideoAdapter::kVga, true, 0x07, true, 0x3B4, false, 0},
                    VideoCase{VideoAdapter::kMcga, false, 0x0C, false, 0x3D4, false, 0},
                    VideoCase{VideoAdapter::kMcga, true, 0x0B, false, 0x3D4, false, 0},
                    VideoCase{VideoAdapter::kPga, false, 0x06, false, 0x3D4, false, 0},
                    VideoCase{VideoAdapter::kEga, false, std::nullopt, true, 0x3D4, false, 0},
                    VideoCase{VideoAdapter::kEga, true, std::nullopt, true, 0x3B4, false, 0},
                    VideoCase{VideoAdapter::kCga, false, std::nullopt, false, 0x3D4, false, 0},
                    VideoCase{VideoAdapter::kMda, false, std::nullopt, false, 0x3B4, false, 0},
                    VideoCase{VideoAdapter::kHgc, false, std::nullopt, false, 0x3B4, true, 0x00},
                    VideoCase{VideoAdapter::kHgcPlus, false, std::nullopt, false, 0x3B4, true, 0x10},
                    VideoCase{VideoAdapter::kHerculesInColor, false, std::nullopt, false, 0x3B4, true, 0x50}),
    [](const testing::TestParamInfo<VideoCase>& info) {
      // GoogleTest needs unique names made of letters, digits and underscores; the suffix
      // separates the two VGA, MCGA and EGA entries.
      return std::string(VideoAdapterName(info.param.adapter)) + (info.param.monochrome ? "_mono" : "_colour");
    });

// Bit 0 says a floppy exists, bit 1 a coprocessor, bits 4-5 the starting display, bits 9-11 the
// number of serial ports and bits 14-15 the number of printer ports.
TEST(MachineFacts, EquipmentWordCountsFloppiesPortsAndCoprocessor) {
  MachineFacts facts = DefaultMachineFacts();
  // One floppy, coprocessor, 80 x 25 colour, two serial ports, one printer port.
  EXPECT_EQ(EquipmentWord(facts, FloppyPresence{true, false}), 0x0001 | 0x0002 | 0x0020 | (2 << 9) | (1 << 14));
  // Two floppies: bits 6-7 hold the count less one.
  EXPECT_EQ(EquipmentWord(facts, FloppyPresence{true, true}) & 0x00C1, 0x0041);
  // No floppy: bit 0 clear.
  EXPECT_EQ(EquipmentWord(facts, FloppyPresence{}) & 0x00C1, 0);
  facts.cpu.coprocessor = false;
  facts.video.adapter = VideoAdapter::kMda;
  facts.bios.comPorts = {0, 0, 0, 0};
  facts.bios.lptPorts = {0x378, 0x278, 0x3BC, 0};
  facts.bios.floppyCount = 3;
  // The set count of 3 wins over the absence of drives and is stored as 2 in bits 6-7. The zero in
  // the last printer slot is not counted, which leaves three ports, and 0x0030 marks the
  // monochrome display.
  EXPECT_EQ(EquipmentWord(facts, FloppyPresence{}), 0x0001 | (2 << 6) | 0x0030 | (3 << 14));
}

TEST(MachineFacts, CmosFloppyTypesFollowTheDrivesUnlessSet) {
  MachineFacts facts = DefaultMachineFacts();
  // Drive A: has the high four bits and B: the low four; a drive that is present without a set
  // type counts as type 4, 1.44 MB.
  EXPECT_EQ(CmosFloppyTypes(facts, FloppyPresence{true, false}), 0x40);
  EXPECT_EQ(CmosFloppyTypes(facts, FloppyPresence{true, true}), 0x44);
  EXPECT_EQ(CmosFloppyTypes(facts, FloppyPresence{}), 0x00);
  facts.bios.floppyTypes = std::array<FloppyType, 2>{FloppyType::k1200K, FloppyType::k720K};
  // Types that are set are reported even with no drive present: 2 for A: and 3 for B:.
  EXPECT_EQ(CmosFloppyTypes(facts, FloppyPresence{}), 0x23);
  EXPECT_EQ(FloppyCount(facts, FloppyPresence{true, true}), 2);
  // Zero is a real setting here and hides both drives; it does not mean "not set".
  facts.bios.floppyCount = 0;
  EXPECT_EQ(FloppyCount(facts, FloppyPresence{true, true}), 0);
}

// Several spellings share a class: 80188 counts as 80186, and 8088 and 808x as 8086. Pentium falls
// back to the 80486 class, but an unknown number such as 686 is refused.
TEST(MachineFacts, NamesAsProfilesWriteThem) {
  EXPECT_EQ(ProcessorClassFromName("486"), ProcessorClass::k80486);
  EXPECT_EQ(ProcessorClassFromName("80386"), ProcessorClass::k80386);
  EXPECT_EQ(ProcessorClassFromName("286"), ProcessorClass::k80286);
  EXPECT_EQ(ProcessorClassFromName("80188"), ProcessorClass::k80186);
  EXPECT_EQ(ProcessorClassFromName("8088"), ProcessorClass::k8086);
  EXPECT_EQ(ProcessorClassFromName("808x"), ProcessorClass::k8086);
  EXPECT_EQ(ProcessorClassFromName("Pentium"), ProcessorClass::k80486);
  EXPECT_EQ(ProcessorClassFromName("686"), std::nullopt);
  EXPECT_EQ(ProcessorClassFromName(""), std::nullopt);
  EXPECT_EQ(ProcessorClassName(ProcessorClass::k8086), "808X");
  EXPECT_EQ(ProcessorClassName(ProcessorClass::k80186), "8018X");
  EXPECT_EQ(VideoAdapterFromName("VGA"), VideoAdapter::kVga);
  EXPECT_EQ(VideoAdapterFromName("HerculesInColor"), VideoAdapter::kHerculesInColor);
  EXPECT_EQ(VideoAdapterFromName("svga"), std::nullopt);
  EXPECT_EQ(VideoAdapterName(VideoAdapter::kHgcPlus), "hgcplus");
  EXPECT_EQ(FloppyTypeFromNumber(4), FloppyType::k1440K);
  EXPECT_EQ(FloppyTypeFromNumber(5), std::nullopt);
}

}  // namespace
}  // namespace qm
