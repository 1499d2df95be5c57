#include "machine/headless_presenter.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/run_end.h"

namespace qm {
namespace {

std::vector<ScriptedKey> Parse(const char* script) {
  KeyScriptParse parse = ParseKeyScript(script, KeyScriptSource::kInline);
  EXPECT_TRUE(parse.ok());
  return parse.keys;
}

TEST(HeadlessPresenter, ReadKeyGivesTheScriptInOrder) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter(Parse("Down \"y\" Enter F3"), diagnostics);
  VideoMemory video;
  EXPECT_EQ(presenter.ReadKey(video), key::kDown);
  EXPECT_EQ(presenter.ReadKey(video), 'y');
  EXPECT_EQ(presenter.ReadKey(video), key::kEnter);
  EXPECT_EQ(presenter.KeysLeft(), 1u);
  EXPECT_EQ(presenter.ReadKey(video), key::F(3));
  EXPECT_EQ(presenter.KeysLeft(), 0u);
  EXPECT_EQ(diagnostics.str(), "");
}

TEST(HeadlessPresenter, UsedUpScriptEndsTheRunWith255) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter(Parse("Enter Enter"), diagnostics);
  VideoMemory video;
  presenter.ReadKey(video);
  presenter.ReadKey(video);
  try {
    presenter.ReadKey(video);
    FAIL() << "expected the run to end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  EXPECT_EQ(diagnostics.str(), "quillmar: the key script is used up while the installer waits for a key (screen 3)\n");
}

TEST(HeadlessPresenter, EmptyScriptEndsAtTheFirstWait) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter({}, diagnostics);
  VideoMemory video;
  EXPECT_FALSE(presenter.KeyAvailable(video));
  EXPECT_THROW(presenter.ReadKey(video), RunEnd);
  EXPECT_NE(diagnostics.str().find("(screen 1)"), std::string::npos);
}

TEST(HeadlessPresenter, PollingNeverSwallowsAnswers) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter(Parse("Enter Esc"), diagnostics);
  VideoMemory video;
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(presenter.KeyAvailable(video));
  presenter.FlushKeys();
  EXPECT_EQ(presenter.KeysLeft(), 2u);  // flushing keeps the script
  EXPECT_EQ(presenter.ReadKey(video), key::kEnter);
  EXPECT_EQ(presenter.ReadKey(video), key::kEsc);
}

TEST(HeadlessPresenter, TypedAheadKeysAreAvailableWhenNext) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter(Parse("Enter ~Esc y"), diagnostics);
  VideoMemory video;
  EXPECT_FALSE(presenter.KeyAvailable(video));  // Enter is the answer to the next wait
  EXPECT_EQ(presenter.ReadKey(video), key::kEnter);
  EXPECT_TRUE(presenter.KeyAvailable(video));   // Esc was pressed while the installer was busy
  EXPECT_TRUE(presenter.KeyAvailable(video));   // checking again does not take it
  presenter.FlushKeys();
  EXPECT_TRUE(presenter.KeyAvailable(video));
  EXPECT_EQ(presenter.ReadKey(video), key::kEsc);
  EXPECT_FALSE(presenter.KeyAvailable(video));
  EXPECT_EQ(presenter.ReadKey(video), 'y');
}

TEST(HeadlessPresenter, ToneStartsAreCounted) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter({}, diagnostics);
  presenter.Tone(500);
  presenter.Tone(800);  // still sounding: no new start
  presenter.Tone(0);
  presenter.Tone(0);
  presenter.Tone(500);
  EXPECT_EQ(presenter.ToneStarts(), 2u);
}

}  // namespace
}  // namespace qm
