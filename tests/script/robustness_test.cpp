// Arbitrary bytes through the reader, the compiler and the argument forms:
// every result stays within its documented range.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "script/argument_forms.h"
#include "script/compiler.h"
#include "script/script_reader.h"

namespace qm {
namespace {

// Instead of showing errors, it holds each report to a closed list of codes and to a line number
// of zero or more. A code outside the list fails the test and is printed.
class NullReporter : public CompileReporter {
 public:
  void ReportStatementCompileError(int code, int line) override {
    ++reports;
    EXPECT_GE(line, 0);
    EXPECT_TRUE(code == 6 || code == 25 || code == 155 || code == 204 || code == 205 || code == 206 ||
                code == 207 || code == 208 || code == 217 || code == 218 || code == 219 || code == 246)
        << code;
  }
  void ShowBlockKeywordNotice() override {}
  void EndErrorReport() override {}
  void DrawProgress(std::uint32_t done, std::uint32_t total) override { EXPECT_LE(done, total); }
  int reports = 0;
};

// Script-like noise: keywords, selectors, quotes, line breaks and raw bytes.
std::string NoisyScript(std::mt19937& random, std::size_t size) {
  static const char* const kPieces[] = {"If ", "EndIf", "CopyFiles", "EndCopyFiles", "InCase choice is", "EndInCase",
                                        "=3:", "=ESC:", "=F9: ", "Procedure P", "EndProcedure", "Exit", ":L",
                                        "->", ";;", "\"", "(", ")", ":=", " ", "\t", "\r\n", "\n", "\x1A",
                                        "EndScript", "QueFiles", "x"};
  std::string script;
  // The upper bound is inclusive, so with 27 pieces the draw runs from 0 to 27. The value 27 is no
  // valid index and stands for one raw byte, which the branch below must catch before kPieces is
  // indexed.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPieces)));
  std::uniform_int_distribution<int> byte(0, 255);
  // The size is a minimum: the last piece is added whole, so the result can run up to 15 bytes
  // over. Size 0 gives an empty script.
  while (script.size() < size) {
    const int p = pick(random);
    if (p == static_cast<int>(std::size(kPieces))) {
      script.push_back(static_cast<char>(byte(random)));
    } else {
      script += kPieces[p];
    }
  }
  return script;
}

TEST(Robustness, ArbitraryScriptsCompileToValidRecords) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(20261222);
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 100 to 12040 bytes, so the later rounds cross several reader chunks.
    const std::string script = NoisyScript(random, 100 + static_cast<std::size_t>(round) * 60);
    StatementList list;
    ScriptReader reader(list, static_cast<std::uint32_t>(script.size()), {});
    const ReadStatus status = ReadScriptText(reader, script, false);
    // Plain text needs no unscrambler, so this status must not appear. A line that is too long is
    // accepted, and the records read before it still go to the compiler.
    ASSERT_NE(status, ReadStatus::kCannotUnscramble);
    for (const ScriptLine& line : list) {
      // An empty line is a record without text, so a text that is present must hold at least one
      // character.
      if (line.text) {
        EXPECT_FALSE(line.text->empty());
        EXPECT_LT(line.text->size(), kScriptLineLimit);
      }
    }
    CompileState state;
    NullReporter reporter;
    CompileOptions options;
    options.warnKeywordsInBlocks = (round % 2) == 0;
    options.progressShown = true;
    const CompileResult result = CompileScript(list, state, options, reporter, {});
    if (result == CompileResult::kCompiled) {
      // The check goes one way: success rules out a reported error.
      EXPECT_FALSE(state.errorReported);
    }
    // Opcodes must be in range after a failed compile too.
    for (const ScriptLine& line : list) {
      EXPECT_TRUE(line.opcode >= kOpBlockContent && line.opcode <= kOpAssignment) << line.opcode;
    }
  }
}

TEST(Robustness, ArbitraryArgumentTexts) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const std::string text = NoisyScript(random, static_cast<std::size_t>(round % 40));
    const OptionListResult options = ParseOptionList(text, true, false);
    if (options.errorCode != 0) {
      EXPECT_TRUE(options.errorCode == 15 || options.errorCode == 244);
      EXPECT_TRUE(options.words.empty());
    }
    // The prefix adds four bytes, hence the 4 in the length bound below. Besides screen columns
    // and rows, -1 and -2 are accepted as coordinates.
    const PositionResult position = ParsePosition("@xy(" + text, round % 2 == 0);
    if (position.errorCode == 0) {
      EXPECT_TRUE((position.x >= 1 && position.x <= 80) || position.x == -1 || position.x == -2);
      EXPECT_TRUE((position.y >= 1 && position.y <= 25) || position.y == -1 || position.y == -2);
      EXPECT_LE(position.length, text.size() + 4);
    } else {
      EXPECT_EQ(position.errorCode, 13);
    }
    EXPECT_LE(ColourPairLength(text), text.size());
    const int number = ParseSmallNumber(text);
    EXPECT_TRUE(number >= 0 && number <= kSmallNumberLimit);
    // A selector is only found in front of a colon.
    if (ParseCaseSelector("=" + text) != 0) {
      EXPECT_NE(text.find(':'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace qm
