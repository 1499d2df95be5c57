/*
 * Checks the XOR scrambling of install scripts, from single bytes up to whole files and the key
 * setting. ScrambleInPlace and ScrambleText change bytes and keep the length, while
 * MakeScrambledScriptFile also puts a marker in front, scrambled with the same key.
 * HasScrambledMarker, ClassifyScriptFile and UnscrambleScriptFile have to agree on whether a file
 * carries that marker, so the tests put the same bytes through all three. The key that scrambled a
 * file is needed again to recognise it. ParseScrambleKey and ScrambleKeyFromSetting turn text into
 * such a key or into an error.
 */
#include "library/scramble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages_test_support.h"

namespace qm {
namespace {

using testing::Bytes;

TEST(Scramble, DefaultKeyAndSettingName) {
  // The values are written out here on purpose: files scrambled earlier can be read only while key
  // and marker stay the same.
  EXPECT_EQ(kDefaultScrambleKey, 0xB7);
  EXPECT_EQ(kScrambleKeyVariable, "QUILLMAR_SCRAMBLE_KEY");
  EXPECT_EQ(kScrambledMarker, "Encrypted");
}

TEST(Scramble, XorWithTheKeyAndBack) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  // Key 0x00 leaves the bytes unchanged and 0xFF inverts all of them; the others lie between these
  // extremes.
  for (int key : {0x00, 0x01, 0x5A, 0xB7, 0xFF}) {
    std::vector<std::uint8_t> bytes = all;
    ScrambleInPlace(std::span<std::uint8_t>(bytes), static_cast<std::uint8_t>(key));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], i ^ key) << "key " << key;
    // XOR undoes itself, so a second pass with the same key restores the input, and no separate
    // unscrambling routine is needed for plain bytes.
    ScrambleInPlace(std::span<std::uint8_t>(bytes), static_cast<std::uint8_t>(key));
    EXPECT_EQ(bytes, all) << "key " << key;
  }
}

TEST(Scramble, TextAndCharChunks) {
  std::string text = "CopyFiles\r\n";
  std::string scrambled = ScrambleText(text, 0xB7);
  ASSERT_EQ(scrambled.size(), text.size());
  // 'C' is 0x43, and 0x43 ^ 0xB7 gives 0xF4. The line end is scrambled like the rest: '\r' at
  // position 9 becomes 0xBA.
  EXPECT_EQ(static_cast<std::uint8_t>(scrambled[0]), 'C' ^ 0xB7);
  EXPECT_EQ(static_cast<std::uint8_t>(scrambled[9]), '\r' ^ 0xB7);
  ScrambleInPlace(std::span<char>(scrambled.data(), scrambled.size()), 0xB7);
  EXPECT_EQ(scrambled, text);
}

TEST(Scramble, SeparateFileStartsWithTheScrambledMarker) {
  std::vector<std::uint8_t> plain = Bytes("ClearScreen\r\nEndScript\r\n");
  std::vector<std::uint8_t> file = MakeScrambledScriptFile(plain, 0xB7);
  // The marker adds nine bytes, the letters of "Encrypted" without a terminating zero.
  ASSERT_EQ(file.size(), 9 + plain.size());
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(file[i], static_cast<std::uint8_t>("Encrypted"[i] ^ 0xB7)) << i;
  for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(file[9 + i], plain[i] ^ 0xB7) << i;
  EXPECT_TRUE(HasScrambledMarker(file, 0xB7));
  ScriptFileForm form = ClassifyScriptFile(file, 0xB7);
  EXPECT_TRUE(form.scrambled);
  EXPECT_EQ(form.textStart, 9u);
  EXPECT_EQ(UnscrambleScriptFile(file, 0xB7), plain);
}

TEST(Scramble, MarkerDetection) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint8_t key;
    bool scrambled;
  };
  std::vector<std::uint8_t> scrambled = MakeScrambledScriptFile(Bytes("x"), 0x21);
  std::vector<std::uint8_t> onlyMarker = MakeScrambledScriptFile({}, 0xB7);
  // One byte short of the marker, although all eight bytes match: detection must check the length
  // before it compares.
  std::vector<std::uint8_t> eightBytes(onlyMarker.begin(), onlyMarker.begin() + 8);
  std::vector<std::uint8_t> lowerCase = MakeScrambledScriptFile(Bytes("x"), 0xB7);
  // Changes the first marker byte to a scrambled lower-case letter, since the comparison is
  // case-sensitive.
  lowerCase[0] = static_cast<std::uint8_t>('e' ^ 0xB7);
  // With key 0 the marker appears as readable text, so a plain file that starts with the word
  // counts as scrambled. Under any other key listed here the same word does not.
  const Case cases[] = {
      {"same key", scrambled, 0x21, true},
      {"other key", scrambled, 0xB7, false},
      {"plain script", Bytes("ClearScreen\r\n"), 0xB7, false},
      {"plain text starting with the word", Bytes("Encrypted text\r\n"), 0xB7, false},
      {"key 0: the word itself", Bytes("Encrypted\r\n"), 0x00, true},
      {"marker alone", onlyMarker, 0xB7, true},
      {"shorter than the marker", eightBytes, 0xB7, false},
      {"empty file", {}, 0xB7, false},
      {"case differs", lowerCase, 0xB7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasScrambledMarker(c.bytes, c.key), c.scrambled) << c.name;
    ScriptFileForm form = ClassifyScriptFile(c.bytes, c.key);
    EXPECT_EQ(form.scrambled, c.scrambled) << c.name;
    // The script text starts after the nine marker bytes, or at 0 when the file is plain.
    EXPECT_EQ(form.textStart, c.scrambled ? 9u : 0u) << c.name;
    EXPECT_EQ(UnscrambleScriptFile(c.bytes, c.key).has_value(), c.scrambled) << c.name;
  }
  // A marker with nothing behind it is a valid, empty script, which differs from the missing
  // result for a file that is not scrambled.
  EXPECT_EQ(UnscrambleScriptFile(onlyMarker, 0xB7), std::vector<std::uint8_t>{});
}

TEST(Scramble, KeyParsesGoodValues) {
  struct Case {
    const char* text;
    int key;
  };
  // Decimal and 0x or 0X forms are accepted, with either letter case and with leading zeros. The
  // range is 0 to 255.
  const Case cases[] = {{"0", 0},     {"183", 183}, {"255", 255},  {"0xB7", 0xB7}, {"0xb7", 0xB7},
                        {"0XFF", 255}, {"0x0", 0},   {"0x00b7", 0xB7}, {"007", 7}};
  for (const Case& c : cases) {
    ScrambleKeyParse parsed = ParseScrambleKey(c.text);
    ASSERT_TRUE(parsed.key.has_value()) << c.text << ": " << parsed.error;
    EXPECT_EQ(*parsed.key, c.key) << c.text;
    EXPECT_TRUE(parsed.error.empty()) << c.text;
  }
}

TEST(Scramble, KeyRefusesBadValues) {
  struct Case {
    const char* text;
    const char* what;
  };
  // The whole text has to be a number: signs, blanks and trailing letters are refused, and so is
  // hex without its prefix, as in "B7". A well-formed number that is too large gets its own
  // message, even one beyond 32 bits.
  const Case cases[] = {{"", "empty"},          {"256", "out of range"},   {"0x100", "out of range"},
                        {"99999999999", "out of range"}, {"-1", "not a number"}, {"+5", "not a number"},
                        {"0x", "not a number"}, {"B7", "not a number"},    {"12abc", "not a number"},
                        {" 12", "not a number"}, {"12 ", "not a number"},  {"0xG1", "not a number"},
                        {"1.5", "not a number"}};
  for (const Case& c : cases) {
    ScrambleKeyParse parsed = ParseScrambleKey(c.text);
    EXPECT_FALSE(parsed.key.has_value()) << '"' << c.text << '"';
    EXPECT_NE(parsed.error.find(c.what), std::string::npos) << '"' << c.text << "\": " << parsed.error;
  }
}

TEST(Scramble, SettingWithoutValueGivesTheDefault) {
  // Null is what getenv returns for an unset variable. Unset and empty both mean the default key.
  EXPECT_EQ(ScrambleKeyFromSetting(nullptr).key, kDefaultScrambleKey);
  EXPECT_EQ(ScrambleKeyFromSetting("").key, kDefaultScrambleKey);
  EXPECT_EQ(ScrambleKeyFromSetting("0x21").key, 0x21);
  // A faulty setting yields an error instead of quietly falling back to the default, which would
  // scramble with a key the maker did not ask for.
  ScrambleKeyParse bad = ScrambleKeyFromSetting("lots");
  EXPECT_FALSE(bad.key.has_value());
  EXPECT_FALSE(bad.error.empty());
}

}  // namespace
}  // namespace qm
