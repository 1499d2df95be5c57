/*
 * Checks how a catalog looks up messages in an index and text area, fills in placeholders and
 * wraps lines for display. MakeImage lays the messages out as a module does, MakeCatalog loads
 * that image, and the tests then fetch with GetMessage or GetMessageLines. Numbered supplies
 * filler messages in which a test replaces the ones it cares about. WrapMessageLine is also tested
 * directly through a table of cases.
 */
#include "messages/message_catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Builds an index and text area from message lines, the way a module holds them.
struct ModuleImage {
  std::vector<std::uint8_t> index;
  std::vector<std::uint8_t> text;
};

// Each index entry is the text offset and the line count, both 16 bits with the low byte first.
// With "message 0" as the first message, its length byte and nine characters put message 1 at
// offset 10. Lines must stay within 255 characters and offsets within 65535, since larger values
// would be cut off silently here.
ModuleImage MakeImage(const std::vector<std::vector<std::string>>& messages) {
  ModuleImage image;
  for (const auto& lines : messages) {
    std::size_t offset = image.text.size();
    image.index.push_back(static_cast<std::uint8_t>(offset & 0xFF));
    image.index.push_back(static_cast<std::uint8_t>(offset >> 8));
    image.index.push_back(static_cast<std::uint8_t>(lines.size() & 0xFF));
    image.index.push_back(static_cast<std::uint8_t>(lines.size() >> 8));
    for (const std::string& line : lines) {
      image.text.push_back(static_cast<std::uint8_t>(line.size()));
      image.text.insert(image.text.end(), line.begin(), line.end());
    }
  }
  return image;
}

// The image is destroyed on return while the catalog lives on, so a catalog that merely pointed
// into these vectors would be left dangling.
MessageCatalog MakeCatalog(std::vector<std::vector<std::string>> messages) {
  ModuleImage image = MakeImage(messages);
  MessageCatalog catalog;
  catalog.Load(image.index, image.text);
  return catalog;
}

// The count must be at least 5, because messages 2 and 4 are overwritten without a check. Those
// two supply the yes and no letters.
std::vector<std::vector<std::string>> Numbered(int count) {
  std::vector<std::vector<std::string>> messages;
  for (int i = 0; i < count; ++i) messages.push_back({"message " + std::to_string(i)});
  messages[2] = {"Y"};
  messages[4] = {"N"};
  return messages;
}

TEST(MessageCatalog, YesAndNoLettersComeFromMessagesTwoAndFour) {
  auto messages = Numbered(222);
  messages[2] = {"Ja"};
  messages[4] = {"Nein"};
  MessageCatalog catalog = MakeCatalog(messages);
  // The letter is the first character of the message, so a translated "Ja" gives J.
  EXPECT_EQ(catalog.YesLetter(), 'J');
  EXPECT_EQ(catalog.NoLetter(), 'N');
  EXPECT_EQ(catalog.MessageCount(), 222);
}

TEST(MessageCatalog, NumberOutsideTheModuleYieldsMessage165) {
  auto messages = Numbered(222);
  messages[165] = {"Unrecognized error"};
  MessageCatalog catalog = MakeCatalog(messages);
  // Numbers run from 0 to 221, so 222 is the first one outside.
  EXPECT_EQ(catalog.GetMessage(222), "Unrecognized error");
  EXPECT_EQ(catalog.GetMessage(-1), "Unrecognized error");
  EXPECT_EQ(catalog.GetMessage(221), "message 221");
}

TEST(MessageCatalog, GetMessageYieldsOnlyTheFirstLine) {
  auto messages = Numbered(10);
  messages[7] = {"first", "second", "third"};
  MessageCatalog catalog = MakeCatalog(messages);
  EXPECT_EQ(catalog.GetMessage(7), "first");
  EXPECT_EQ(catalog.GetMessageLines(7, 80), (std::vector<std::string>{"first", "second", "third"}));
}

TEST(MessageCatalog, PlaceholdersTakeTheirArgumentsAndInsertedTextIsNotScannedAgain) {
  auto messages = Numbered(10);
  messages[5] = {"Drive %1 of %2; 100% sure %x"};
  MessageCatalog catalog = MakeCatalog(messages);
  // The first argument is itself "%2" and must stay as inserted. A percent sign not followed by a
  // digit is ordinary text.
  EXPECT_EQ(catalog.GetMessage(5, {"%2", "B"}), "Drive %2 of B; 100% sure %x");
}

TEST(MessageCatalog, MissingArgumentIsReportedWithTheFetchThatAsked) {
  auto messages = Numbered(10);
  messages[5] = {"needs %3"};
  MessageCatalog catalog = MakeCatalog(messages);
  std::vector<bool> reports;
  catalog.SetMissingArgumentHandler([&](bool fromGetMessage) { reports.push_back(fromGetMessage); });
  EXPECT_EQ(catalog.GetMessage(5, {"a"}), "needs ");
  EXPECT_EQ(catalog.GetMessageLines(5, 80, {"a"}), std::vector<std::string>{"needs "});
  // The missing argument leaves an empty string in both results. The handler runs once per fetch,
  // with true for GetMessage and false for GetMessageLines.
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST(MessageCatalog, DamagedIndexNeverReadsOutsideTheTextArea) {
  ModuleImage image = MakeImage(Numbered(6));
  // Entry 5 begins at index byte 20. Its offset becomes FFF0 hex, or 65520, against a text area of
  // 44 bytes, and the fetch must yield an empty string.
  image.index[4 * 5] = 0xF0;  // message 5 points far past the text
  image.index[4 * 5 + 1] = 0xFF;
  image.text.back() = 0;
  image.text[image.text.size() - 9] = 200;  // a length byte running past the end
  MessageCatalog catalog;
  catalog.Load(image.index, image.text);
  EXPECT_EQ(catalog.GetMessage(5), "");
  EXPECT_LE(catalog.GetMessage(4).size(), image.text.size());
}

struct WrapCase {
  const char* name;
  std::string line;
  int width;
  std::vector<std::string> pieces;
};

// A second letter for the tail of a line shows which side of the break each character came from.
std::string Letters(std::size_t n, char c = 'x') { return std::string(n, c); }

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksAsWindowsShowIt) { EXPECT_EQ(WrapMessageLine(GetParam().line, GetParam().width), GetParam().pieces); }

// At width 76 the search for a blank starts at index 70, and 16 steps down bring it to 54, where
// the line is cut if none was found. A blank is dropped only when the break falls on it; in
// BlankTooFarBack it stays at the end of the first piece. The case names become test names, so
// they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(
        // A blank at index 62 of a 100-character line, width 76: split there, blank dropped.
        WrapCase{"BlankAt62", Letters(62) + " " + Letters(37, 'y'), 76, {Letters(62), Letters(37, 'y')}},
        // No blank at all: the first piece is 54 characters and nothing is lost.
        WrapCase{"NoBlank", Letters(100), 76, {Letters(54), Letters(46)}},
        // A blank at index 53 lies beyond the 16-step search: cut before index 54.
        WrapCase{"BlankTooFarBack", Letters(53) + " " + Letters(46), 76, {Letters(53) + " ", Letters(46)}},
        // The blank at the first looked-at index (width - 6).
        WrapCase{"BlankAt74Width80", Letters(74) + " " + Letters(20), 80, {Letters(74), Letters(20)}},
        WrapCase{"ShortLineUntouched", "short", 76, {"short"}},
        WrapCase{"ExactlyWidth", Letters(78), 78, {Letters(78)}},
        WrapCase{"Empty", "", 80, {""}}),
    [](const auto& info) { return info.param.name; });

TEST(MessageCatalog, WrapsEveryLineToTheBorderWidth) {
  auto messages = Numbered(10);
  messages[6] = {Letters(62) + " " + Letters(37), "tail"};
  MessageCatalog catalog = MakeCatalog(messages);
  // The pieces of a wrapped line take its place in the result, and the message's next line follows
  // them as a separate entry.
  EXPECT_EQ(catalog.GetMessageLines(6, MessageWidth(2)),
            (std::vector<std::string>{Letters(62), Letters(37), "tail"}));
  EXPECT_EQ(MessageWidth(0), 80);
  EXPECT_EQ(MessageWidth(1), 78);
}

TEST(MessageCatalog, LongExpansionsAreCutToTheLineBuffer) {
  auto messages = Numbered(10);
  messages[5] = {"%1%1"};
  MessageCatalog catalog = MakeCatalog(messages);
  // The two insertions would give 600 characters; the result is cut to the limit instead of
  // failing or growing.
  EXPECT_EQ(catalog.GetMessage(5, {Letters(300)}).size(), kMessageLineLimit);
}

}  // namespace
}  // namespace qm
