// The keys of a form on its controls' values, without a screen.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine/presenter.h"
#include "tui/dialog_form.h"

namespace qm {
namespace {

// The name goes into text, which the store hook writes in front of "=", so a field "[A]" holding
// "one" is recorded as "[A]=one". Members not set here, such as position and locked, keep
// DialogControl's defaults; a test that needs them changed does so on controls_ before calling
// Make.
DialogControl Field(ControlKind kind, std::string name, int length, std::string value) {
  DialogControl control;
  control.kind = kind;
  control.text = std::move(name);
  control.length = length;
  control.value = std::move(value);
  return control;
}

// The length is taken from control.text, because caption has already been moved from when it is
// computed. "OK" gives a length of 2.
DialogControl Button(std::string caption) {
  DialogControl control;
  control.kind = ControlKind::kPushButton;
  control.text = std::move(caption);
  control.length = static_cast<int>(control.text.size());
  return control;
}

// The editor works on controls_ in place: tests fill the vector, call Make, send keys and then
// read the changed controls through At. controls_ is declared before editor_, so the editor is
// destroyed before the controls it works on.
class FormEditorTest : public ::testing::Test {
 protected:
  // Replaces the previous editor, so a reference from an earlier call must not be used afterwards.
  // The counters and stored_ are not reset and run on across several calls within one test. Start
  // has run before the reference is returned, so focus and cursor positions can be checked at
  // once.
  FormEditor& Make(bool synchronize = false, bool insert = true, bool allowEscape = false) {
    FormEditorHooks hooks;
    hooks.beep = [this] { ++beeps_; };
    // Only a number field can be refused. The count goes up before the decision, so checks_ covers
    // refused values as well as accepted ones.
    hooks.check = [this](const DialogControl& control) {
      ++checks_;
      return control.kind != ControlKind::kNumber || IsDialogNumber(StoredValue(control));
    };
    // Records the calls in order, which lets a test check both what was stored and when.
    hooks.store = [this](const DialogControl& control) { stored_.push_back(control.text + "=" + StoredValue(control)); };
    hooks.quit = [this] { ++quits_; };
    editor_ = std::make_unique<FormEditor>(controls_, synchronize, insert, allowEscape, 'Y', 'N', std::move(hooks));
    editor_->Start();
    return *editor_;
  }
  void Type(std::string_view text) {
    // The cast keeps a character above 0x7F positive where char is signed. Without it, 0xE9 would
    // turn into a negative value and reach HandleKey as a different key code.
    for (char c : text) editor_->HandleKey(static_cast<unsigned char>(c));
  }
  const DialogControl& At(int i) const { return controls_[static_cast<std::size_t>(i)]; }

  std::vector<DialogControl> controls_;
  std::unique_ptr<FormEditor> editor_;
  int beeps_ = 0;
  int checks_ = 0;
  int quits_ = 0;
  std::vector<std::string> stored_;
};

TEST_F(FormEditorTest, TabSkipsLockedControlsAndFixedTextsAndWraps) {
  // A fixed text at index 0 puts the first focusable control at 1, so both the starting focus and
  // the wrap have something to skip.
  DialogControl text;
  text.kind = ControlKind::kWriteText;
  text.text = "Name:";
  controls_ = {text, Field(ControlKind::kString, "[A]", 8, "one"), Field(ControlKind::kString, "[B]", 8, "two"),
               Field(ControlKind::kCheckBox, "[C]", 1, "Y"), Button("OK")};
  controls_[2].locked = true;
  FormEditor& editor = Make();
  EXPECT_EQ(editor.Focus(), 1);
  std::vector<int> order;
  // Four Tabs from control 1: to 3 past the locked 2, to 4, round to 1 past the fixed text 0, and
  // to 3 again. The third one leaves the button, which stores nothing, so four moves give three
  // records.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(editor.HandleKey(key::kTab), FormStep::kContinue);
    order.push_back(editor.Focus());
  }
  EXPECT_EQ(order, (std::vector<int>{3, 4, 1, 3}));
  // Leaving a field stores it.
  EXPECT_EQ(stored_, (std::vector<std::string>{"[A]=one", "[C]=Y", "[A]=one"}));
  EXPECT_EQ(beeps_, 0);
}

// The arrow keys stop at both ends of the form with a beep and leave the focus where it is, while
// Tab goes round.
TEST_F(FormEditorTest, DownBeepsOnTheLastControlAndUpOnTheFirst) {
  controls_ = {Field(ControlKind::kString, "[A]", 8, ""), Button("OK")};
  FormEditor& editor = Make();
  editor.HandleKey(key::kUp);
  EXPECT_EQ(editor.Focus(), 0);
  EXPECT_EQ(beeps_, 1);
  editor.HandleKey(key::kDown);
  EXPECT_EQ(editor.Focus(), 1);
  editor.HandleKey(key::kDown);
  EXPECT_EQ(editor.Focus(), 1);
  EXPECT_EQ(beeps_, 2);
  editor.HandleKey(key::kUp);
  EXPECT_EQ(editor.Focus(), 0);
  // The focus is on 0 here, so the first Tab reaches the button and the second one wraps.
  editor.HandleKey(key::kTab);
  editor.HandleKey(key::kTab);  // Tab on the last wraps to the first
  EXPECT_EQ(editor.Focus(), 0);
}

// A check box swallows other characters without a beep, unlike a yes-or-no field, which beeps at a
// wrong letter.
TEST_F(FormEditorTest, SpaceTogglesACheckBoxAndOtherCharactersAreIgnored) {
  controls_ = {Field(ControlKind::kCheckBox, "[C]", 1, "N"), Button("OK")};
  FormEditor& editor = Make();
  editor.HandleKey(key::kSpace);
  EXPECT_EQ(At(0).value, "Y");
  Type("xq");
  EXPECT_EQ(At(0).value, "Y");
  EXPECT_EQ(beeps_, 0);
  editor.HandleKey(key::kSpace);
  EXPECT_EQ(At(0).value, "N");
}

TEST_F(FormEditorTest, InsertModeInsertsAndBeepsOnTheLastCell) {
  controls_ = {Field(ControlKind::kString, "[A]", 5, "ad"), Button("OK")};
  FormEditor& editor = Make();
  // Positions in a form count from 1 and start behind the value: two characters put the cursor on
  // cell 3.
  EXPECT_EQ(At(0).position, 3);
  // Left moves onto "d" at cell 2, so "b" and "c" go in before it and push it to cell 4. The "x"
  // then takes cell 4 and moves the cursor to cell 5, the last one.
  editor.HandleKey(key::kLeft);
  Type("bc");
  EXPECT_EQ(At(0).value, "abcd");
  EXPECT_EQ(At(0).position, 4);
  Type("x");
  EXPECT_EQ(At(0).value, "abcxd");
  EXPECT_EQ(At(0).position, 5);
  Type("y");  // the last cell takes nothing in insert mode
  EXPECT_EQ(At(0).value, "abcxd");
  EXPECT_EQ(beeps_, 1);
}

TEST_F(FormEditorTest, OverstrikeReplacesAndInsToggles) {
  controls_ = {Field(ControlKind::kString, "[A]", 4, "abcd"), Button("OK")};
  // The second argument starts the editor in overstrike mode, where typing replaces what is under
  // the cursor.
  FormEditor& editor = Make(false, false);
  EXPECT_FALSE(editor.InsertMode());
  editor.HandleKey(key::kHome);
  Type("XY");
  EXPECT_EQ(At(0).value, "XYcd");
  editor.HandleKey(key::kIns);
  EXPECT_TRUE(editor.InsertMode());
  // After "XY" the cursor is on cell 3, so the insertion pushes "cd" right and the value grows to
  // five characters in a field of four. The field length bounds the cursor, not the value.
  Type("Z");
  EXPECT_EQ(At(0).value, "XYZcd");  // longer than the field now
  editor.HandleKey(key::kIns);
  editor.HandleKey(key::kEnd);
  // Behind a value of five characters would be cell 6; End is held to the field's last cell.
  EXPECT_EQ(At(0).position, 4);
}

// End goes just behind the value, while Right may go on over the empty cells up to the field
// length.
TEST_F(FormEditorTest, HomeEndLeftRightMoveWithinTheFieldAndBeepAtTheLimits) {
  controls_ = {Field(ControlKind::kString, "[A]", 6, "ab"), Button("OK")};
  FormEditor& editor = Make();
  editor.HandleKey(key::kHome);
  EXPECT_EQ(At(0).position, 1);
  editor.HandleKey(key::kLeft);
  EXPECT_EQ(beeps_, 1);
  editor.HandleKey(key::kEnd);
  EXPECT_EQ(At(0).position, 3);
  // From cell 3 three steps reach cell 6 without a beep; the next one has nowhere to go and raises
  // the count to 2.
  for (int i = 0; i < 3; ++i) editor.HandleKey(key::kRight);
  EXPECT_EQ(At(0).position, 6);
  EXPECT_EQ(beeps_, 1);
  editor.HandleKey(key::kRight);
  EXPECT_EQ(beeps_, 2);
}

TEST_F(FormEditorTest, BackspaceAndDelBeepWhenNothingIsThere) {
  controls_ = {Field(ControlKind::kString, "[A]", 6, "abc"), Button("OK")};
  FormEditor& editor = Make();
  editor.HandleKey(key::kDel);  // after the value
  EXPECT_EQ(beeps_, 1);
  // The cursor stands on cell 4 behind "abc", so Backspace takes the "c" and moves back to cell 3.
  editor.HandleKey(key::kBackspace);
  EXPECT_EQ(At(0).value, "ab");
  EXPECT_EQ(At(0).position, 3);
  editor.HandleKey(key::kHome);
  editor.HandleKey(key::kBackspace);
  EXPECT_EQ(beeps_, 2);
  // Del at cell 1 takes the "a" and closes the gap, leaving "b".
  editor.HandleKey(key::kDel);
  EXPECT_EQ(At(0).value, "b");
}

TEST_F(FormEditorTest, YesOrNoFieldTakesOnlyTheLetters) {
  controls_ = {Field(ControlKind::kYesOrNo, "[Q]", 1, "N"), Button("OK")};
  FormEditor& editor = Make();
  // Make was called with insert mode on, yet this kind of field reports overstrike: it has one
  // cell and its letter can only be replaced.
  EXPECT_TRUE(editor.Overstrike(At(0)));
  Type("x");
  EXPECT_EQ(At(0).value, "N");
  EXPECT_EQ(beeps_, 1);
  // The small letter is accepted and stored as the capital one. The cursor has no other cell to go
  // to and stays at 1.
  Type("y");
  EXPECT_EQ(At(0).value, "Y");
  EXPECT_EQ(At(0).position, 1);
  // Ins is refused with a beep here, since the field cannot leave overstrike.
  editor.HandleKey(key::kIns);
  EXPECT_EQ(beeps_, 2);
  // Nothing to delete: the field always holds a letter.
  editor.HandleKey(key::kDel);
  editor.HandleKey(key::kBackspace);
  EXPECT_EQ(At(0).value, "Y");
  EXPECT_EQ(beeps_, 4);
}

TEST_F(FormEditorTest, UpperCaseFieldUpperCasesTypedCharacters) {
  controls_ = {Field(ControlKind::kString, "[A]", 6, ""), Button("OK")};
  controls_[0].upperCase = true;
  Make();
  // Only letters are affected; the colon and the backslash pass through unchanged.
  Type("c:\\x");
  EXPECT_EQ(At(0).value, "C:\\X");
}

TEST_F(FormEditorTest, SynchronizedFieldsFollowTheFirst) {
  controls_ = {Field(ControlKind::kDirectory, "[D1]", 30, "C:\\APP"),
               Field(ControlKind::kDirectory, "[D2]", 30, "C:\\APP\\DATA"), Button("OK")};
  // Overstrike lets the six characters of D:\NEW replace the six of C:\APP exactly. In insert mode
  // the old path would stay behind the new one.
  FormEditor& editor = Make(true, false);
  // What the second path has beyond the first is kept from the start, with one more backslash in
  // front than the path itself has. The joined path below has a single backslash again.
  EXPECT_EQ(At(1).remembered, "\\\\DATA");
  editor.HandleKey(key::kHome);
  Type("D:\\NEW");
  EXPECT_EQ(At(0).value, "D:\\NEW");
  // The second field is checked only after the first has been left: D:\NEW and the remembered part
  // give D:\NEW\DATA.
  editor.HandleKey(key::kTab);
  EXPECT_EQ(At(1).value, "D:\\NEW\\DATA");
  EXPECT_EQ(editor.Focus(), 1);
}

TEST_F(FormEditorTest, NumberAndYesOrNoFieldsKeepTheirValuesWhenSynchronizing) {
  controls_ = {Field(ControlKind::kString, "[S1]", 20, "ALPHA"), Field(ControlKind::kNumber, "[N]", 5, "5"),
               Field(ControlKind::kYesOrNo, "[Y]", 1, "Y"), Field(ControlKind::kString, "[S2]", 20, "ALPHA\\ONE"),
               Button("OK")};
  FormEditor& editor = Make(true, false);
  editor.HandleKey(key::kHome);
  // The blank overwrites the last letter of "ALPHA", as "BETA" is one shorter. It does not end up
  // in the synchronized field, which becomes BETA\ONE.
  Type("BETA ");
  editor.HandleKey(key::kTab);
  EXPECT_EQ(At(1).value, "5");
  EXPECT_EQ(At(2).value, "Y");
  EXPECT_EQ(At(3).value, "BETA\\ONE");
}

TEST_F(FormEditorTest, LockedFieldsAreNotSynchronized) {
  controls_ = {Field(ControlKind::kDirectory, "[D1]", 30, "C:\\APP"),
               Field(ControlKind::kDirectory, "[D2]", 30, "C:\\APP\\BIN"), Button("OK")};
  controls_[1].locked = true;
  FormEditor& editor = Make(true, false);
  editor.HandleKey(key::kHome);
  // Turns the first path into E:\APP. The locked one would become E:\APP\BIN if it followed, but
  // it keeps its value, and Tab passes over it to the button.
  Type("E");
  editor.HandleKey(key::kTab);
  EXPECT_EQ(At(1).value, "C:\\APP\\BIN");
  EXPECT_EQ(editor.Focus(), 2);
}

TEST_F(FormEditorTest, EnterOnALoneFieldClosesWhenTheValueIsValid) {
  controls_ = {Field(ControlKind::kNumber, "[N]", 5, "")};
  FormEditor& editor = Make();
  // The letter is accepted while typing, because a number field is checked only when it is to be
  // left or closed.
  Type("12a");
  EXPECT_EQ(editor.HandleKey(key::kEnter), FormStep::kContinue);
  EXPECT_EQ(checks_, 1);
  // Removes the "a", so the next Enter checks "12" and the form closes.
  editor.HandleKey(key::kBackspace);
  EXPECT_EQ(editor.HandleKey(key::kEnter), FormStep::kClosed);
}

// A refused value holds the focus for Tab and Down alike, and the check comes before the store:
// nothing is recorded until the value has become "12".
TEST_F(FormEditorTest, AnInvalidNumberKeepsTheFocus) {
  controls_ = {Field(ControlKind::kNumber, "[N]", 5, "12a"), Field(ControlKind::kString, "[S]", 5, ""), Button("OK")};
  FormEditor& editor = Make();
  editor.HandleKey(key::kTab);
  EXPECT_EQ(editor.Focus(), 0);
  editor.HandleKey(key::kDown);
  EXPECT_EQ(editor.Focus(), 0);
  EXPECT_TRUE(stored_.empty());
  editor.HandleKey(key::kBackspace);
  editor.HandleKey(key::kDown);
  EXPECT_EQ(editor.Focus(), 1);
  EXPECT_EQ(stored_, (std::vector<std::string>{"[N]=12"}));
}

// With other controls in the form, Enter on a field only moves on; it takes a second Enter, on the
// button, to end the dialog. A lone field closes on Enter instead.
TEST_F(FormEditorTest, EnterOnAFieldAmongOthersActsAsTab) {
  controls_ = {Field(ControlKind::kString, "[A]", 5, ""), Button("OK")};
  FormEditor& editor = Make();
  EXPECT_EQ(editor.HandleKey(key::kEnter), FormStep::kContinue);
  EXPECT_EQ(editor.Focus(), 1);
  EXPECT_EQ(editor.HandleKey(key::kEnter), FormStep::kButtonChosen);
}

TEST_F(FormEditorTest, CtrlEnterClosesFromAField) {
  controls_ = {Field(ControlKind::kString, "[A]", 5, "x"), Button("OK")};
  FormEditor& editor = Make();
  EXPECT_EQ(editor.HandleKey(key::kCtrlEnter), FormStep::kClosed);
}

TEST_F(FormEditorTest, ButtonsBeepOnEditingKeys) {
  controls_ = {Button("OK"), Button("Cancel")};
  FormEditor& editor = Make();
  // Nine keys that mean nothing to a button, each expected to beep once, which gives the count
  // below.
  for (std::uint16_t key : {key::kHome, key::kEnd, key::kLeft, key::kRight, key::kIns, key::kBackspace, key::kDel,
                            static_cast<std::uint16_t>('a'), key::F(2)}) {
    EXPECT_EQ(editor.HandleKey(key), FormStep::kContinue);
  }
  EXPECT_EQ(beeps_, 9);
}

TEST_F(FormEditorTest, EscAndCtrlX) {
  controls_ = {Button("OK")};
  // Both Make calls share the one editor_, so each result is used before the next call replaces
  // the editor.
  EXPECT_EQ(Make(false, true, false).HandleKey(key::kEsc), FormStep::kContinue);
  EXPECT_EQ(Make(false, true, true).HandleKey(key::kEsc), FormStep::kEscaped);
  // Goes to the editor made last. Ctrl+X only calls the quit hook; the form itself carries on.
  EXPECT_EQ(editor_->HandleKey(key::kCtrlX), FormStep::kContinue);
  EXPECT_EQ(quits_, 1);
}

TEST_F(FormEditorTest, RandomKeysKeepEveryFieldInItsBounds) {
  const std::vector<std::uint16_t> keys = {key::kEnter, key::kCtrlEnter, key::kTab, key::kUp, key::kDown,
                                           key::kHome, key::kEnd, key::kLeft, key::kRight, key::kIns,
                                           key::kBackspace, key::kDel, key::kSpace, key::kEsc, key::F(4),
                                           'a', 'Y', 'n', '7', '\\', 0xE9};
  // A fixed seed repeats the same numbers on each run, so a failure can be reproduced.
  std::mt19937 random(20261222);
  for (int round = 0; round < 60; ++round) {
    // Directory lengths run from 1 to 12 and number lengths from 1 to 6, so the starting value
    // "C:\A" can be longer than its field. The cursor bounds must hold from the start even then.
    controls_ = {Field(ControlKind::kDirectory, "[D]", 1 + static_cast<int>(random() % 12), "C:\\A"),
                 Field(ControlKind::kNumber, "[N]", 1 + static_cast<int>(random() % 6), "12"),
                 Field(ControlKind::kYesOrNo, "[Y]", 1, "Y"), Field(ControlKind::kCheckBox, "[C]", 1, "N"),
                 Button("OK")};
    // The index stays within 0 to 3, the four fields. The button is never locked, so there is
    // always a control that can take the focus.
    controls_[random() % 4].locked = (random() % 2) == 0;
    // Esc is among the keys, but with escape not allowed it does not end the round.
    FormEditor& editor = Make(random() % 2 == 0, random() % 2 == 0, false);
    for (int i = 0; i < 300; ++i) {
      const FormStep step = editor.HandleKey(keys[random() % keys.size()]);
      ASSERT_GE(editor.Focus(), 0);
      ASSERT_TRUE(At(editor.Focus()).Focusable());
      for (const DialogControl& control : controls_) {
        ASSERT_GE(control.position, 1);
        // The button's length is 2 and the fields have at least 1; the maximum keeps the upper
        // limit from falling below the first position.
        ASSERT_LE(control.position, std::max(control.length, 1));
        // The value is measured against kFieldValueLimit rather than the length, because insert
        // mode may make it longer than the field.
        ASSERT_LE(control.value.size(), kFieldValueLimit);
        if (control.kind == ControlKind::kYesOrNo || control.kind == ControlKind::kCheckBox) {
          ASSERT_TRUE(control.value == "Y" || control.value == "N") << control.value;
        }
      }
      // Ctrl+Enter, or Enter on the button, ends the form, and a finished form gets no more keys.
      // The next round builds a new one.
      if (step != FormStep::kContinue) break;
    }
  }
}

// 2147483647 is the largest signed 32-bit value, so one more is refused although it consists of
// digits only. A sign, a decimal point and the empty text are refused as well.
TEST(DialogNumberTest, DigitsOnlyAndWithinANumberVariable) {
  EXPECT_TRUE(IsDialogNumber("0"));
  EXPECT_TRUE(IsDialogNumber("2147483647"));
  EXPECT_FALSE(IsDialogNumber("2147483648"));
  EXPECT_FALSE(IsDialogNumber(""));
  EXPECT_FALSE(IsDialogNumber("1.5"));
  EXPECT_FALSE(IsDialogNumber("-3"));
  EXPECT_FALSE(IsDialogNumber("12a"));
}

}  // namespace
}  // namespace qm
