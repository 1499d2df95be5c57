// Arbitrary input never breaks the key-script reader or the UTF-8 conversion,
// and whatever the reader accepts is written back as a script that reads the same.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "machine/cp437.h"
#include "machine/key_script.h"

namespace qm {
namespace {

// Bytes biased towards the characters that matter to the reader.
std::string RandomScript(std::mt19937& random) {
  static const std::string kPieces[] = {" ", "\n", "\t", "\"", "\\", "~", "#", "0x", "Enter", "F1", "F10", "ctrlx",
                                        "é", "☺", "€", "a", "Z", "1", "\xC3", "\xFF", "0x2D00", "PgDn", "\r\n"};
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text;
  for (int i = length(random); i > 0; --i) {
    if (random() % 5 == 0) {
      text.push_back(static_cast<char>(byte(random)));
    } else {
      text += kPieces[piece(random)];
    }
  }
  return text;
}

TEST(Robustness, KeyScriptsReadBackAsTheyWereWritten) {
  std::mt19937 random(20261222);
  int accepted = 0;
  for (int i = 0; i < 5000; ++i) {
    std::string text = RandomScript(random);
    for (KeyScriptSource source : {KeyScriptSource::kInline, KeyScriptSource::kFile}) {
      KeyScriptParse parse = ParseKeyScript(text, source);
      if (!parse.ok()) {
        EXPECT_TRUE(parse.keys.empty());
        EXPECT_GE(parse.error->wordNumber, 1u);
        EXPECT_GE(parse.error->line, 1u);
        continue;
      }
      ++accepted;
      std::string written = FormatKeyScript(parse.keys);
      KeyScriptParse again = ParseKeyScript(written, KeyScriptSource::kFile);
      ASSERT_TRUE(again.ok()) << again.error->Describe() << "\n" << written;
      EXPECT_EQ(again.keys, parse.keys) << text;
    }
  }
  EXPECT_GT(accepted, 500);  // the generator reaches the accepting paths too
}

TEST(Robustness, Utf8ConversionRoundTripsWhatItAccepts) {
  std::mt19937 random(437);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (int i = 0; i < 5000; ++i) {
    std::string bytes;
    for (int n = length(random); n > 0; --n) bytes.push_back(static_cast<char>(byte(random)));
    // Any code page 437 text survives the trip through UTF-8.
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(bytes, Cp437Controls::kKept)).text, bytes);
    // Arbitrary bytes read as UTF-8 either convert or name a byte inside the input.
    Utf8ToCp437Result result = Utf8ToCp437(bytes);
    if (!result.ok()) {
      EXPECT_LT(result.errorOffset, bytes.size());
    }
  }
}

}  // namespace
}  // namespace qm
