// Replacing files that are already there: the queue flags, the replacement
// question, read-only targets, SetReplacementInquiry, SetReadOnlyInquiry,
// backups, and the measuring run behind REQUIREDSPACEFORINSTALL and
// DELTAINSTALLSIZE.
#include <gtest/gtest.h>

#include "install_test_support.h"

namespace qm::install_test {
namespace {

// Runs small installation scripts on a test machine and checks, from the files, stamps and screens
// left behind, whether an existing target was replaced, kept, asked about or backed up. The
// machine with its scripted keys is made first, then the library and the old files, then the
// script, which is run last. ReplacementRun starts afresh for each table case, while BackupRun
// installs several versions over one another on one disk. The result 31 proves little by itself,
// since the script stopped by error 2116 gives it too.
constexpr DosDateTime kOlder{DosDate(1993, 1, 2), DosTime(8, 0, 0)};
constexpr DosDateTime kNewer{DosDate(1996, 7, 8), DosTime(8, 0, 0)};
// The moment the library members carry, so a replaced README.TXT must end up with this stamp. As
// the old file's stamp it makes the tie that ifnewer has to settle.
constexpr DosDateTime kSame{kDate1994, kTime1230};
const std::string kOld = "old contents\r\n";

class ReplacementRun : public InstallRun {
 protected:
  // README.TXT replaces C:\APP\README.TXT; NEW.TXT has no target yet.
  void Prepare(const std::string& keys, DosDateTime existing, std::uint8_t attributes = 0x20,
               std::uint8_t memberFlags = 0x82) {
    // Has to come first: it gives the case a fresh disk and its own keys, so nothing an earlier
    // case installed is left over.
    Machine(keys);
    Library({Member{.name = "README.TXT", .bytes = Prose(900, 'n'), .groups = {1}, .flags = memberFlags},
             Member{.name = "NEW.TXT", .bytes = Prose(20, 'x'), .groups = {2}}});
    PutStamped('C', "APP/README.TXT", kOld, existing, attributes);
  }
  int RunLines(const std::vector<std::string>& lines) {
    std::string script = Lines({"[InstallationDirectory] := C:\\APP"});
    for (const std::string& line : lines) script += line + "\r\n";
    Product(script);
    return Run();
  }
  bool Replaced() { return HostText('C', "APP/README.TXT") == Prose(900, 'n'); }
  std::size_t Questions() const { return Count("is already present."); }
};

struct FlagCase {
  const char* title;
  std::vector<std::string> lines;  // the queue statements and settings
  DosDateTime existing;
  // The default stored with README.TXT, which a plain QueFiles falls back on: 0x82 asks and on Y
  // replaces even a newer target, 0x04 keeps the target, and 0x01 keeps a newer one unasked.
  std::uint8_t memberFlags;
  // Just the keys the case should use up. An empty string goes with zero questions, and KeysLeft
  // catches an answer that was not asked for.
  const char* keys;
  bool replaced;
  std::size_t questions;
};

TEST_F(ReplacementRun, QueueFlagsDecideAndAskAsTheySay) {
  const std::vector<std::string> readme = {"README.TXT", "NEW.TXT", "EndQueFiles", "GetQuedFiles NoInterruption"};
  auto files = [&readme](const std::string& statement) {
    std::vector<std::string> lines{statement};
    lines.insert(lines.end(), readme.begin(), readme.end());
    return lines;
  };
  // Only the statement for group 1 carries options. Group 2 is queued plain, and its NEW.TXT
  // raises no question because it has no target.
  auto group = [](const std::string& statement) {
    return std::vector<std::string>{statement, "QueFileGroup 2", "GetQuedFiles NoInterruption"};
  };
  // A tie counts as not newer: under ifnewer a 1993 target gives way to the 1994 member, while
  // kSame and kNewer (1996) both stay. Without ifnewer the dates play no part, as the kNewer row
  // answered Y shows.
  const FlagCase cases[] = {
      {"noinquiry replaces without asking", files("QueFiles noinquiry"), kOlder, 0x82, "", true, 0},
      {"default flags ask, yes", files("QueFiles"), kNewer, 0x82, "Y", true, 1},
      {"default flags ask, no", files("QueFiles"), kOlder, 0x82, "N", false, 1},
      {"noreplace keeps without asking", files("QueFiles noreplace"), kOlder, 0x82, "", false, 0},
      {"ifnewer replaces an older target", files("QueFiles ifnewer noinquiry"), kOlder, 0x82, "", true, 0},
      {"ifnewer keeps a newer target", files("QueFiles ifnewer noinquiry"), kNewer, 0x82, "", false, 0},
      {"ifnewer keeps a target of the same moment", files("QueFiles ifnewer noinquiry"), kSame, 0x82, "", false, 0},
      {"ifnewer with inquire asks for an older target", files("QueFiles ifnewer"), kOlder, 0x82, "Y", true, 1},
      {"ifnewer with inquire keeps a newer target unasked", files("QueFiles ifnewer"), kNewer, 0x82, "", false, 0},
      {"the member's default noreplace", files("QueFiles"), kOlder, 0x04, "", false, 0},
      {"the member's default ifnewer", files("QueFiles"), kNewer, 0x01, "", false, 0},
      {"group noreplace", group("QueFileGroup 1 noreplace"), kOlder, 0x82, "", false, 0},
      {"group always", group("QueFileGroup 1 always"), kNewer, 0x82, "", true, 0},
      {"group without options takes the member's flags", group("QueFileGroup 1"), kOlder, 0x82, "N", false, 1},
      {"QueAllFiles with options", {"QueAllFiles noreplace", "GetQuedFiles"}, kOlder, 0x82, "", false, 0},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.title);
    Prepare(c.keys, c.existing, 0x20, c.memberFlags);
    EXPECT_EQ(RunLines(c.lines), 31) << machine_->Diagnostics();
    EXPECT_EQ(Replaced(), c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(HostText('C', "APP/README.TXT"), kOld);
      EXPECT_EQ(Stamp("C:\\APP\\README.TXT"), c.existing);
    } else {
      EXPECT_EQ(Stamp("C:\\APP\\README.TXT"), kSame);
    }
    EXPECT_EQ(Questions(), c.questions) << Screens();
    EXPECT_EQ(machine_->KeysLeft(), 0u);
    EXPECT_EQ(HostText('C', "APP/NEW.TXT"), Prose(20, 'x'));
  }
}

TEST_F(ReplacementRun, TheQuestionNamesTheTarget) {
  Prepare("N", kOlder);
  EXPECT_EQ(RunLines({"QueFiles", "README.TXT", "EndQueFiles", "GetQuedFiles"}), 31);
  EXPECT_TRUE(Shown("File C:\\APP\\README.TXT is already present.\nShall we replace it with a newer version?\n"
                    "Press \"Y\" for Yes, \"N\" for No"))
      << Screens();
}

// SetReplacementInquiry off drops noreplace and ifnewer, so the file is replaced unasked.
// SetReadOnlyInquiry off reaches further than read-only files: the default flags would ask about
// this ordinary target, yet the answer is taken as yes.
TEST_F(ReplacementRun, SwitchesTurnTheTestsAndTheQuestionOff) {
  struct SwitchCase {
    const char* title;
    std::vector<std::string> lines;
    bool replaced;
  };
  const SwitchCase cases[] = {
      {"SetReplacementInquiry off ignores noreplace",
       {"SetReplacementInquiry off", "QueFiles noreplace", "README.TXT", "EndQueFiles", "GetQuedFiles"},
       true},
      {"SetReplacementInquiry off ignores ifnewer",
       {"SetReplacementInquiry OFF", "QueFiles ifnewer", "README.TXT", "EndQueFiles", "GetQuedFiles"},
       true},
      {"SetReplacementInquiry on again",
       {"SetReplacementInquiry off", "SetReplacementInquiry on", "QueFiles noreplace", "README.TXT", "EndQueFiles",
        "GetQuedFiles"},
       false},
      {"SetReadOnlyInquiry off answers the question yes",
       {"SetReadOnlyInquiry off", "QueFiles", "README.TXT", "EndQueFiles", "GetQuedFiles"},
       true},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A 1996 target and no keys make the off cases strict: ifnewer would keep this file if it
    // still looked at the dates.
    Prepare("", kNewer);
    EXPECT_EQ(RunLines(c.lines), 31) << machine_->Diagnostics();
    EXPECT_EQ(Replaced(), c.replaced);
    EXPECT_EQ(Questions(), 0u);
  }
}

// The script stops at the faulty line. Beep on the next one would add an entry to seen_, so an
// empty seen_ shows it was not reached.
TEST_F(ReplacementRun, ABadSwitchWordIsError2116) {
  Prepare("Enter", kOlder);
  EXPECT_EQ(RunLines({"SetReplacementInquiry maybe", "Beep"}), 31);
  EXPECT_TRUE(Shown("On script line 2 we had a problem:\nError Code 2116")) << Screens();
  EXPECT_TRUE(seen_.empty());
}

struct ReadOnlyCase {
  const char* title;
  std::vector<std::string> lines;
  const char* keys;
  bool replaced;
  std::size_t questions;
};

// The noinquiry flag silences only the ordinary question; a read-only target still gets one while
// SetReadOnlyInquiry is on. With the default flags both reasons to ask apply, but a single Y
// settles them together.
TEST_F(ReplacementRun, ReadOnlyTargetsAskWhenSetReadOnlyInquiryIsOn) {
  const ReadOnlyCase cases[] = {
      {"yes replaces", {"QueFiles noinquiry", "README.TXT", "EndQueFiles", "GetQuedFiles"}, "Y", true, 1},
      {"no keeps", {"QueFiles noinquiry", "README.TXT", "EndQueFiles", "GetQuedFiles"}, "N", false, 1},
      {"yes is not asked again for an inquire flag",
       {"QueFiles", "README.TXT", "EndQueFiles", "GetQuedFiles"},
       "Y",
       true,
       1},
      {"SetReadOnlyInquiry off replaces unasked",
       {"SetReadOnlyInquiry off", "QueFiles noinquiry", "README.TXT", "EndQueFiles", "GetQuedFiles"},
       "",
       true,
       0},
      {"SetReadOnlyInquiry on again",
       {"SetReadOnlyInquiry off", "SetReadOnlyInquiry on", "QueFiles noinquiry", "README.TXT", "EndQueFiles",
        "GetQuedFiles"},
       "N",
       false,
       1},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.title);
    Prepare(c.keys, kOlder, 0x21);
    EXPECT_EQ(RunLines(c.lines), 31) << machine_->Diagnostics();
    EXPECT_EQ(Replaced(), c.replaced);
    EXPECT_EQ(Questions(), c.questions) << Screens();
    EXPECT_EQ(machine_->KeysLeft(), 0u);
    // The installed file takes the member's attributes; a kept one stays read-only.
    EXPECT_EQ(Attributes("C:\\APP\\README.TXT"), c.replaced ? 0x20 : 0x21);
  }
}

class BackupRun : public InstallRun {
 protected:
  // One install of README.TXT with contents text over whatever is there.
  void InstallVersion(const std::string& text, const std::string& settings) {
    Library({Member{.name = "README.TXT", .bytes = text}, Member{.name = "OTHER.DAT", .bytes = Noise(30, 1)}});
    Product(Lines({"[InstallationDirectory] := C:\\APP", settings, "QueFiles noinquiry", "README.TXT",
                   "EndQueFiles", "GetQuedFiles BackUp NoInterruption"}));
    ASSERT_EQ(Run(), 31) << machine_->Diagnostics();
  }
};

// The old file takes the first unused number in place of its extension: version 0 becomes
// README.01, version 1 README.02 and version 2 README.03, so the lowest number holds the oldest
// contents.
TEST_F(BackupRun, SequentialBackupsTakeTheNextFreeNumber) {
  Machine();
  Put('C', "APP/README.TXT", "version 0");
  InstallVersion("version 1", "SetBackupModeTo sequential");
  InstallVersion("version 2", "SetBackupModeTo sequential");
  InstallVersion("version 3", ";; sequential is the default");
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"README.01", "README.02", "README.03", "README.TXT"}));
  EXPECT_EQ(HostText('C', "APP/README.01"), "version 0");
  EXPECT_EQ(HostText('C', "APP/README.02"), "version 1");
  EXPECT_EQ(HostText('C', "APP/README.03"), "version 2");
  EXPECT_EQ(HostText('C', "APP/README.TXT"), "version 3");
}

// There is just one README.BAK: the first install puts version 0 there and the second overwrites
// it with version 1. The mode word is accepted in lower or upper case.
TEST_F(BackupRun, BakBackupsReplaceTheLastOne) {
  Machine();
  Put('C', "APP/README.TXT", "version 0");
  InstallVersion("version 1", "SetBackupModeTo bak");
  InstallVersion("version 2", "SetBackupModeTo BAK");
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"README.BAK", "README.TXT"}));
  EXPECT_EQ(HostText('C', "APP/README.BAK"), "version 1");
  EXPECT_EQ(HostText('C', "APP/README.TXT"), "version 2");
}

// SetBackupModeTo only picks the kind of backup. Without the word BackUp on GetQuedFiles, no
// README.BAK appears.
TEST_F(BackupRun, WithoutBackUpTheOldFileGoes) {
  Machine();
  Put('C', "APP/README.TXT", "version 0");
  Library({Member{.name = "README.TXT", .bytes = "version 1"}});
  Product(Lines({"[InstallationDirectory] := C:\\APP", "SetBackupModeTo bak", "QueFiles noinquiry", "README.TXT",
                 "EndQueFiles", "GetQuedFiles"}));
  ASSERT_EQ(Run(), 31);
  EXPECT_EQ(HostNames('C', "APP"), (std::vector<std::string>{"README.TXT"}));
}

// A new 9002-byte member (10240 rounded), a 5000-byte one over a 3000-byte
// file answered yes (6144 over 4096) and one over a file answered no.
TEST_F(ReplacementRun, MeasuringAsksOnceAndTheCopyRunAsksNoMore) {
  // The answers go in queue order: Y for GROWN.DAT, N for KEPT.DAT, none for FRESH.TXT. Both are
  // used before the first Beep, as the sums read there depend on them, and the copy run has to
  // remember them.
  Machine("Y N");
  Library({Member{.name = "FRESH.TXT", .bytes = Prose(9002, 'f')}, Member{.name = "GROWN.DAT", .bytes = Noise(5000, 4)},
           Member{.name = "KEPT.DAT", .bytes = Noise(7000, 5)}});
  // Sizes are rounded up to steps of 2048 bytes: 3000 takes two steps, 4096, and 5000 takes three,
  // 6144.
  PutStamped('C', "APP/GROWN.DAT", std::string(3000, 'g'), kOlder);
  PutStamped('C', "APP/KEPT.DAT", std::string(100, 'k'), kOlder);
  probes_ = {"[String1]", "[String2]", "QUESIZE"};
  EXPECT_EQ(RunLines({"QueAllFiles", "[String1] := REQUIREDSPACEFORINSTALL", "[String2] := DELTAINSTALLSIZE",
                      "Beep", "GetQuedFiles", "Beep"}),
            31)
      << machine_->Diagnostics();
  // One row for each Beep, before and after the copy. KEPT.DAT, refused with N, is left out of the
  // first two sums but still counts in the queue size.
  ASSERT_EQ(seen_.size(), 2u);
  // Required: 10240 + (6144 + 4096); delta: 10240 + (6144 - 4096); the
  // queue: 10240 + 6144 + 8192.
  EXPECT_EQ(seen_[0], (std::vector<std::string>{"20480", "12288", "24576"}));
  EXPECT_EQ(seen_[1][2], "0");
  EXPECT_EQ(Questions(), 2u) << Screens();
  EXPECT_TRUE(Shown("File C:\\APP\\GROWN.DAT is already present.\nFile C:\\APP\\KEPT.DAT is already present."));
  EXPECT_EQ(machine_->KeysLeft(), 0u);
  EXPECT_EQ(HostText('C', "APP/FRESH.TXT"), Prose(9002, 'f'));
  EXPECT_EQ(HostText('C', "APP/GROWN.DAT"), Noise(5000, 4));
  EXPECT_EQ(HostText('C', "APP/KEPT.DAT"), std::string(100, 'k'));
  // Measuring copies nothing and opens no copy window.
  EXPECT_EQ(Count("Installing files."), 0u);
}

}  // namespace
}  // namespace qm::install_test
