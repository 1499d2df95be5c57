/*
 * Checks the way back from keys to key script text, and the recorder that wraps another presenter
 * and writes what passes through it to a file. FormatKeyScript and KeyScriptWriter are tested on
 * text alone, the recorder on a file in a temporary directory. Nearly every test parses the result
 * again and compares it with the keys that went in. The recorder learns that a key was typed ahead
 * from a KeyAvailable call that said yes before the read, so the order of these calls shapes the
 * recording.
 */
#include "machine/key_recorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/run_end.h"
#include "machine/headless_presenter.h"
#include "machine/key_script.h"
#include "screen_test_support.h"

namespace qm {
namespace {

// Parsed as a file because only there do comments such as the recording's header count as
// comments. The error is looked at only when the parse failed, since the streamed text is not
// evaluated otherwise.
std::vector<ScriptedKey> ParseFile(const std::string& text) {
  KeyScriptParse parse = ParseKeyScript(text, KeyScriptSource::kFile);
  EXPECT_TRUE(parse.ok()) << parse.error->Describe() << "\n" << text;
  return parse.keys;
}

// Keys of every kind: names, printable runs with quotes and backslashes,
// code page 437 letters, unnamed codes, controls, typed-ahead keys.
std::vector<ScriptedKey> MixedKeys() {
  std::vector<ScriptedKey> keys;
  // The second value of a key is its typed-ahead mark. The cast keeps a char that may be signed
  // from being widened to a wrong code.
  for (char c : std::string("C:\\\"Q\" 1")) keys.push_back({static_cast<std::uint8_t>(c), false});
  keys.push_back({key::kEnter, false});
  keys.push_back({0x82, false});      // é
  keys.push_back({0xFF, false});      // the blank-looking FFh: written as a code
  keys.push_back({0x2D00, false});    // Alt-X, no name
  keys.push_back({0x0001, false});    // Ctrl-A, no name
  keys.push_back({key::kCtrlX, false});
  // Two typed-ahead letters followed by a plain one: the mark covers a whole quoted run, so the
  // writer must end the run between b and c.
  keys.push_back({'a', true});
  keys.push_back({'b', true});
  keys.push_back({'c', false});
  keys.push_back({key::kEsc, true});
  keys.push_back({'#', false});
  keys.push_back({key::kSpace, false});
  keys.push_back({key::F(10), false});
  keys.push_back({key::kEnter, true});
  return keys;
}

TEST(KeyScriptWriter, WritesNamesQuotedRunsAndCodes) {
  std::vector<ScriptedKey> keys = MixedKeys();
  std::string text = FormatKeyScript(keys);
  // Enter closes a line of the script. Inside quotes the backslash and the quote are escaped, the
  // space is written as itself rather than as Space, and the # cannot start a comment.
  EXPECT_EQ(text,
            "\"C:\\\\\\\"Q\\\" 1\" Enter\n"
            "\"é\" 0x00FF 0x2D00 0x0001 CtrlX ~\"ab\" \"c\" ~Esc \"# \" F10 ~Enter\n");
  EXPECT_EQ(ParseFile(text), keys);
}

TEST(KeyScriptWriter, EveryCodeRoundTrips) {
  std::vector<ScriptedKey> keys;
  // Goes through each code up to 0x200 and then takes steps of 157 to stay quick. The counter is
  // wider than a key code, so it can pass 0xFFFF and end the loop. Every seventh code is marked
  // typed ahead, which also breaks up the runs of letters.
  for (std::uint32_t code = 1; code <= 0xFFFF; code += (code < 0x200 ? 1 : 0x9D)) {
    keys.push_back({static_cast<std::uint16_t>(code), (code % 7) == 0});
  }
  EXPECT_EQ(ParseFile(FormatKeyScript(keys)), keys);
}

TEST(KeyScriptWriter, AppendReportsWhereTheTextChanged) {
  KeyScriptWriter writer("# h\n");
  // The result is the offset of the first byte that differs from the text before, so a copy need
  // only be rewritten from there. The header fills bytes 0 to 3.
  EXPECT_EQ(writer.Append({'a', false}), 4u);  // new run after the header
  EXPECT_EQ(writer.Text(), "# h\n\"a\"");
  EXPECT_TRUE(writer.RunOpen());
  // The old text has its closing quote at byte 6, where b now stands. The quote is always in
  // place, so the text is a complete script after each step.
  EXPECT_EQ(writer.Append({'b', false}), 6u);  // the closing quote moved
  EXPECT_EQ(writer.Text(), "# h\n\"ab\"");
  // A named key cannot join the quoted run, so the run is closed and the blank before Tab is the
  // first new byte, at 8.
  EXPECT_EQ(writer.Append({key::kTab, false}), 8u);
  EXPECT_FALSE(writer.RunOpen());
  EXPECT_EQ(writer.EndLine(), 12u);
  EXPECT_EQ(writer.Text(), "# h\n\"ab\" Tab\n");
}

class Recording : public testing::Test {
 protected:
  test::TempDir dir_;
  // Built from dir_, which must therefore be declared before it.
  std::string path_ = dir_.File("keys.txt");
  std::ostringstream diagnostics_;
  VideoMemory video_;
};

TEST_F(Recording, ReplaysExactlyTheKeysRead) {
  std::vector<ScriptedKey> keys = MixedKeys();
  std::string error;
  // A null result means the recording could not be set up, and error then holds the reason.
  auto recorder = MakeKeyRecorder(MakeHeadlessPresenter(keys, diagnostics_), path_, error);
  ASSERT_NE(recorder, nullptr) << error;
  std::vector<std::uint16_t> read;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    recorder->KeyAvailable(video_);  // the replayed check sees typed-ahead keys as the recording did
    read.push_back(recorder->ReadKey(video_));
    // The file is a complete script after every key.
    std::vector<ScriptedKey> soFar(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i + 1));
    // Read back before Finish is called, so each key must have reached the file by the time
    // ReadKey returns.
    ASSERT_EQ(ParseFile(test::ReadFile(path_)), soFar) << "after key " << i;
  }
  recorder->Finish(video_, 0);
  std::string text = test::ReadFile(path_);
  // Searching backwards from position 0 can match only at the start, so this tests for the header
  // as a prefix.
  EXPECT_EQ(text.rfind(kRecordingHeader, 0), 0u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(ParseFile(text), keys);

  // Replaying the recording reads the same codes.
  HeadlessPresenter replay(ParseFile(text), diagnostics_);
  // Reads without checking first: the typed-ahead mark affects KeyAvailable but not which code
  // ReadKey returns.
  for (std::uint16_t code : read) EXPECT_EQ(replay.ReadKey(video_), code);
  EXPECT_EQ(replay.KeysLeft(), 0u);
}

TEST_F(Recording, KeysReadWithoutACheckAreAnswers) {
  std::string error;
  // The source marks y as typed ahead, but with no check before the read the recorder has no sign
  // of it and must write a plain answer.
  auto recorder = MakeKeyRecorder(MakeHeadlessPresenter({{'y', true}, {13, false}}, diagnostics_), path_, error);
  ASSERT_NE(recorder, nullptr) << error;
  recorder->ReadKey(video_);  // nobody asked whether a key was waiting
  recorder->ReadKey(video_);
  recorder->Finish(video_, 0);
  EXPECT_EQ(ParseFile(test::ReadFile(path_)), (std::vector<ScriptedKey>{{'y', false}, {13, false}}));
}

TEST_F(Recording, InterruptedRunKeepsItsKeys) {
  std::string error;
  auto recorder = MakeKeyRecorder(MakeHeadlessPresenter({{'o', false}, {'k', false}}, diagnostics_), path_, error);
  ASSERT_NE(recorder, nullptr) << error;
  recorder->ReadKey(video_);
  recorder->ReadKey(video_);
  // The wrapped script is used up, and its RunEnd passes out through the recorder.
  EXPECT_THROW(recorder->ReadKey(video_), RunEnd);
  // Not finished, not destroyed: what is on disk already replays.
  EXPECT_EQ(ParseFile(test::ReadFile(path_)), (std::vector<ScriptedKey>{{'o', false}, {'k', false}}));
}

TEST_F(Recording, DiskChangesAreWrittenWhereTheyHappened) {
  // Three changes: one before Enter, and two after the last key, which only a further read can
  // reach.
  KeyScriptParse script = ParseKeyScript("\"ab\" Insert:a:2 Enter ~Esc Eject:A Insert:B:1", KeyScriptSource::kInline);
  ASSERT_TRUE(script.ok());
  std::string error;
  auto recorder = MakeKeyRecorder(MakeHeadlessPresenter(script.keys, diagnostics_, script.mediaChanges), path_, error);
  ASSERT_NE(recorder, nullptr) << error;
  std::vector<std::string> changes;
  recorder->ConnectMediaChanger([&](char letter, std::optional<std::size_t> medium) {
    changes.push_back(std::string(1, letter) + (medium ? std::to_string(*medium) : "-"));
    // The machine has no B: here; a change it refuses is not written.
    return letter == 'B' ? std::string("names drive B:, which the machine does not have") : std::string();
  });
  // Reads a, b and Enter. The third read makes the change to disk 2 first.
  for (int i = 0; i < 3; ++i) recorder->ReadKey(video_);
  // Without this check Esc would be recorded as a plain answer and lose its ~.
  EXPECT_TRUE(recorder->KeyAvailable(video_));
  recorder->ReadKey(video_);
  // Carries out Eject:A, then meets the refused Insert:B:1 and ends the run. The changer has seen
  // three changes, but only two were accepted.
  EXPECT_THROW(recorder->ReadKey(video_), RunEnd);
  recorder->Finish(video_, 255);
  EXPECT_EQ(changes, (std::vector<std::string>{"A1", "A-", "B0"}));
  std::string text = test::ReadFile(path_);
  // The drive letter comes out as a capital and the disk number counts from 1 again, as the parser
  // expects. Finish ends the last line.
  EXPECT_EQ(text, std::string(kRecordingHeader) + "\"ab\" Insert:A:2 Enter\n~Esc Eject:A\n");
  // The recording replays as the same keys with the changes at the same places.
  KeyScriptParse replay = ParseKeyScript(text, KeyScriptSource::kFile);
  ASSERT_TRUE(replay.ok()) << replay.error->Describe();
  EXPECT_EQ(replay.keys, script.keys);
  // Compared with the first two changes of the source script; the refused third has no
  // counterpart.
  ASSERT_EQ(replay.mediaChanges.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(replay.mediaChanges[i].beforeKey, script.mediaChanges[i].beforeKey);
    EXPECT_EQ(replay.mediaChanges[i].letter, script.mediaChanges[i].letter);
    EXPECT_EQ(replay.mediaChanges[i].medium, script.mediaChanges[i].medium);
  }
}

TEST_F(Recording, UncreatableFileIsNamed) {
  std::string error;
  std::string path = dir_.File("no/such/dir/keys.txt");
  // The missing directory must show up when the recorder is made, before any key is read.
  EXPECT_EQ(MakeKeyRecorder(MakeHeadlessPresenter({}, diagnostics_), path, error), nullptr);
  EXPECT_EQ(error, "cannot create the key recording " + path + ": No such file or directory");
}

}  // namespace
}  // namespace qm
