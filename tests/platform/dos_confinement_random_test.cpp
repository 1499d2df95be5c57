// Many generated DOS paths, none of which may touch anything outside the drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "dos_test_support.h"
#include "machine/dos_path.h"
#include "machine/dos_wildcard.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Every entry below a folder with its kind and content.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // The keys are relative and the map sorts them, so two snapshots compare equal whatever order
  // the host lists its entries in.
  std::map<std::string, std::string> out;
  // With an error code the iterator turns into the end iterator on failure, so an unreadable
  // folder ends the walk instead of throwing.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string key = fs::relative(it->path(), root).string();
    // The status of the link itself is needed here. Following it would record the target's kind
    // and hide a link that was replaced by a real file.
    auto status = it->symlink_status();
    if (fs::is_symlink(status)) {
      out[key] = "link:" + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (fs::is_directory(status)) {
      out[key] = "dir";
    } else {
      out[key] = "file:" + test::ReadHostFile(it->path());
    }
  }
  return out;
}

// Joins one start and one to four parts, with a forward slash for about one separator in four. A
// start of C: with the parts .. and SECRET.TXT gives C:..\SECRET.TXT, which is relative to the
// current directory.
std::string RandomPath(std::mt19937& rng) {
  // Some parts name entries and links the test creates, others are wildcards or too long for 8.3.
  // Those listed twice are drawn twice as often.
  static const char* kParts[] = {"..",     ".",       "SUB",        "sub",  "OUT",    "OUTDIR",
                                 "LINK",   "NEW.TXT", "SECRET.TXT", "etc",  "passwd", "*",
                                 "?.TXT",  "",        "A+B",        "TOOLONGNAME",    "x.y",
                                 "NEW.TXT", "DIR",    "SUB",        "LINK", "A.DAT",  ".."};
  static const char* kStarts[] = {"", "C:", "C:\\", "\\", "/", "c:/", "D:\\"};
  std::uniform_int_distribution<std::size_t> start(0, std::size(kStarts) - 1);
  std::uniform_int_distribution<std::size_t> part(0, std::size(kParts) - 1);
  std::uniform_int_distribution<int> count(1, 4);
  std::uniform_int_distribution<int> sep(0, 3);
  std::string path = kStarts[start(rng)];
  int n = count(rng);
  for (int i = 0; i < n; ++i) {
    if (i > 0) path += sep(rng) == 0 ? "/" : "\\";
    path += kParts[part(rng)];
  }
  return path;
}

TEST(ConfinementRandom, NoGeneratedPathReachesOutside) {
  test::TempDir root;
  fs::path outside = root / "outside";
  fs::path drive = root / "c";
  // These names also occur among the random parts, so a path that escaped would hit a real file
  // and change the snapshot.
  test::WriteHostFile(outside / "SECRET.TXT", "secret");
  test::WriteHostFile(outside / "etc" / "passwd", "root");
  test::WriteHostFile(root / "SECRET.TXT", "top");
  fs::create_directories(drive / "SUB");
  // OUTDIR and OUT lead out of the drive, while LINK stays inside it and has to keep working.
  fs::create_directory_symlink(outside, drive / "OUTDIR");
  fs::create_symlink(outside / "SECRET.TXT", drive / "OUT");
  fs::create_directory_symlink(drive / "SUB", drive / "LINK");
  fs::create_directory_symlink("..", drive / "SUB" / "sub");  // leads back to the root: inside

  auto before = Snapshot(outside);
  // This file lies beside the outside folder, one level above the drive, so the snapshot does not
  // cover it.
  auto beforeTop = test::ReadHostFile(root / "SECRET.TXT");

  DosFileSystem dos;
  dos.SetDrive(test::MakeDrive('C', drive));
  dos.SelectDrive('C');
  // A fixed seed repeats the same run with the same standard library. The distributions may give
  // other numbers with another one.
  std::mt19937 rng(20240607);
  const std::uint8_t data[] = {'d', 'o', 's'};
  int succeeded = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string a = RandomPath(rng);
    std::string b = RandomPath(rng);
    // Each operation gets 166 or 167 turns. State carries over between them: a directory change in
    // one round moves the relative paths of later rounds.
    switch (i % 9) {
      case 0:
        if (auto h = dos.Create(a)) {
          dos.Write(*h, data);
          dos.Close(*h);
          ++succeeded;
        }
        break;
      case 1:
        if (auto h = dos.Open(a, DosAccess::kReadWrite)) {
          dos.Write(*h, data);
          dos.Close(*h);
          ++succeeded;
        }
        break;
      case 2: succeeded += dos.MakeDirectory(a) == DosError::kNone; break;
      case 3: dos.Delete(a); break;
      case 4: dos.RemoveDirectory(a); break;
      case 5: dos.Rename(a, b); break;
      case 6: dos.SetAttributes(a, kDosAttrReadOnly | kDosAttrHidden); break;
      case 7: dos.ChangeDirectory(a); break;
      // CreateUnique leaves its new file open, so without the close handles would pile up over the
      // run.
      case 8: if (auto u = dos.CreateUnique(a)) dos.Close(u->handle); break;
    }
    // TRUENAME never names anything above the root, and only 8.3 names.
    if (auto t = dos.TrueName(a)) {
      ASSERT_EQ(t->rfind("C:\\", 0) == 0 || t->rfind("D:\\", 0) == 0, true) << *t;
      EXPECT_EQ(t->find(".."), std::string::npos) << a << " -> " << *t;
    }
  }
  // The walk did reach the drive itself, through links that stay inside too.
  EXPECT_GT(succeeded, 25);
  EXPECT_EQ(Snapshot(outside), before);
  EXPECT_EQ(test::ReadHostFile(root / "SECRET.TXT"), beforeTop);
  // The links themselves are still in place, untouched.
  EXPECT_TRUE(fs::is_symlink(drive / "OUTDIR"));
  EXPECT_TRUE(fs::is_symlink(drive / "OUT"));
}

TEST(ConfinementRandom, ParsedPathsHoldOnlyDosNames) {
  std::mt19937 rng(7);
  // Zero is left out, so the generated paths hold no embedded terminator.
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<int> length(0, 40);
  // Stands in for the current directory of whichever drive the path names, so relative paths can
  // be parsed without a drive.
  auto here = [](char) { return std::string("\\DIR"); };
  for (int i = 0; i < 3000; ++i) {
    std::string path;
    int n = length(rng);
    for (int j = 0; j < n; ++j) {
      int c = byte(rng);
      // Bias towards separators, dots and colons so that structure appears.
      if (c < 40) c = "\\/.:"[c % 4];
      path += static_cast<char>(c);
    }
    auto parsed = ParseDosPath(path, 'C', here, true);
    // Refusing a path is a correct outcome. The rules below hold for the paths that are accepted.
    if (!parsed) continue;
    EXPECT_LE(parsed->Text().size(), kDosMaxPath);
    for (std::size_t k = 0; k < parsed->components.size(); ++k) {
      bool last = k + 1 == parsed->components.size();
      EXPECT_TRUE(ToFcbName(parsed->components[k], last).has_value()) << parsed->components[k];
      EXPECT_NE(parsed->components[k], "..");
      EXPECT_NE(parsed->components[k], ".");
    }
  }
}

}  // namespace
}  // namespace qm
