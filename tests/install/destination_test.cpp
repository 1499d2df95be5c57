// Where members go: the installation directory, the library's destination
// entries in their three forms, and the "to" directories of queue statements.
#include <gtest/gtest.h>

#include "install_test_support.h"

namespace qm::install_test {
namespace {

// Entry 1 a full path, 2 from the root of the installation drive, 3 below
// the installation directory, 4 with a variable in it.
LibraryHeader DestinationHeader() { return Header({"C:\\SHARED", "\\WINDOWS", "DOCS\\HELP", "[String2]\\LIB"}); }

// The list is built anew on every call: once for the library and again whenever Bytes looks up an
// expected content. The contents therefore have to come out the same each time, which is why Noise
// gets fixed seeds.
std::vector<Member> PlacedMembers() {
  return {
      Member{.name = "PLAIN.TXT", .bytes = Prose(300, 'p'), .groups = {7}},
      Member{.name = "FULL.DLL", .bytes = Noise(2500, 1), .destination = 1},
      Member{.name = "ROOT.INI", .bytes = Prose(80, 'i'), .destination = 2},
      Member{.name = "BELOW.HLP", .bytes = Noise(700, 2), .groups = {7}, .destination = 3},
      Member{.name = "VAR.LIB", .bytes = Prose(40, 'v'), .destination = 4},
  };
}

class DestinationRun : public InstallRun {
 protected:
  void SetUp() override {
    // The tests install to D: while entry 1 names C:, so a full path and a path from the root of
    // the installation drive end on different drives.
    Machine("", {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}, TestDriveSpec{'D'}});
    Library(PlacedMembers(), DestinationHeader());
  }
  std::string Bytes(const std::string& name) {
    for (const Member& m : PlacedMembers()) {
      if (m.name == name) return m.bytes;
    }
    // An unknown name gives an empty string, so a misspelt name in ExpectAt is compared with empty
    // contents.
    return {};
  }
  void ExpectAt(char drive, const std::string& relative, const std::string& name) {
    EXPECT_EQ(HostText(drive, relative + "/" + name), Bytes(name)) << drive << ":" << relative << "/" << name;
  }
};

TEST_F(DestinationRun, StoredDestinationsInTheirThreeForms) {
  // \WINDOWS takes only the drive of D:\APP and becomes D:\WINDOWS, while DOCS\HELP is added to
  // the whole directory. Entry 4 becomes EXT\LIB once String2 is filled in, has no leading
  // backslash, and so also lands below D:\APP.
  Product(Lines({"[InstallationDirectory] := D:\\APP", "[String2] := EXT", "QueAllFiles",
                 "GetQuedFiles NoInterruption"}));
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  ExpectAt('D', "APP", "PLAIN.TXT");
  ExpectAt('C', "SHARED", "FULL.DLL");
  ExpectAt('D', "WINDOWS", "ROOT.INI");
  ExpectAt('D', "APP/DOCS/HELP", "BELOW.HLP");
  ExpectAt('D', "APP/EXT/LIB", "VAR.LIB");
  EXPECT_EQ(HostNames('D', "APP"), (std::vector<std::string>{"DOCS", "EXT", "PLAIN.TXT"}));
  EXPECT_EQ(HostNames('C', "SHARED"), (std::vector<std::string>{"FULL.DLL"}));
}

TEST_F(DestinationRun, ToDirectoriesOfEachStatementKeepTheirMembers) {
  // PLAIN.TXT is queued twice and the later statement wins, so FIRST is never made. FULL.DLL is
  // copied by both runs: to C:\SECOND in the first, then to its stored C:\SHARED.
  Product(Lines({"[InstallationDirectory] := D:\\APP",
                 "QueFiles to FIRST",
                 "PLAIN.TXT",
                 "EndQueFiles",
                 "QueFiles noinquiry to C:\\SECOND",
                 "FULL.DLL",
                 "EndQueFiles",
                 "QueFileGroup 7 to THIRD\\DEEP",  // PLAIN.TXT moves along with group 7
                 "GetQuedFiles NoInterruption",
                 // The copy run forgot the "to" directories: stored destinations again.
                 "QueFiles",
                 "FULL.DLL",
                 "EndQueFiles",
                 "GetQuedFiles NoInterruption"}));
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  EXPECT_FALSE(HostExists('D', "APP/FIRST/PLAIN.TXT"));
  ExpectAt('D', "APP/THIRD/DEEP", "PLAIN.TXT");
  ExpectAt('D', "APP/THIRD/DEEP", "BELOW.HLP");
  ExpectAt('C', "SECOND", "FULL.DLL");
  ExpectAt('C', "SHARED", "FULL.DLL");
  EXPECT_FALSE(HostExists('D', "WINDOWS"));
  EXPECT_FALSE(HostExists('D', "APP/DOCS"));
}

TEST_F(DestinationRun, ToDirectoryOfAnEarlierStatementStaysWithItsMembers) {
  // ROOT.INI has \WINDOWS stored, but TWO replaces it, and TWO must not reach back to PLAIN.TXT.
  Product(Lines({"[InstallationDirectory] := D:\\APP", "QueFiles to ONE", "PLAIN.TXT", "EndQueFiles",
                 "QueFiles to TWO", "ROOT.INI", "EndQueFiles", "GetQuedFiles NoInterruption"}));
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  ExpectAt('D', "APP/ONE", "PLAIN.TXT");
  ExpectAt('D', "APP/TWO", "ROOT.INI");
  EXPECT_EQ(HostNames('D', "APP"), (std::vector<std::string>{"ONE", "TWO"}));
}

TEST_F(DestinationRun, QueAllFilesToOneDirectoryOverridesTheEntries) {
  Product(Lines({"[InstallationDirectory] := D:\\APP", "[String2] := EXT", "QueAllFiles to C:\\ALL",
                 "GetQuedFiles NoInterruption"}));
  EXPECT_EQ(Run(), 31) << machine_->Diagnostics();
  EXPECT_EQ(HostNames('C', "ALL"),
            (std::vector<std::string>{"BELOW.HLP", "FULL.DLL", "PLAIN.TXT", "ROOT.INI", "VAR.LIB"}));
  for (const Member& m : PlacedMembers()) ExpectAt('C', "ALL", m.name);
  // No member goes below the installation directory, so it is not even created.
  EXPECT_FALSE(HostExists('D', "APP"));
}

TEST_F(DestinationRun, ToWithoutADirectoryIsError2011) {
  // This replaces the machine from SetUp, because the error screen needs a key. The library has to
  // be supplied again for the new machine.
  Machine("Enter", {TestDriveSpec{'C'}, TestDriveSpec{'D'}});
  Library(PlacedMembers(), DestinationHeader());
  Product(Lines({"[InstallationDirectory] := D:\\APP", "QueFiles to", "PLAIN.TXT", "EndQueFiles", "Beep"}));
  // The exit code is 31 as in the successful runs, so only the message and the Beep that was never
  // reached show that the script stopped.
  EXPECT_EQ(Run({}), 31);
  EXPECT_TRUE(Shown("On script line 2 we had a problem:\nError Code 2011")) << Screens();
  EXPECT_TRUE(seen_.empty());
  EXPECT_FALSE(HostExists('D', "APP"));
}

}  // namespace
}  // namespace qm::install_test
