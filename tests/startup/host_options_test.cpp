/*
 * Feeds word lists to ParseHostOptions in the test process and checks how they are split between
 * the host's options and the words left for the installer. A good list gives ok and filled
 * options; the tests assert ok before they look at a field and print error as the reason if it is
 * false. A bad list gives ok false and a one-line error, and those cases stand in a table behind
 * one parameterized test. The help and version texts are checked only for their fixed parts.
 */
#include "startup/host_options.h"

#include <gtest/gtest.h>

#include <cctype>

namespace qm {
namespace {

using Words = std::vector<std::string>;

TEST(HostOptions, InstallerWordsPassThroughInOrderAndUntouched) {
  // Two leading dashes mark a host option. A single dash, a slash, a lone "-" and even an empty
  // word are the installer's, with case and backslashes kept.
  Words words = {"-V", "-?", "/X", "-DG2c:\\log.txt", "ON", "DRIVE", "d", "SPEAK", "GERMAN", "-", "", "setup.inf",
                 "--"};
  HostOptionsResult result = ParseHostOptions(words);
  ASSERT_TRUE(result.ok) << result.error;
  // The lone "--" at the end ends the host options and is not a word itself.
  words.pop_back();
  EXPECT_EQ(result.options.installerWords, words);
}

TEST(HostOptions, HostOptionsAreTakenOutWhereverTheyStand) {
  // A value may be the next word or follow the first "=" of the same word. In
  // --drive=d:=/media/cd,cdrom the value is therefore d:=/media/cd,cdrom; the colon after the
  // letter may be there or not, and the letter is stored in upper case.
  HostOptionsResult result = ParseHostOptions(
      {"-X", "--headless", "PROD.001", "--keys", "Enter \"C:\\GAMES\" Esc", "--drive", "C=/tmp/c,fixed,label=HARD DISK",
       "ON", "--drive=d:=/media/cd,cdrom", "DRIVE", "--media", "A=/tmp/disk2", "--media=a=/tmp/disk3", "C",
       "--screen-log", "run.log", "--real-time", "--record-keys=keys.txt", "--machine", "m.toml",
       "--allow-host-programs"});
  ASSERT_TRUE(result.ok) << result.error;
  const HostOptions& options = result.options;
  // DRIVE and C stay installer words although they look like parts of a drive option: the options
  // before them already have their values.
  EXPECT_EQ(options.installerWords, (Words{"-X", "PROD.001", "ON", "DRIVE", "C"}));
  const HostMachineRequest& machine = options.machine;
  EXPECT_TRUE(machine.headless);
  EXPECT_TRUE(machine.realTime);
  EXPECT_TRUE(machine.allowHostPrograms);
  EXPECT_EQ(machine.keys, "Enter \"C:\\GAMES\" Esc");
  ASSERT_EQ(machine.drives.size(), 2u);
  EXPECT_EQ(machine.drives[0].letter, 'C');
  EXPECT_EQ(machine.drives[0].directory, "/tmp/c");
  EXPECT_EQ(machine.drives[0].kind, DriveKind::kFixed);
  EXPECT_EQ(machine.drives[0].label, "HARD DISK");
  EXPECT_EQ(machine.drives[1].letter, 'D');
  EXPECT_EQ(machine.drives[1].directory, "/media/cd");
  EXPECT_EQ(machine.drives[1].kind, DriveKind::kCdRom);
  EXPECT_EQ(machine.drives[1].label, std::nullopt);
  // --drive and --media may be repeated, and for one letter the folders are kept in the order
  // given. --machine and --keys may not, as the table of bad cases shows.
  ASSERT_EQ(machine.media.size(), 2u);
  EXPECT_EQ(machine.media[0].letter, 'A');
  EXPECT_EQ(machine.media[0].directory, "/tmp/disk2");
  EXPECT_EQ(machine.media[1].directory, "/tmp/disk3");
  EXPECT_EQ(machine.screenLog, "run.log");
  EXPECT_EQ(machine.recordKeys, "keys.txt");
  EXPECT_EQ(machine.profile, "m.toml");
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
}

TEST(HostOptions, ALoneDoubleDashEndsTheHostOptions) {
  // After the "--", --keys is a plain word, so it sets no keys and takes no value.
  HostOptionsResult result = ParseHostOptions({"--headless", "--", "--keys", "x", "-V"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.options.machine.headless);
  EXPECT_FALSE(result.options.machine.keys.has_value());
  EXPECT_EQ(result.options.installerWords, (Words{"--keys", "x", "-V"}));
}

TEST(HostOptions, ValuesAreTakenLiterally) {
  // An option that needs a value takes the next word whatever it looks like. The first --headless
  // becomes the key text and only the second is the option, without which --keys would be refused;
  // -V becomes the log's name and so does not reach the installer.
  HostOptionsResult result = ParseHostOptions({"--keys", "--headless", "--headless", "--screen-log", "-V"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.options.machine.keys, "--headless");
  EXPECT_EQ(result.options.machine.screenLog, "-V");
  EXPECT_TRUE(result.options.installerWords.empty());
  HostOptionsResult empty = ParseHostOptions({"--keys=", "--headless"});
  ASSERT_TRUE(empty.ok) << empty.error;
  // An empty key text counts as given, which differs from an optional without a value. An empty
  // --machine= is an error instead.
  EXPECT_EQ(empty.options.machine.keys, "");
  EXPECT_TRUE(empty.options.machine.headless);
}

TEST(HostOptions, DriveDirectoriesMayHoldCommas) {
  // Only a last part that is a known kind or a label is split off. From /srv/a,b,ram the ram goes
  // and b stays; in /srv/c,d the d is no kind, so the whole text is the directory.
  HostOptionsResult result = ParseHostOptions({"--drive", "E=/srv/a,b,ram", "--drive", "F=/srv/c,d"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.options.machine.drives[0].directory, "/srv/a,b");
  EXPECT_EQ(result.options.machine.drives[0].kind, DriveKind::kRam);
  EXPECT_EQ(result.options.machine.drives[1].directory, "/srv/c,d");
  EXPECT_EQ(result.options.machine.drives[1].kind, std::nullopt);
}

TEST(HostOptions, MediaTakeALabelOfTheirOwn) {
  struct Case {
    const char* value;
    const char* directory;
    // Expected in code page 437 bytes while value is UTF-8: ö becomes 94h and ß E1h. The e of that
    // label has a literal of its own, since the hex escape before it would take it in as one more
    // digit.
    std::optional<std::string> label;
  } cases[] = {
      {"A=/tmp/disk2", "/tmp/disk2", std::nullopt},
      {"A=/tmp/disk2,label=DISK 2", "/tmp/disk2", "DISK 2"},
      {"b:=/tmp/d,LABEL=Größe", "/tmp/d", "Gr\x94\xE1" "e"},  // code page 437
      {"A=/srv/a,b,label=X", "/srv/a,b", "X"},                 // commas in the directory
      {"A=/srv/a,cdrom", "/srv/a,cdrom", std::nullopt},        // no kind for a disk: part of the directory
  };
  for (const Case& c : cases) {
    HostOptionsResult result = ParseHostOptions({"--media", c.value});
    ASSERT_TRUE(result.ok) << c.value << ": " << result.error;
    ASSERT_EQ(result.options.machine.media.size(), 1u);
    EXPECT_EQ(result.options.machine.media[0].directory, c.directory) << c.value;
    EXPECT_EQ(result.options.machine.media[0].label, c.label) << c.value;
  }
}

TEST(HostOptions, HelpAndVersion) {
  HostOptionsResult help = ParseHostOptions({"--help", "-V"});
  ASSERT_TRUE(help.ok) << help.error;
  EXPECT_TRUE(help.options.help);
  HostOptionsResult version = ParseHostOptions({"--version"});
  ASSERT_TRUE(version.ok) << version.error;
  EXPECT_TRUE(version.options.version);
  std::string usage = HostUsage("quillmar");
  for (const char* part : {"Usage: quillmar [host options] [installer words ...]", "--drive L=DIR[,KIND][,label=LABEL]",
                           "--media L=DIR[,label=LABEL]", "Insert:A:2", "Eject:A", "--machine FILE", "--headless", "--keys", "--keys-file FILE",
                           "--screen-log FILE", "--real-time", "--record-keys FILE", "--help", "--version",
                           "Examples:"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(HostVersion("quillmar").rfind("quillmar " QUILLMAR_VERSION_TEXT " (installer version ", 0), 0u);
}

// A word list that must be refused, and a piece that its message must contain; the rest of the
// message is left open.
struct BadCase {
  Words words;
  const char* says;
};

class BadHostOptions : public testing::TestWithParam<BadCase> {};

TEST_P(BadHostOptions, GetOneLineNamingTheOption) {
  HostOptionsResult result = ParseHostOptions(GetParam().words);
  ASSERT_FALSE(result.ok);
  EXPECT_NE(result.error.find(GetParam().says), std::string::npos) << result.error;
  // The line break is not part of the error, so the message can be put into a line of the caller's
  // own.
  EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
}

// Some cases stand at an edge. TWELVE_CHARS has 12 characters, one above the limit; E2 82 AC is
// the euro sign in UTF-8, which code page 437 lacks; --drives shows that a near miss is not taken
// for --drive; and --keys= given twice is a repeat although both values are empty.
INSTANTIATE_TEST_SUITE_P(
    Table, BadHostOptions,
    testing::Values(BadCase{{"--bogus"}, "unknown host option --bogus"},
                    BadCase{{"--help=foo"}, "--help takes no value (see --help)"},
                    BadCase{{"--real-time=maybe"}, "--real-time takes no value"},
                    BadCase{{"-V", "--drives=C=/x"}, "unknown host option --drives"},
                    BadCase{{"--drive"}, "--drive needs a value"},
                    BadCase{{"--headless", "--keys-file"}, "--keys-file needs a value"},
                    BadCase{{"--machine="}, "--machine needs a value"},
                    BadCase{{"--drive", "C"}, "--drive \"C\": expected L=DIR[,KIND][,label=LABEL]"},
                    BadCase{{"--drive", "C="}, "--drive \"C=\": expected"},
                    BadCase{{"--drive", "1=/x"}, "--drive \"1=/x\": expected"},
                    BadCase{{"--drive", "CD=/x"}, "--drive \"CD=/x\": expected"},
                    BadCase{{"--drive", "C=/x,cdrom,floppy"}, "the drive kind is given twice"},
                    BadCase{{"--drive", "C=/x,label=A,label=B"}, "the label is given twice"},
                    BadCase{{"--drive", "C=/x,label="}, "1 to 11 characters"},
                    BadCase{{"--drive", "C=/x,label=TWELVE_CHARS"}, "1 to 11 characters"},
                    BadCase{{"--drive", "C=/x,label=\xE2\x82\xAC"}, "code page 437"},
                    BadCase{{"--media", "A"}, "--media \"A\": expected L=DIR"},
                    BadCase{{"--media", "A=,label=X"}, "--media \"A=,label=X\": expected L=DIR[,label=LABEL]"},
                    BadCase{{"--media", "A=/x,label=A,label=B"}, "--media \"A=/x,label=A,label=B\": the label is given twice"},
                    BadCase{{"--media", "A=/x,label="}, "--media \"A=/x,label=\": a volume label has 1 to 11 characters"},
                    BadCase{{"--media", "A=/x,label=TWELVE_CHARS"}, "1 to 11 characters"},
                    BadCase{{"--media", "A=/x,label=\xE2\x82\xAC"}, "--media \"A=/x,label=\xE2\x82\xAC\": the label has characters that code page 437"},
                    BadCase{{"--machine", "a.toml", "--machine", "b.toml"}, "--machine is given more than once"},
                    BadCase{{"--headless", "--keys", "a", "--keys=b"}, "--keys is given more than once"},
                    BadCase{{"--headless", "--keys=", "--keys="}, "--keys is given more than once"},
                    BadCase{{"--keys", "Enter"}, "--keys is for headless runs"},
                    BadCase{{"--keys-file", "k.txt"}, "--keys-file is for headless runs"},
                    BadCase{{"--headless", "--keys", "a", "--keys-file", "b"}, "cannot be used together"}),
    [](const testing::TestParamInfo<BadCase>& info) {
      // The words themselves, as a test name of letters and digits.
      std::string name = std::to_string(info.index) + "_";
      // Test names must be unique and may not hold signs such as "-" or "=". The index in front
      // keeps words apart that differ only in such signs: the first case becomes 0___bogus_.
      for (const std::string& word : info.param.words) {
        // The cast is needed for the bytes above 7Fh in the label cases, as isalnum is undefined
        // for negative values.
        for (char c : word) name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
        name.push_back('_');
      }
      return name;
    });

}  // namespace
}  // namespace qm
