/*
 * Feeds script text to the reader and compares the resulting records, statuses and hook calls with
 * what each input should give. Most tests go through Read, which runs a whole script and returns
 * the list, the status and the InCase balance together. The tests of declared length and missing
 * unscrambler drive a ScriptReader by hand, chunk by chunk, and call Finish where input ends
 * early. WithLineAt places a line at an exact offset, so that line breaks, continuations and words
 * can be cut at a chunk boundary.
 */
#include "script/script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

constexpr unsigned char kTestKey = 0x5A;

// XOR with the same key undoes itself, so this one function both scrambles the test data and
// serves as the reader's unscramble hook.
void Xor(std::span<char> bytes) {
  for (char& c : bytes) c = static_cast<char>(c ^ kTestKey);
}

std::string Scrambled(std::string text) {
  Xor(text);
  return text;
}

struct ReadOutcome {
  ReadStatus status;
  StatementList list;
  int inCaseCount;
};

ReadOutcome Read(const std::string& script, bool scrambled = false, ScriptReaderHooks hooks = {}) {
  // A test that passes hooks for something else still gets a working unscrambler; one supplied by
  // the caller is kept.
  if (!hooks.unscramble) hooks.unscramble = Xor;
  ReadOutcome outcome{ReadStatus::kOk, {}, 0};
  // The reader fills outcome.list in place, so the outcome has to exist before the reader and
  // outlive it.
  ScriptReader reader(outcome.list, static_cast<std::uint32_t>(script.size()), std::move(hooks));
  outcome.status = ReadScriptText(reader, script, scrambled);
  outcome.inCaseCount = reader.InCaseCount();
  return outcome;
}

// The texts of the records, "" standing for an empty line.
std::vector<std::string> Texts(const StatementList& list) {
  // A missing text and an empty one look alike here. Tests that care about the difference look at
  // has_value themselves.
  std::vector<std::string> texts;
  for (const ScriptLine& line : list) texts.push_back(line.text.value_or(""));
  return texts;
}

using Lines = std::vector<std::string>;

TEST(ScriptReader, SplitsLinesAndNumbersThem) {
  const ReadOutcome r = Read("Beep\r\n  Delay 5  \r\n\r\nEndScript\r\n");
  ASSERT_EQ(r.status, ReadStatus::kOk);
  EXPECT_EQ(Texts(r.list), (Lines{"Beep", "Delay 5", "", "EndScript"}));
  for (std::size_t i = 0; i < r.list.size(); ++i) {
    // Record numbers start at 0 and count empty lines as well.
    EXPECT_EQ(r.list[i].line, static_cast<std::int32_t>(i));
    EXPECT_EQ(r.list[i].opcode, kOpUnknown);
    EXPECT_EQ(r.list[i].ifDepth, 0);
    EXPECT_EQ(r.list[i].caseSelector, 0);
  }
  EXPECT_FALSE(r.list[2].text.has_value());
}

TEST(ScriptReader, LastLineWithoutLineBreakIsRead) {
  EXPECT_EQ(Texts(Read("Beep\r\nDelay 5").list), (Lines{"Beep", "Delay 5"}));
}

TEST(ScriptReader, EndOfFileMarkEndsALine) {
  EXPECT_EQ(Texts(Read("Beep\x1A").list), (Lines{"Beep"}));
}

TEST(ScriptReader, BareLineFeedsEndLines) {
  EXPECT_EQ(Texts(Read("Beep\nDelay 5\n").list), (Lines{"Beep", "Delay 5"}));
}

TEST(ScriptReader, CommentsAreCut) {
  const ReadOutcome r = Read(";; only a comment\r\nBeep ;; and a remark\r\nPopUp \"a;;b\"\r\n\t;;\r\n");
  // Quotes do not protect the comment mark: PopUp "a;;b" is cut to PopUp "a. A line holding only a
  // comment keeps its place as an empty record, which is why Beep is number 1 below.
  EXPECT_EQ(Texts(r.list), (Lines{"", "Beep", "PopUp \"a", ""}));
  EXPECT_FALSE(r.list[0].text.has_value());
  EXPECT_EQ(r.list[1].line, 1);
}

TEST(ScriptReader, ContinuationJoinsWithOneBlank) {
  const ReadOutcome r = Read("PopUp Hello   ->\r\n      World\r\nBeep\r\n");
  EXPECT_EQ(Texts(r.list), (Lines{"PopUp Hello World", "Beep"}));
  // The two joined source lines use up one number, so Beep is 1 and not 2.
  EXPECT_EQ(r.list[1].line, 1);
}

TEST(ScriptReader, ContinuationSkipsBlankLines) {
  EXPECT_EQ(Texts(Read("A ->  \r\n\r\n   \r\n  B\r\n").list), (Lines{"A B"}));
}

TEST(ScriptReader, ContinuationAtTheEndOfTheScript) {
  // With nothing left to join, neither the mark nor a trailing blank stays in the text.
  EXPECT_EQ(Texts(Read("Beep ->\r\n").list), (Lines{"Beep"}));
}

// A script of filler lines, then the line under test starting at offset start.
std::string WithLineAt(std::size_t start, const std::string& line) {
  std::string script;
  while (script.size() + 15 <= start) script += "Delay 1    \r\n";  // 13 bytes each
  // The loop leaves a gap of 2 to 14 bytes, filled by 0 to 12 letters and a line break. For start
  // 4085, 314 fillers give 4082 bytes, then one x and CR LF close the gap. A start below 2 would
  // wrap the unsigned subtraction.
  script += std::string(start - script.size() - 2, 'x') + "\r\n";
  EXPECT_EQ(script.size(), start);
  // The closing Beep makes the line under test the next to last record, and shows that reading
  // goes on properly after it.
  return script + line + "\r\nBeep\r\n";
}

TEST(ScriptReader, LineSplitAcrossChunksIsReadWhole) {
  // The text is 26 bytes long and starts 10, 1 or 20 bytes before the boundary, so it is cut each
  // time.
  for (std::size_t start : {kScriptChunkSize - 10, kScriptChunkSize - 1, kScriptChunkSize - 20}) {
    const std::string script = WithLineAt(start, "PopUp across the chunk end");
    const ReadOutcome r = Read(script);
    ASSERT_EQ(r.status, ReadStatus::kOk);
    ASSERT_GE(r.list.size(), 2u);
    EXPECT_EQ(Texts(r.list)[r.list.size() - 2], "PopUp across the chunk end") << start;
    EXPECT_EQ(Texts(r.list).back(), "Beep");
  }
}

TEST(ScriptReader, LineBreakSplitAcrossChunksMakesNoExtraLine) {
  // CR is the last byte of the first chunk, LF the first of the second.
  std::string script = WithLineAt(kScriptChunkSize - 5, "Beep");
  // Beep takes offsets -5 to -2 from the boundary, which puts CR on the last byte. The assertion
  // fails first if the chunk size or the filler ever shifts this.
  ASSERT_EQ(script[kScriptChunkSize - 1], '\r');
  ASSERT_EQ(script[kScriptChunkSize], '\n');
  const ReadOutcome r = Read(script);
  const Lines texts = Texts(r.list);
  // A lone LF taken as a line of its own would put an empty record between the two.
  EXPECT_EQ(texts[texts.size() - 2], "Beep");
  EXPECT_EQ(texts.back(), "Beep");
  EXPECT_EQ(r.list.back().line, static_cast<std::int32_t>(r.list.size() - 1));
}

TEST(ScriptReader, ContinuationAcrossChunks) {
  // "-" ends the first chunk, ">" starts the second.
  std::string script = WithLineAt(kScriptChunkSize - 8, "PopUp A->\r\n  B");
  // "PopUp A" is seven bytes, so a start eight bytes before the boundary leaves just the "-" in
  // the first chunk.
  ASSERT_EQ(script[kScriptChunkSize - 1], '-');
  ASSERT_EQ(script[kScriptChunkSize], '>');
  EXPECT_EQ(Texts(Read(script).list).rbegin()[1], "PopUp A B");
  // The blanks after "->" run into the next chunk.
  script = WithLineAt(kScriptChunkSize - 11, "PopUp A->  \r\n  B");
  ASSERT_EQ(script.substr(kScriptChunkSize - 4, 4), "->  ");
  EXPECT_EQ(Texts(Read(script).list).rbegin()[1], "PopUp A B");
}

TEST(ScriptReader, ChunkFilledByTheLastLineEndsIt) {
  // The script is exactly one full chunk and its last line has no line break.
  std::string script = WithLineAt(kScriptChunkSize - 4, "Beep");
  // Cuts off the line break and the closing Beep that WithLineAt added, leaving no byte for a
  // second chunk.
  script.resize(kScriptChunkSize);
  ASSERT_EQ(script.substr(kScriptChunkSize - 4), "Beep");
  EXPECT_EQ(Texts(Read(script).list).back(), "Beep");
}

TEST(ScriptReader, MarksTheFirstRecordOfEachChunk) {
  const std::string script = WithLineAt(kScriptChunkSize - 10, "PopUp across the chunk end");
  const ReadOutcome r = Read(script);
  int marked = 0;
  for (const ScriptLine& line : r.list) marked += line.ownsTextBlock ? 1 : 0;
  // The script spans two chunks. The cut line begins in the first but is completed in the second,
  // so its record is the one that carries the second mark.
  EXPECT_EQ(marked, 2);
  EXPECT_TRUE(r.list.front().ownsTextBlock);
  EXPECT_EQ(r.list[r.list.size() - 2].text, "PopUp across the chunk end");
  EXPECT_TRUE(r.list[r.list.size() - 2].ownsTextBlock);
}

TEST(ScriptReader, LineLengthLimit) {
  const ReadOutcome ok = Read("PopUp " + std::string(505, 'a') + "\r\nBeep\r\n");
  ASSERT_EQ(ok.status, ReadStatus::kOk);
  // 6 bytes of "PopUp " and 505 letters make 511, the longest line accepted. One more letter makes
  // 512 and is refused.
  EXPECT_EQ(ok.list[0].text->size(), 511u);
  EXPECT_EQ(ok.list.size(), 2u);

  const ReadOutcome tooLong = Read("Beep\r\nPopUp " + std::string(506, 'a') + "\r\nBeep\r\n");
  EXPECT_EQ(tooLong.status, ReadStatus::kLineTooLong);
  // The record finished before the long line stays; the Beep after it is not read.
  EXPECT_EQ(tooLong.list.size(), 1u);
  EXPECT_EQ(ReadFailureText(tooLong.status), "\nError Code 2189\n");
  // Blanks and comments count: the limit is on the line as read.
  EXPECT_EQ(Read(std::string(500, ' ') + "Beep ;;" + std::string(5, 'c') + "\r\n").status, ReadStatus::kLineTooLong);
  // A joined line counts whole.
  EXPECT_EQ(Read(std::string(300, 'a') + " ->\r\n" + std::string(300, 'b') + "\r\n").status,
            ReadStatus::kLineTooLong);
  // Far longer lines are refused just the same.
  EXPECT_EQ(Read(std::string(100000, 'a')).status, ReadStatus::kLineTooLong);
}

TEST(ScriptReader, ScrambledAndPlainChunksReadAlike) {
  std::string plain;
  // About 22000 bytes in all, so the reader meets five boundaries, and a scrambled chunk has to
  // join up with the rest of a line from the chunk before.
  for (int i = 0; i < 700; ++i) plain += "PopUp line " + std::to_string(i) + " ->\r\n  continued\r\n";
  const ReadOutcome fromPlain = Read(plain, false);
  const ReadOutcome fromScrambled = Read(Scrambled(plain), true);
  ASSERT_EQ(fromPlain.status, ReadStatus::kOk);
  ASSERT_EQ(fromScrambled.status, ReadStatus::kOk);
  EXPECT_EQ(Texts(fromScrambled.list), Texts(fromPlain.list));
  // 1400 source lines join to 700 records.
  EXPECT_EQ(fromPlain.list.size(), 700u);
  EXPECT_EQ(*fromPlain.list[699].text, "PopUp line 699 continued");
}

TEST(ScriptReader, ScrambledChunkNeedsAnUnscrambler) {
  StatementList list;
  // Empty hooks leave the reader without an unscrambler. The chunk must then be refused before any
  // record is made from it.
  ScriptReader reader(list, 6, {});
  const std::string chunk = Scrambled("Beep\r\n");
  EXPECT_EQ(reader.ReadScriptLines(chunk, true), ReadStatus::kCannotUnscramble);
  EXPECT_TRUE(list.empty());
}

TEST(ScriptReader, BytesBeyondTheScriptLengthAreIgnored) {
  StatementList list;
  // The declared length of 6 covers just "Beep" and its line break; the rest of the chunk is not
  // part of the script.
  ScriptReader reader(list, 6, {});
  const std::string chunk = "Beep\r\nDelay 9\r\n";
  ASSERT_EQ(reader.ReadScriptLines(chunk, false), ReadStatus::kOk);
  EXPECT_EQ(Texts(list), (Lines{"Beep"}));
  EXPECT_EQ(reader.Consumed(), 6u);
}

TEST(ScriptReader, ShortReadEndsTheLineOnFinish) {
  StatementList list;
  // Only 11 of the declared 100 bytes arrive. "Delay" is held back because more of the line could
  // follow, until Finish declares the input over.
  ScriptReader reader(list, 100, {});
  ASSERT_EQ(reader.ReadScriptLines(std::string_view("Beep\r\nDelay"), false), ReadStatus::kOk);
  EXPECT_EQ(Texts(list), (Lines{"Beep"}));
  ASSERT_EQ(reader.Finish(), ReadStatus::kOk);
  EXPECT_EQ(Texts(list), (Lines{"Beep", "Delay"}));
}

TEST(ScriptReader, ProgressIsReportedAfterEveryChunk) {
  for (std::uint32_t size : {10000u, 10001u}) {
    std::string script;
    while (script.size() < size) script += "Beep\r\n";
    // Cuts the script to the exact size, even in the middle of a line, so that the totals below
    // are exact.
    script.resize(size);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    ScriptReaderHooks hooks;
    hooks.progress = [&](std::uint32_t consumed, std::uint32_t total) { calls.emplace_back(consumed, total); };
    ASSERT_EQ(Read(script, false, std::move(hooks)).status, ReadStatus::kOk);
    // Both sizes take three chunks, the last one partial. The hook is called for 10000 bytes too;
    // whether a bar is worth showing is a separate question, answered by ShowsReadingProgress
    // below.
    EXPECT_EQ(calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{4095, size}, {8190, size}, {size, size}}));
  }
  EXPECT_FALSE(ShowsReadingProgress(10000));
  EXPECT_TRUE(ShowsReadingProgress(10001));
}

TEST(ScriptReader, ProgressBarText) {
  EXPECT_EQ(ReadingProgressStart(), std::string(21, ' '));
  EXPECT_EQ(ReadingProgressBar(0, 10001), std::string(20, '\b') + std::string(20, ' '));
  // 4095 * 20 / 10001 is 8.19, rounded down to 8 filled cells. The 20 backspaces return to the
  // start of the bar, so each new one overwrites the last.
  EXPECT_EQ(ReadingProgressBar(4095, 10001), std::string(20, '\b') + std::string(8, '\xFE') + std::string(12, ' '));
  EXPECT_EQ(ReadingProgressBar(10001, 10001), std::string(20, '\b') + std::string(20, '\xFE'));
  // Large scripts do not overflow the arithmetic.
  EXPECT_EQ(ReadingProgressBar(4000000000u, 4000000000u), std::string(20, '\b') + std::string(20, '\xFE'));
}

TEST(ScriptReader, CountsInCaseBalance) {
  EXPECT_EQ(Read("InCase choice is\r\n=1: Beep\r\nEndInCase\r\n").inCaseCount, 0);
  EXPECT_EQ(Read("incase choice is\r\n=1: Beep\r\n").inCaseCount, 1);
  // Two openings less one ending give 1. Case does not matter, and a surplus ending takes the
  // count below zero.
  EXPECT_EQ(Read("InCase a\r\nInCase b\r\nENDINCASE\r\n").inCaseCount, 1);
  EXPECT_EQ(Read("EndInCase\r\n").inCaseCount, -1);
  // Lines that only mention InCase later on do not count.
  EXPECT_EQ(Read("PopUp InCase\r\n;; InCase\r\n").inCaseCount, 0);
  EXPECT_EQ(InCaseBalanceFailureText(), "\nError Code 2242");
}

TEST(ScriptReader, HandsNonEmptyLinesToTheLineScan) {
  std::vector<std::pair<int, std::string>> scanned;
  ScriptReaderHooks hooks;
  hooks.scanLine = [&](int line, std::string_view text) { scanned.emplace_back(line, std::string(text)); };
  Read("Beep\r\n\r\n;; note\r\n [Number3] := 4\r\n", false, std::move(hooks));
  // The scan counts lines from 1, unlike the records, which count from 0. The empty and the
  // comment line are not handed over but still count, so the last line is 4.
  EXPECT_EQ(scanned, (std::vector<std::pair<int, std::string>>{{1, "Beep"}, {4, "[Number3] := 4"}}));
}

TEST(ScriptReader, SetDirectVideoLinesTakeEffectWhileReading) {
  std::vector<bool> calls;
  ScriptReaderHooks hooks;
  hooks.setDirectVideo = [&](bool on) { calls.push_back(on); };
  Read("setdirectvideo ON\r\nSetDirectVideo  On\r\nSetDirectVideo Off ;; off\r\nSetDirectVideo Onward\r\n", false,
       std::move(hooks));
  // Four lines make two calls: the first two lines give one between them, Off is recognised once
  // its comment is cut, and Onward is not taken for On.
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST(ScriptReader, PreprocessLine) {
  EXPECT_EQ(PreprocessLine(" \t Beep \t"), "Beep");
  EXPECT_EQ(PreprocessLine("Beep;;x;;y"), "Beep");
  EXPECT_EQ(PreprocessLine(";;"), "");
  // A single semicolon is ordinary text.
  EXPECT_EQ(PreprocessLine("a ; b"), "a ; b");
}

}  // namespace
}  // namespace qm
