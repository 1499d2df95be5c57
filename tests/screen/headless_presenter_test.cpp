/*
 * Runs the installer's keyboard, tone and disk-change interface from a parsed key script, with no
 * real screen. ReadKey hands out the next scripted key, while KeyAvailable admits only to keys
 * marked as typed ahead, so polling cannot use up an answer. Scripted disk changes go to a
 * connected changer when the reader reaches the key behind them. A script that runs out, or a
 * change that cannot be made, writes one message to the diagnostics stream and throws RunEnd.
 */
#include "machine/headless_presenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "base/run_end.h"

namespace qm {
namespace {

// Passes on the keys alone and drops any disk changes in the script. Tests about disks use
// MediaScript or parse the script themselves.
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
  // A quoted run of one letter gives one key, so this script holds four keys in all.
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
  // Caught by hand rather than with EXPECT_THROW, because the exit code inside the exception is
  // checked too.
  try {
    presenter.ReadKey(video);
    FAIL() << "expected the run to end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  // The number counts the waits for a key: two were answered and the third found nothing.
  EXPECT_EQ(diagnostics.str(), "quillmar: the key script is used up while the installer waits for a key (screen 3)\n");
}

TEST(HeadlessPresenter, EmptyScriptEndsAtTheFirstWait) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter({}, diagnostics);
  VideoMemory video;
  EXPECT_FALSE(presenter.KeyAvailable(video));
  EXPECT_THROW(presenter.ReadKey(video), RunEnd);
  // The poll before it is not counted as a wait, so the first ReadKey is still screen 1.
  EXPECT_NE(diagnostics.str().find("(screen 1)"), std::string::npos);
}

TEST(HeadlessPresenter, PollingNeverSwallowsAnswers) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter(Parse("Enter Esc"), diagnostics);
  VideoMemory video;
  // Both keys are plain answers, so a hundred polls must all say no. A loop that reads and
  // discards waiting keys would otherwise eat the answers to later questions.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(presenter.KeyAvailable(video));
  presenter.FlushKeys();
  EXPECT_EQ(presenter.KeysLeft(), 2u);  // flushing keeps the script
  EXPECT_EQ(presenter.ReadKey(video), key::kEnter);
  EXPECT_EQ(presenter.ReadKey(video), key::kEsc);
}

TEST(HeadlessPresenter, TypedAheadKeysAreAvailableWhenNext) {
  std::ostringstream diagnostics;
  // The mark ~ applies to Esc alone. Whether a key is available depends only on the next key in
  // the script, so the answer changes from no to yes and back as the keys are read.
  HeadlessPresenter presenter(Parse("Enter ~Esc y"), diagnostics);
  VideoMemory video;
  EXPECT_FALSE(presenter.KeyAvailable(video));  // Enter is the answer to the next wait
  EXPECT_EQ(presenter.ReadKey(video), key::kEnter);
  EXPECT_TRUE(presenter.KeyAvailable(video));   // Esc was pressed while the installer was busy
  EXPECT_TRUE(presenter.KeyAvailable(video));   // checking again does not take it
  // Flushing does not drop a typed-ahead key either; Esc is still there to be checked and read.
  presenter.FlushKeys();
  EXPECT_TRUE(presenter.KeyAvailable(video));
  EXPECT_EQ(presenter.ReadKey(video), key::kEsc);
  EXPECT_FALSE(presenter.KeyAvailable(video));
  EXPECT_EQ(presenter.ReadKey(video), 'y');
}

TEST(HeadlessPresenter, ToneStartsAreCounted) {
  std::ostringstream diagnostics;
  HeadlessPresenter presenter({}, diagnostics);
  // A start is counted only when sound follows silence: 500 is the first, 800 merely changes the
  // pitch, the two zeros silence it, and the last 500 is the second.
  presenter.Tone(500);
  presenter.Tone(800);  // still sounding: no new start
  presenter.Tone(0);
  presenter.Tone(0);
  presenter.Tone(500);
  EXPECT_EQ(presenter.ToneStarts(), 2u);
}

// A presenter with a script's keys and disk changes, and a changer that logs
// each change with the number of keys read before it.
class MediaScript {
 public:
  // The value of refuse is a log entry in the changer's own format, such as "1:A1". The change
  // that produces this entry is logged first and then turned down.
  explicit MediaScript(const char* script, std::string refuse = {}) {
    KeyScriptParse parse = ParseKeyScript(script, KeyScriptSource::kInline);
    EXPECT_TRUE(parse.ok()) << parse.error->Describe();
    presenter_ = std::make_unique<HeadlessPresenter>(parse.keys, diagnostics_, parse.mediaChanges);
    // The changer captures this, so the object must stay where it was built for as long as the
    // presenter may call it.
    presenter_->ConnectMediaChanger([this, refuse](char letter, std::optional<std::size_t> medium) {
      // The medium counts from 0, so Insert:A:2 after one key is logged as "1:A1". An Eject passes
      // no medium and is logged with "-".
      std::string entry = std::to_string(read_) + ":" + letter + (medium ? std::to_string(*medium) : "-");
      log_.push_back(entry);
      // An empty string means the change was made. Any other text refuses it and becomes the end
      // of the message the presenter writes.
      return refuse == entry ? std::string("names drive X:, which the machine does not have") : std::string();
    });
  }
  // The count goes up only after ReadKey returns, so a change made during a read is logged with
  // the number of keys before it. A read that throws is not counted.
  std::uint16_t Read() {
    std::uint16_t code = presenter_->ReadKey(video_);
    ++read_;
    return code;
  }
  bool Available() { return presenter_->KeyAvailable(video_); }
  HeadlessPresenter& Headless() { return *presenter_; }
  const std::vector<std::string>& Log() const { return log_; }
  std::string Diagnostics() const { return diagnostics_.str(); }

 private:
  // Declared before the presenter that writes to it, so it is destroyed after the presenter.
  std::ostringstream diagnostics_;
  std::unique_ptr<HeadlessPresenter> presenter_;
  VideoMemory video_;
  std::size_t read_ = 0;
  std::vector<std::string> log_;
};

TEST(HeadlessPresenter, DisksChangeWhenTheReaderReachesTheirWord) {
  MediaScript script("Enter Insert:A:2 Eject:B y Insert:A:1 Esc");
  EXPECT_EQ(script.Read(), key::kEnter);
  EXPECT_TRUE(script.Log().empty());  // not yet: the next key has not been asked for
  EXPECT_FALSE(script.Available());   // polling while busy changes nothing either
  EXPECT_TRUE(script.Log().empty());
  EXPECT_EQ(script.Read(), 'y');      // both changes come before the answer y
  EXPECT_EQ(script.Log(), (std::vector<std::string>{"1:A1", "1:B-"}));
  EXPECT_EQ(script.Headless().MediaChangesLeft(), 1u);
  EXPECT_EQ(script.Read(), key::kEsc);
  // Insert:A:1 waits until the third read, when two keys are behind it, which gives "2:A0".
  EXPECT_EQ(script.Log(), (std::vector<std::string>{"1:A1", "1:B-", "2:A0"}));
  EXPECT_EQ(script.Headless().MediaChangesLeft(), 0u);
  EXPECT_EQ(script.Diagnostics(), "");
}

TEST(HeadlessPresenter, ADiskChangedBeforeATypedAheadKeyIsSeenByTheCheck) {
  MediaScript script("Enter Insert:A:3 ~Esc");
  EXPECT_EQ(script.Read(), key::kEnter);
  // The next key is typed ahead, so this check already reaches it and must first carry out the
  // change in front of it. An installer that polls then finds the new disk in place.
  EXPECT_TRUE(script.Available());
  EXPECT_EQ(script.Log(), (std::vector<std::string>{"1:A2"}));
  EXPECT_TRUE(script.Available());  // once only
  EXPECT_EQ(script.Read(), key::kEsc);
  EXPECT_EQ(script.Log(), (std::vector<std::string>{"1:A2"}));
}

TEST(HeadlessPresenter, ChangesAfterTheLastKeyHappenBeforeTheScriptIsUsedUp) {
  MediaScript script("Enter Insert:A:2");
  EXPECT_EQ(script.Read(), key::kEnter);
  // No key follows the change, but the failing read still carries it out before ending the run.
  EXPECT_THROW(script.Read(), RunEnd);
  EXPECT_EQ(script.Log(), (std::vector<std::string>{"1:A1"}));
  EXPECT_NE(script.Diagnostics().find("the key script is used up"), std::string::npos);
}

TEST(HeadlessPresenter, AChangeTheMachineRefusesEndsTheRunNamingTheWord) {
  MediaScript script("Enter Insert:A:2 Enter", "1:A1");
  EXPECT_EQ(script.Read(), key::kEnter);
  try {
    script.Read();
    FAIL() << "expected the run to end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exitCode, 255);
  }
  // The presenter supplies the word, its number and its position, and the changer's text follows.
  // Column 7 comes after the six characters of "Enter ".
  EXPECT_EQ(script.Diagnostics(),
            "quillmar: key script: word 2 Insert:A:2 (line 1, column 7) names drive X:, which the machine does not "
            "have\n");
  EXPECT_EQ(script.Headless().KeysLeft(), 1u);  // the answer after it was never read
}

TEST(HeadlessPresenter, WithoutAMachineADiskChangeEndsTheRun) {
  std::ostringstream diagnostics;
  KeyScriptParse parse = ParseKeyScript("Eject:A Enter", KeyScriptSource::kInline);
  // No changer is connected, so the very first word ends the run although a key stands behind it.
  HeadlessPresenter presenter(parse.keys, diagnostics, parse.mediaChanges);
  VideoMemory video;
  EXPECT_THROW(presenter.ReadKey(video), RunEnd);
  EXPECT_EQ(diagnostics.str(), "quillmar: key script: word 1 Eject:A (line 1, column 1) cannot be carried out "
                               "without a machine\n");
}

}  // namespace
}  // namespace qm
