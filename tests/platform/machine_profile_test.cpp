/*
 * Feeds machine profiles written in TOML to the profile reader and checks either the MachineConfig
 * it fills in or the message it gives. Profiles given as text pass through Apply, while the file
 * tests write a real file and let the reader open it. A relative drive path is resolved against a
 * base folder and must be a directory there, so tests with named folders create them in a
 * TempFolder before applying the profile. Success and failure both come back in a ProfileResult,
 * and the config is worth reading as the profile's outcome once ok is true.
 */
#include "machine/machine_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qm {
namespace {

// A temporary folder, removed at the end of the test.
class TempFolder {
 public:
  // mkdtemp overwrites the six X's in place, so it needs a writable string. The path is stored
  // after success, so a failure leaves path_ empty.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmar-profile-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // The error_code overload reports a failed removal in its argument. The throwing one could end
  // the whole test run from inside a destructor. An empty path is skipped because no folder was
  // made.
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }
  // Missing parents are created too, so "profiles/games" makes both levels, and a folder that
  // already exists is no error.
  std::filesystem::path Make(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

// "test.toml" is the file name that error messages must start with; no such file is opened. With
// the default base, a drive path of "." means the current directory, so error cases can name a
// valid folder without creating one.
ProfileResult Apply(std::string_view text, MachineConfig& config, const std::filesystem::path& base = ".") {
  return ApplyMachineProfileText(text, "test.toml", base, config);
}

TEST(MachineProfile, GoodProfileSetsEveryFamily) {
  TempFolder folder;
  // The folders named by the [[drive]] tables have to exist first; a path that is no directory
  // would make the whole profile fail.
  folder.Make("cd");
  folder.Make("disk1");
  folder.Make("disk2");
  MachineConfig config;
  std::string text = R"(
[dos]
version = "5.0"
boot_drive = "D"
environment_size = 512

[country]
code = 49

[cpu]
class = "386"
coprocessor = false

[video]
adapter = "ega"
monochrome = true

[memory]
conventional_kb = 512
largest_free_kb = 300
extended_kb = 3072
cmos_extended_kb = 3072
xms = false
xms_free_kb = 0
ems = true
ems_version = "3.2"
ems_pages = 64
ems_free_pages = 40
ems_page_frame = 0xD000

[bios]
floppy_count = 2
floppy_types = [2, 3]
com_ports = [0x3F8]
lpt_ports = [0x378, 0x278]
enhanced_keyboard = false
micro_channel = true
phantom_b = false

[devices]
mouse = false
ansi = true
append = true
assign = true
share = true
mscdex = false
netware = true
dnet = true
mouse_buttons = 3

[environment]
PATH = "C:\\DOS;C:\\WINDOWS"
path_ext = "x"
TEMP = ""
BLASTER = "A220 I5 D1"

[clock]
start = 1993-11-05T14:30:15

[[drive]]
letter = "d"
path = "cd"
kind = "cdrom"
label = "PRODUCT"

[[drive]]
letter = "A:"
path = "disk1"
media = ["disk2"]
capacity = 1457664

[[drive]]
letter = "N"
path = "cd"
kind = "remote"
rights = 7
ready = false
)";
  // The folder is passed as the base, so path = "cd" becomes the cd folder inside it.
  ProfileResult result = Apply(text, config, folder.Path());
  ASSERT_TRUE(result.ok) << result.error;
  const MachineFacts& facts = config.facts;
  EXPECT_EQ(facts.dos.major, 5);
  EXPECT_EQ(facts.dos.minor, 0);
  EXPECT_EQ(facts.dos.bootDrive, 'D');
  EXPECT_EQ(config.environment.BlockSize(), 512u);
  EXPECT_EQ(facts.country.code, 49);
  EXPECT_EQ(facts.cpu.processorClass, ProcessorClass::k80386);
  EXPECT_FALSE(facts.cpu.coprocessor);
  EXPECT_EQ(facts.video.adapter, VideoAdapter::kEga);
  EXPECT_TRUE(facts.video.monochrome);
  EXPECT_EQ(facts.memory.conventionalKb, 512);
  // The profile gives KB but the config keeps 16-byte paragraphs, 64 to the KB: 300 KB becomes
  // 19200.
  EXPECT_EQ(facts.memory.largestFreeParagraphs, 300 * 64);
  EXPECT_EQ(facts.memory.extendedKb, 3072);
  EXPECT_FALSE(facts.memory.xms);
  EXPECT_TRUE(facts.memory.ems);
  // In BCD each decimal digit takes four bits, so "3.2" is 0x32, with the major version in the
  // high half.
  EXPECT_EQ(facts.memory.emsVersionBcd, 0x32);
  EXPECT_EQ(facts.memory.emsTotalPages, 64);
  EXPECT_EQ(facts.memory.emsFreePages, 40);
  EXPECT_EQ(facts.memory.emsPageFrame, 0xD000);
  EXPECT_EQ(facts.bios.floppyCount, 2);
  ASSERT_TRUE(facts.bios.floppyTypes.has_value());
  // The profile lists CMOS type numbers: 2 is the 1.2 MB drive and 3 the 720 KB one, in drive
  // order.
  EXPECT_EQ((*facts.bios.floppyTypes)[0], FloppyType::k1200K);
  EXPECT_EQ((*facts.bios.floppyTypes)[1], FloppyType::k720K);
  // Ports fill the four slots from the front and the rest stay 0, so one listed COM port gives one
  // address and three zeros.
  EXPECT_EQ(facts.bios.comPorts, (std::array<std::uint16_t, 4>{0x3F8, 0, 0, 0}));
  EXPECT_EQ(facts.bios.lptPorts, (std::array<std::uint16_t, 4>{0x378, 0x278, 0, 0}));
  EXPECT_FALSE(facts.bios.enhancedKeyboard);
  EXPECT_TRUE(facts.bios.microChannel);
  EXPECT_FALSE(config.phantomDriveB);
  EXPECT_FALSE(facts.devices.mouse);
  EXPECT_EQ(facts.devices.mouseButtons, 3);
  EXPECT_TRUE(facts.devices.ansi && facts.devices.append && facts.devices.assign && facts.devices.share);
  EXPECT_FALSE(facts.devices.mscdex);
  EXPECT_TRUE(facts.devices.netware && facts.devices.dnet);
  // The profile is a raw C++ string, so its doubled backslashes reach the TOML parser, which turns
  // each pair into one. The doubled ones here are halved by the C++ compiler, and both sides end
  // up with C:\DOS.
  EXPECT_EQ(config.environment.Get("PATH"), "C:\\DOS;C:\\WINDOWS");
  EXPECT_EQ(config.environment.Get("PATH_EXT"), "x");  // names are upper-cased, as SET does
  EXPECT_EQ(config.environment.Get("TEMP"), std::nullopt);
  EXPECT_EQ(config.environment.Get("BLASTER"), "A220 I5 D1");
  EXPECT_EQ(config.environment.Get("COMSPEC"), "C:\\COMMAND.COM");  // untouched defaults stay
  ASSERT_TRUE(config.calendarStart.has_value());
  EXPECT_EQ(*config.calendarStart, (CalendarTime{1993, 11, 5, 14, 30, 15, 0}));

  // The profile's three tables give exactly three drives. They are written in the order D, A, N,
  // with "d" in lower case and "A:" with a colon, yet are found under plain capital letters.
  ASSERT_EQ(config.drives.size(), 3u);
  const HostDrive* a = FindDrive(config, 'A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind, DriveKind::kFloppy);  // the default kind of A:
  // The drive's own path is disk 0 and the entries of media follow it, so one extra disk makes
  // two.
  ASSERT_EQ(a->media.size(), 2u);
  EXPECT_EQ(a->media[0], folder.Path() / "disk1");
  EXPECT_EQ(a->media[1], folder.Path() / "disk2");
  EXPECT_EQ(a->capacity, 1457664u);
  const HostDrive* d = FindDrive(config, 'D');
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, DriveKind::kCdRom);
  EXPECT_EQ(d->label, "PRODUCT");
  const HostDrive* n = FindDrive(config, 'N');
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, DriveKind::kRemote);
  // ready = false keeps the drive in the list but leaves no disk in it, so there is no current
  // medium index.
  EXPECT_EQ(n->currentMedium, std::nullopt);
  // Network rights are stored by drive letter in the machine facts and not in the HostDrive; N is
  // index 13.
  EXPECT_EQ(facts.networkRights['N' - 'A'], 7);
  EXPECT_EQ(config.drives.front().letter, 'A');  // kept in letter order
}

// The minor version is a two-digit number, and a single digit counts as tens: "6.2" is 6.20 and
// gives 20, while "2.11" gives 11. Reading the part after the point as a plain integer would turn
// 6.2 into 6.02.
TEST(MachineProfile, VersionsReadAsDosAnswersThem) {
  struct Case {
    const char* text;
    int major;
    int minor;
  } cases[] = {{"6.22", 6, 22}, {"6.2", 6, 20}, {"3.31", 3, 31}, {"7.10", 7, 10}, {"20.0", 20, 0}, {"2.11", 2, 11}};
  for (const Case& c : cases) {
    auto version = ParseDosVersion(c.text);
    ASSERT_TRUE(version.has_value()) << c.text;
    EXPECT_EQ(version->major, c.major) << c.text;
    EXPECT_EQ(version->minor, c.minor) << c.text;
  }
  // Both parts and the point are required. Three minor digits, a trailing letter and a sign are
  // refused, and so are the majors 1 and 100, although 20 is accepted above.
  for (const char* bad : {"", "6", "6.", ".22", "6.222", "1.0", "x.1", "6.2a", "100.1", "-6.2"}) {
    EXPECT_FALSE(ParseDosVersion(bad).has_value()) << bad;
  }
}

struct ErrorCase {
  // Becomes the last part of the test's name, so it must be unique in the list and use just
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // Not owned: the text must stay alive until the test has run, which string literals do by
  // themselves.
  const char* text;
  // Counted from 1, with blank lines included.
  int line;
  const char* says;  // a part of the message
};

class ProfileErrors : public testing::TestWithParam<ErrorCase> {};

// A value of 1100 characters overflows the default environment. The string lives at namespace
// scope because ErrorCase keeps just the pointer from c_str(), which would dangle if it came from
// a temporary.
const std::string kFullEnvironment = "[environment]\nBIG = \"" + std::string(1100, 'x') + "\"\n";
const std::string kShrunkEnvironment =
    "[dos]\nenvironment_size = 160\n[environment]\nBIG = \"" + std::string(200, 'x') + "\"\n";

TEST_P(ProfileErrors, NameTheLineAndLeaveTheConfigAlone) {
  const ErrorCase& c = GetParam();
  MachineConfig config;
  MachineConfig before = config;
  ProfileResult result = Apply(c.text, config);
  ASSERT_FALSE(result.ok);
  std::string prefix = "test.toml:" + std::to_string(c.line) + ": ";
  EXPECT_EQ(result.error.substr(0, prefix.size()), prefix) << result.error;
  EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
  // A message has to stay on one line, even when the profile text it quotes from has several.
  EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  // Nothing of the profile was applied.
  EXPECT_EQ(config.facts.cpu.processorClass, before.facts.cpu.processorClass);
  // A few members stand for the whole config: a fact from [cpu], one from [dos], the environment
  // strings and the number of drives.
  EXPECT_EQ(config.facts.dos.major, before.facts.dos.major);
  EXPECT_EQ(config.environment.Strings(), before.environment.Strings());
  EXPECT_EQ(config.drives.size(), before.drives.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileErrors,
    testing::Values(
        ErrorCase{"Syntax", "[cpu]\nclass = \"486\"\ncoprocessor = \n", 3, ""},
        ErrorCase{"UnknownTable", "[cpu]\nclass = \"386\"\n[sound]\nblaster = true\n", 3, "unknown table [sound]"},
        ErrorCase{"UnknownKey", "[cpu]\nclass = \"386\"\nspeed = 33\n", 3, "unknown key \"speed\" in [cpu]"},
        ErrorCase{"UnknownTopKey", "\nversion = \"6.22\"\n", 2, "unknown key \"version\""},
        ErrorCase{"TableAsValue", "dos = 5\n", 1, "\"dos\" must be a table"},
        ErrorCase{"WrongType", "[cpu]\nclass = \"386\"\ncoprocessor = \"yes\"\n", 3, "[cpu] coprocessor: expected true or false"},
        ErrorCase{"BadProcessor", "[cpu]\n\nclass = \"686\"\n", 3, "\"686\" is not one of"},
        ErrorCase{"BadAdapter", "[video]\nadapter = \"svga\"\n", 2, "[video] adapter"},
        ErrorCase{"BadVersion", "[dos]\nversion = 6.22\n", 2, "[dos] version: expected a text"},
        ErrorCase{"BadVersionText", "[dos]\nversion = \"six\"\n", 2, "is not a version"},
        ErrorCase{"OutOfRange", "[memory]\nconventional_kb = 1024\n", 2, "1024 is out of range (16 to 640)"},
        ErrorCase{"FreeAboveConventional", "[memory]\nlargest_free_kb = 600\nconventional_kb = 512\n", 2,
                  "more than the conventional memory"},
        ErrorCase{"UpperCaseLength", "[country]\nuppercase = [1, 2, 3]\n", 2, "128 character codes"},
        ErrorCase{"FloppyType", "[bios]\nfloppy_types = [4, 5]\n", 2, "a CMOS type is"},
        ErrorCase{"TooManyPorts", "[bios]\ncom_ports = [1, 2, 3, 4, 5]\n", 2, "up to 4 port addresses"},
        ErrorCase{"ClockOffset", "[clock]\nstart = 1994-01-01T10:00:00Z\n", 2, "without an offset"},
        ErrorCase{"ClockYear", "[clock]\nstart = 1975-01-01T10:00:00\n", 2, "from 1980 to 2099"},
        ErrorCase{"ProgramsAllowNotBool", "[programs]\nallow_host = 1\n", 2, "[programs] allow_host: expected true or false"},
        ErrorCase{"ProgramsTimeLimit", "[programs]\ntime_limit = 0\n", 2, "[programs] time_limit: 0 is out of range"},
        ErrorCase{"ProgramsUnknownKey", "[programs]\nshell = true\n", 2, "unknown key \"shell\" in [programs]"},
        ErrorCase{"EnvironmentFull", kFullEnvironment.c_str(), 2, "out of environment space"},
        ErrorCase{"EnvironmentShrunk", kShrunkEnvironment.c_str(), 2, "strings do not fit"},
        ErrorCase{"EnvironmentBadName", "[environment]\n\"A=B\" = \"x\"\n", 2, "not a name DOS can keep"},
        ErrorCase{"EnvironmentNotText", "[environment]\nPATH = 5\n", 2, "[environment] PATH: expected a text"},
        ErrorCase{"EnvironmentNotCp437", "[environment]\nEURO = \"5 \xE2\x82\xAC\"\n", 2, "code page 437"},
        ErrorCase{"DriveLetter", "[[drive]]\nletter = \"1\"\npath = \".\"\n", 2, "is not a drive letter"},
        ErrorCase{"DriveMissingDirectory", "[[drive]]\nletter = \"D\"\npath = \"no/such/folder\"\n", 3, "is not a directory"},
        ErrorCase{"DriveWithoutPath", "\n[[drive]]\nletter = \"D\"\n", 2, "needs a path"},
        ErrorCase{"DriveKind", "[[drive]]\nletter = \"D\"\npath = \".\"\nkind = \"zip\"\n", 4, "is not one of fixed"},
        ErrorCase{"MediaOnFixed", "[[drive]]\nletter = \"D\"\npath = \".\"\nmedia = [\".\"]\n", 4, "only a floppy drive"},
        ErrorCase{"LongLabel", "[[drive]]\nletter = \"D\"\npath = \".\"\nlabel = \"TWELVE_CHARS\"\n", 4, "at most 11"},
        ErrorCase{"DriveTwice", "[[drive]]\nletter = \"D\"\npath = \".\"\n[[drive]]\nletter = \"d\"\npath = \".\"\n", 4,
                  "defined twice"},
        ErrorCase{"UnknownDriveKey", "[[drive]]\nletter = \"D\"\npath = \".\"\nsize = 5\n", 4, "unknown key \"size\""},
        ErrorCase{"DriveNotArrayOfTables", "drive = 5\n", 1, "[[drive]] tables"},
        ErrorCase{"MediaNotAList", "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = \".\"\n", 4,
                  "[[drive]] media: expected a list of host directories or { path, label } tables"},
        ErrorCase{"MediumNotText", "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = [\".\", 5]\n", 4,
                  "[[drive]] media: expected a text"},
        ErrorCase{"MediumWithoutPath", "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = [{ label = \"X\" }]\n", 4,
                  "[[drive]] media: a disk written as a table needs a path"},
        ErrorCase{"MediumMissingDirectory",
                  "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = [{ path = \"no/such/folder\" }]\n", 4,
                  "[[drive]] media path: \"./no/such/folder\" is not a directory"},
        ErrorCase{"MediumUnknownKey",
                  "[[drive]]\nletter = \"A\"\npath = \".\"\n[[drive.media]]\npath = \".\"\n\nsize = 5\n", 7,
                  "unknown key \"size\" in a disk of [[drive]] media (path, label)"},
        ErrorCase{"MediumLongLabel",
                  "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = [{ path = \".\", label = \"TWELVE_CHARS\" }]\n", 4,
                  "[[drive]] media label: a volume label has at most 11 characters"},
        ErrorCase{"MediumLabelNotText",
                  "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = [{ path = \".\", label = 7 }]\n", 4,
                  "[[drive]] media label: expected a text"},
        ErrorCase{"MediumLabelNotCp437",
                  "[[drive]]\nletter = \"A\"\npath = \".\"\nmedia = [{ path = \".\", label = \"\xE2\x82\xAC\" }]\n", 4,
                  "code page 437"},
        ErrorCase{"LabelledMediaOnFixed",
                  "[[drive]]\nletter = \"D\"\npath = \".\"\nmedia = [{ path = \".\", label = \"X\" }]\n", 4,
                  "only a floppy drive"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(MachineProfile, ProgramsAllowHostExecutablesAndSetTheTimeLimit) {
  MachineConfig config;
  // The starting values are checked first, since the test would prove nothing if they already
  // matched the profile: host programs are off until a profile allows them, and the limit is 60
  // seconds.
  EXPECT_FALSE(config.programs.allowHostPrograms);
  EXPECT_EQ(config.programs.timeLimitSeconds, 60u);
  ProfileResult result = Apply("[programs]\nallow_host = true\ntime_limit = 5\n", config);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(config.programs.allowHostPrograms);
  EXPECT_EQ(config.programs.timeLimitSeconds, 5u);
}

TEST(MachineProfile, MediaArePathsOrTablesWithTheirOwnLabels) {
  TempFolder folder;
  for (const char* name : {"a1", "a2", "a3", "a4", "b1", "b2", "c1", "c2"}) folder.Make(name);
  MachineConfig config;
  // A disk can be a plain path, an inline table or a [[drive.media]] table. The last form belongs
  // to the [[drive]] above it, so it has to stand before the next drive begins. C: must say kind =
  // "floppy", because other kinds of drive may not list media.
  ProfileResult result = Apply(R"(
[[drive]]
letter = "A"
path = "a1"
label = "SET"
media = ["a2", { path = "a3", label = "Disk 3" }, { path = "a4" }]

[[drive]]
letter = "B"
path = "b1"

[[drive.media]]
label = "B_TWO"
path = "b2"

[[drive]]
letter = "C"
kind = "floppy"
path = "c1"
media = ["c2"]
)",
                               config, folder.Path());
  ASSERT_TRUE(result.ok) << result.error;
  using Labels = std::vector<std::optional<std::string>>;
  // Labels run parallel to the folders, with slot 0 for the drive's own path. A: has four folders
  // and four slots, of which just "Disk 3" is filled. C: has two folders but an empty label list,
  // so code that looks up a label by disk index must allow for a list shorter than media.
  struct Expected {
    char letter;
    std::vector<std::string> folders;
    Labels labels;
  } expected[] = {
      {'A', {"a1", "a2", "a3", "a4"}, Labels{std::nullopt, std::nullopt, "Disk 3", std::nullopt}},
      {'B', {"b1", "b2"}, Labels{std::nullopt, "B_TWO"}},
      {'C', {"c1", "c2"}, Labels{}},  // plain paths only: no labels of their own
  };
  for (const Expected& e : expected) {
    const HostDrive* drive = FindDrive(config, e.letter);
    ASSERT_NE(drive, nullptr) << e.letter;
    std::vector<std::filesystem::path> media;
    for (const std::string& name : e.folders) media.push_back(folder.Path() / name);
    EXPECT_EQ(drive->media, media) << e.letter;
    EXPECT_EQ(drive->mediaLabels, e.labels) << e.letter;
  }
  // The drive's label stays on the drive and is not copied into the slot of its first disk.
  EXPECT_EQ(FindDrive(config, 'A')->label, "SET");
}

TEST(MachineProfile, FileErrorsNameTheFile) {
  TempFolder folder;
  std::filesystem::path file = folder.Path() / "machine.toml";
  std::ofstream(file) << "[cpu]\nclass = \"486\"\n\n[video]\nadapter = \"tandy\"\n";
  MachineConfig config;
  ProfileResult result = ApplyMachineProfileFile(file, config);
  ASSERT_FALSE(result.ok);
  // rfind with start position 0 can match just at the beginning, so this tests that the message
  // starts with the full path and line.
  EXPECT_EQ(result.error.rfind(file.string() + ":5: [video] adapter", 0), 0u) << result.error;
  // A file that cannot be opened has no line to blame, so the message goes straight from the file
  // name to the reason.
  ProfileResult missing = ApplyMachineProfileFile(folder.Path() / "none.toml", config);
  ASSERT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("none.toml: cannot read the machine profile"), std::string::npos) << missing.error;
  std::filesystem::path huge = folder.Path() / "huge.toml";
  // One long comment line is valid TOML, so its size of 1,100,003 bytes is the reason for the
  // refusal.
  std::ofstream(huge) << "# " << std::string(1100000, 'x') << "\n";
  ProfileResult tooLarge = ApplyMachineProfileFile(huge, config);
  ASSERT_FALSE(tooLarge.ok);
  EXPECT_NE(tooLarge.error.find("huge.toml: too large"), std::string::npos) << tooLarge.error;
}

TEST(MachineProfile, RelativeDrivePathsAreTakenFromTheProfilesFolder) {
  TempFolder folder;
  folder.Make("profiles/games");
  std::filesystem::path file = folder.Path() / "profiles" / "machine.toml";
  // "games" exists beside the profile and not in the test's current directory, so the path
  // resolves just when the profile's own folder is the base.
  std::ofstream(file) << "[[drive]]\nletter = \"G\"\npath = \"games\"\n";
  MachineConfig config;
  ProfileResult result = ApplyMachineProfileFile(file, config);
  ASSERT_TRUE(result.ok) << result.error;
  const HostDrive* g = FindDrive(config, 'G');
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->media.at(0), folder.Path() / "profiles" / "games");
  // Without a kind, G: becomes a fixed disk, whereas A: in the first test became a floppy drive.
  EXPECT_EQ(g->kind, DriveKind::kFixed);
}

TEST(MachineProfile, TheExampleProfileReads) {
  MachineConfig config;
  ProfileResult result = ApplyMachineProfileFile(QUILLMAR_EXAMPLE_PROFILE, config);
  ASSERT_TRUE(result.ok) << result.error;
  // The example spells out the defaults, and changes only what it says it changes.
  MachineConfig defaults;
  // The DOS version is compared with fixed numbers but most other facts with a fresh
  // MachineConfig. Changing one of those defaults in the code therefore fails here until the
  // example profile is changed to match.
  EXPECT_EQ(config.facts.dos.major, 6);
  EXPECT_EQ(config.facts.dos.minor, 22);
  EXPECT_EQ(config.facts.cpu.processorClass, defaults.facts.cpu.processorClass);
  EXPECT_EQ(config.facts.video.adapter, defaults.facts.video.adapter);
  EXPECT_EQ(config.facts.memory.extendedKb, defaults.facts.memory.extendedKb);
  EXPECT_EQ(config.facts.memory.largestFreeParagraphs, defaults.facts.memory.largestFreeParagraphs);
  EXPECT_EQ(config.facts.bios.comPorts, defaults.facts.bios.comPorts);
  EXPECT_EQ(config.environment.Get("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(config.environment.Get("BLASTER"), "A220 I5 D1 T4");
}

}  // namespace
}  // namespace qm
