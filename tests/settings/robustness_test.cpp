// Settings statements with arbitrary argument texts: each answers with no
// error or one of its own codes, and the settings stay within their limits.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "settings_test_support.h"

namespace qm {
namespace {

using SettingsRobustnessTest = testing::SettingsFixture;

// Printable text without the characters that start expansions of their own.
std::string RandomArgument(std::mt19937& random) {
  static const std::string kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \"'.,:;!?-+*/=()<>@#$%&_~\\\xB0\xB1\xDB\xC4";
  std::uniform_int_distribution<int> length(1, 120);
  // uniform_int_distribution includes both its ends, so the top index is size() - 1. With size() a
  // draw could reach the terminating null and put it into the text.
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string text;
  const int count = length(random);
  for (int i = 0; i < count; ++i) text.push_back(kAlphabet[pick(random)]);
  // Script lines carry no blanks at either end.
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  // A draw of nothing but blanks is trimmed to nothing, so "x" takes its place and the keyword is
  // followed by some text in every round.
  return text.empty() ? "x" : text;
}

TEST_F(SettingsRobustnessTest, ArbitraryArgumentsGiveOnlyTheStatementsOwnCodes) {
  std::mt19937 random(20261222);
  for (const SettingsStatementInfo& info : SettingsStatements()) {
    if (info.form == SettingsForm::kBlock) continue;
    const std::string keyword(KeywordText(info.opcode));
    // Zero stands for an accepted argument. A set is enough when both codes are equal, as with the
    // 146 and 146 of SetDirectVideo.
    std::set<int> allowed{0, info.missingCode, info.badCode};
    for (int round = 0; round < 25; ++round) {
      const std::string argument = RandomArgument(random);
      // One installer serves all rounds, so accepted values pile up and the limits below are
      // checked on what the last accepted arguments left.
      const int code = Run(keyword + " " + argument);
      EXPECT_TRUE(allowed.count(code) == 1) << keyword << " " << argument << " gave " << code;
    }
  }
  const DisplaySettings& display = installer().ui.screen.Settings();
  EXPECT_LE(display.topLine.size(), kScreenLineLimit);
  EXPECT_LE(display.bottomLine.size(), kScreenLineLimit);
  EXPECT_LE(installer().exitState.exitMessage.size(), kExitMessageLimit);
  EXPECT_LE(installer().runSettings.logFileName.size(), kLogFileNameLimit);
  EXPECT_GE(installer().runSettings.maximumMenuLength, 1);
  EXPECT_LE(installer().runSettings.maximumMenuLength, kMenuLengthLimit);
}

TEST_F(SettingsRobustnessTest, SupportBlocksOfAnySizeKeepAtMostTenLines) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> size(0, 14);
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> lines{"SetSupportInformation"};
    const int count = size(random);
    for (int n = 0; n < count; ++n) lines.push_back(n % 4 == 3 ? std::string() : RandomArgument(random));
    lines.push_back("EndSetSupportInformation");
    const int code = Run(lines);
    EXPECT_EQ(code, count > 10 ? 212 : 0) << count;
    EXPECT_LE(installer().run.supportInformation.size(), kSupportLineCount);
    // An empty script line is stored as a single blank, so no stored line may be empty.
    for (const std::string& line : installer().run.supportInformation) EXPECT_FALSE(line.empty());
  }
}

}  // namespace
}  // namespace qm
