// The input box's line editor, key by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/presenter.h"
#include "tui/line_editor.h"

namespace qm {
namespace {

// Defaults give the plain case: letters stay as typed and Esc does not end the editing.
LineEditor Editor(std::string_view text, int length, bool upperCase = false, bool allowEscape = false) {
  LineEditorOptions options;
  options.upperCase = upperCase;
  options.allowEscape = allowEscape;
  return LineEditor(text, length, options);
}

void Type(LineEditor& editor, std::string_view text) {
  // Expects kContinue for each character, so typing alone never ends the editing, not even in a
  // full field.
  for (char c : text) EXPECT_EQ(editor.HandleKey(static_cast<unsigned char>(c)), EditStep::kContinue);
}

// Positions count from 0 here, unlike in a form's fields. Trailing blanks do not count as text, so
// "ABC" with two blanks starts at 3. A full field of 8 starts on cell 7, and text longer than the
// field is cut to fit.
TEST(LineEditorTest, StartsAfterTheCurrentTextAndAtMostOnTheLastCell) {
  EXPECT_EQ(Editor("", 8).Position(), 0);
  EXPECT_EQ(Editor("ABC  ", 8).Position(), 3);
  EXPECT_EQ(Editor("ABCDEFGH", 8).Position(), 7);
  LineEditor cut = Editor("ABCDEFGHIJ", 4);
  EXPECT_EQ(cut.Cells(), "ABCD");
  EXPECT_EQ(cut.Position(), 3);
}

TEST(LineEditorTest, TypedCharactersOverwriteAndStopOnTheLastCell) {
  LineEditor editor = Editor("WXYZ", 5);
  editor.HandleKey(key::kHome);
  Type(editor, "ab");
  EXPECT_EQ(editor.Cells(), "abYZ ");
  EXPECT_EQ(editor.Position(), 2);
  // "c" and "d" take cells 2 and 3; "e", "f" and "g" all fall on cell 4, where the last one stays.
  Type(editor, "cdefg");
  EXPECT_EQ(editor.Cells(), "abcdg");
  EXPECT_EQ(editor.Position(), 4);
}

TEST(LineEditorTest, UpperCaseWhenAsked) {
  LineEditor editor = Editor("", 6, true);
  Type(editor, "c:\\ab");
  EXPECT_EQ(editor.Text(), "C:\\AB");
}

TEST(LineEditorTest, BackspaceDeletesBeforeThePositionAndFillsTheEnd) {
  LineEditor editor = Editor("ABCDE", 6);
  // The cursor starts at 5, behind the "E", so two steps left put it on 3.
  editor.HandleKey(key::kLeft);
  editor.HandleKey(key::kLeft);  // on D
  // Takes the "C" at 2 and moves the cursor there; the cells behind it move up and a blank fills
  // the end, so the field keeps its six cells.
  editor.HandleKey(key::kBackspace);
  EXPECT_EQ(editor.Cells(), "ABDE  ");
  EXPECT_EQ(editor.Position(), 2);
  editor.HandleKey(key::kHome);
  editor.HandleKey(key::kBackspace);  // nothing before position 0
  EXPECT_EQ(editor.Cells(), "ABDE  ");
  EXPECT_EQ(editor.Position(), 0);
}

TEST(LineEditorTest, DelDeletesAtThePosition) {
  LineEditor editor = Editor("ABCDE", 5);
  editor.HandleKey(key::kHome);
  editor.HandleKey(key::kRight);
  // Takes the "B" under the cursor, which stays at 1 while the rest moves up.
  editor.HandleKey(key::kDel);
  EXPECT_EQ(editor.Cells(), "ACDE ");
  EXPECT_EQ(editor.Position(), 1);
}

TEST(LineEditorTest, CursorKeysStayInsideTheField) {
  LineEditor editor = Editor("AB", 4);
  EXPECT_EQ(editor.Position(), 2);
  // Only the first of the three has room to move, from 2 to 3; the others change nothing.
  editor.HandleKey(key::kRight);
  editor.HandleKey(key::kRight);
  editor.HandleKey(key::kRight);
  EXPECT_EQ(editor.Position(), 3);
  editor.HandleKey(key::kHome);
  editor.HandleKey(key::kLeft);
  EXPECT_EQ(editor.Position(), 0);
  editor.HandleKey(key::kEnd);
  EXPECT_EQ(editor.Position(), 2);
  // Fills the field, so End now has no free cell behind the text.
  Type(editor, "CD");
  editor.HandleKey(key::kEnd);  // after the last character would be outside: the last cell
  EXPECT_EQ(editor.Position(), 3);
}

// Only blanks at the end are removed; the leading blank and the one between the letters belong to
// the text.
TEST(LineEditorTest, EnterEndsWithTrailingBlanksRemoved) {
  LineEditor editor = Editor("", 10);
  Type(editor, " A B ");
  EXPECT_EQ(editor.HandleKey(key::kEnter), EditStep::kDone);
  EXPECT_EQ(editor.Text(), " A B");
}

TEST(LineEditorTest, EscEndsOnlyWhenEscapeIsAllowed) {
  LineEditor strict = Editor("X", 3, false, false);
  EXPECT_EQ(strict.HandleKey(key::kEsc), EditStep::kContinue);
  LineEditor lenient = Editor("X", 3, false, true);
  EXPECT_EQ(lenient.HandleKey(key::kEsc), EditStep::kEscaped);
}

// The editor does not ask the question itself. It reports the key and stays as it was, so the
// caller can go on with the same editor afterwards.
TEST(LineEditorTest, CtrlXAsksTheCallerAndKeepsTheText) {
  LineEditor editor = Editor("ABC", 3);
  EXPECT_EQ(editor.HandleKey(key::kCtrlX), EditStep::kQuitKey);
  EXPECT_EQ(editor.Cells(), "ABC");
}

TEST(LineEditorTest, ExtendedKeysWithoutMeaningChangeNothing) {
  LineEditor editor = Editor("ABC", 5);
  editor.HandleKey(key::F(3));
  editor.HandleKey(key::kPgDn);
  EXPECT_EQ(editor.Cells(), "ABC  ");
  EXPECT_EQ(editor.Position(), 3);
}

TEST(LineEditorTest, PasswordModeHidesEveryTypedCell) {
  LineEditor editor = Editor("", 6);
  Type(editor, "a b");
  const std::string shown = editor.Shown(true);
  // The blank between the letters is hidden like any other character, and only the unused cells
  // behind the text stay blank. Cells and text keep the real characters.
  EXPECT_EQ(shown, std::string(3, kPasswordCharacter) + "   ");
  EXPECT_EQ(editor.Shown(false), "a b   ");
  EXPECT_EQ(editor.Text(), "a b");
}

TEST(LineEditorTest, FieldOfOneCell) {
  LineEditor editor = Editor("A", 1, true);
  EXPECT_EQ(editor.Position(), 0);
  // Each character replaces the one before, as the first cell is also the last.
  Type(editor, "dx");
  EXPECT_EQ(editor.Text(), "X");
  // There is nothing before position 0, so Backspace cannot clear this field; Del can.
  editor.HandleKey(key::kBackspace);
  EXPECT_EQ(editor.Text(), "X");
  editor.HandleKey(key::kDel);
  EXPECT_EQ(editor.Text(), "");
}

}  // namespace
}  // namespace qm
