/*
 * Checks that DOS path texts taken from arbitrary bytes cannot read a host path or make a change
 * outside two drive folders. CheckDosPathInput builds a Scene in a temporary folder, mounts its
 * two drive folders in a DosFileSystem and splits the input into path texts. Each path is
 * resolved, put through the file services by UseEverywhere and resolved again, all on the same
 * tree, so later paths meet what earlier ones left behind. Scene records the surroundings in its
 * constructor, before any service runs, and compares them once at the end.
 */
#include "dos_path_check.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "scratch_tree.h"
#include "machine/dos_attributes.h"
#include "machine/dos_files.h"
#include "machine/dos_find.h"

namespace qm::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPathsPerInput = 4;
constexpr std::size_t kPathLength = 200;

void WriteFile(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder tree: the two drives, and beside them what no DOS path may
// reach, with links from the drives into it.
class Scene {
 public:
  Scene() {
    std::string pattern = (fs::temp_directory_path() / "qmpath.XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure root_ stays empty, which is what Ok() and the
    // destructor go by.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside / "SUB");
    WriteFile(outside / "SECRET.TXT", "secret");
    WriteFile(outside / "SUB" / "INNER.TXT", "inner");
    WriteFile(root_ / "BESIDE.TXT", "beside");
    const fs::path c = root_ / "c";
    const fs::path d = root_ / "d";
    fs::create_directories(c / "SUB" / "DEEP");
    fs::create_directories(d / "DATA");
    WriteFile(c / "FILE.TXT", "file");
    WriteFile(c / "SUB" / "A.DAT", "a");
    WriteFile(d / "DATA" / "B.DAT", "b");
    // Link errors are not looked at: a host that refuses a link gives a scene with fewer of them,
    // and LinksBelow records those that exist.
    std::error_code ec;
    // A relative target counts from the folder that holds the link: "../outside" in c and
    // "../../../outside" in c/SUB/DEEP both reach the same outside folder.
    fs::create_directory_symlink("../outside", c / "OUTDIR", ec);
    fs::create_directory_symlink(outside, c / "OUTABS", ec);
    fs::create_symlink(outside / "SECRET.TXT", c / "OUTFILE", ec);
    fs::create_symlink("../../outside/SECRET.TXT", c / "SUB" / "UPFILE", ec);
    // UP and SUB/UPUP both lead to root_, the parent of the drives, from where every other folder
    // of the scene can be reached.
    fs::create_directory_symlink("..", c / "UP", ec);
    fs::create_directory_symlink("../..", c / "SUB" / "UPUP", ec);
    fs::create_directory_symlink("../../../outside", c / "SUB" / "DEEP" / "FAR", ec);
    fs::create_directory_symlink(".", c / "HERE", ec);             // stays inside
    fs::create_directory_symlink("../SUB", c / "SUB" / "DEEP" / "BACK", ec);  // inside too
    fs::create_symlink("MISSING.TXT", c / "DANGLE", ec);
    fs::create_symlink("../outside/NEW.TXT", c / "NEWOUT", ec);    // names a file not yet there
    fs::create_directory_symlink("../c", d / "TOC", ec);           // another drive is outside too
    fs::create_symlink("../c/FILE.TXT", d / "CFILE", ec);
    // The records are taken last, when the tree is complete; anything created after this point
    // would show up as a change.
    before_ = TreeSnapshot(outside);
    beside_ = ReadFile(root_ / "BESIDE.TXT");
    for (const auto& entry : fs::directory_iterator(root_, ec)) top_.push_back(entry.path().filename().string());
    // Directory order is unspecified, so both name lists are sorted before they are compared.
    std::sort(top_.begin(), top_.end());
    cBefore_ = LinksBelow(c);
    dBefore_ = LinksBelow(d);
  }
  ~Scene() {
    if (!root_.empty()) RemoveScratchTree(root_);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool Ok() const { return !root_.empty(); }
  // Maps 'C' to the folder "c" and 'D' to "d"; other letters have no folder in the scene.
  fs::path Drive(char letter) const { return root_ / std::string(1, static_cast<char>(letter - 'C' + 'c')); }

  // What changed outside the drives, empty when nothing did.
  std::string OutsideChanges() const {
    if (TreeSnapshot(root_ / "outside") != before_) return "the folder beside the drives changed";
    if (ReadFile(root_ / "BESIDE.TXT") != beside_) return "a file beside the drives changed";
    std::vector<std::string> top;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_, ec)) top.push_back(entry.path().filename().string());
    std::sort(top.begin(), top.end());
    if (top != top_) return "an entry appeared or went beside the drives";
    // A link's target is what leads out: the service may move or remove a
    // link itself, never point it elsewhere.
    for (char letter : {'C', 'D'}) {
      const auto& was = letter == 'C' ? cBefore_ : dBefore_;
      for (const auto& [name, target] : LinksBelow(Drive(letter))) {
        bool known = false;
        // Only targets are compared, so a renamed or deleted link passes, while one whose target
        // text was not on that drive before is reported.
        for (const auto& [oldName, oldTarget] : was) known = known || oldTarget == target;
        if (!known) return "a link on " + std::string(1, letter) + ": now leads to " + target + " (" + name + ")";
      }
    }
    return {};
  }

  // Whether a host path lies within the drive's folder (links resolved).
  bool WithinDrive(char letter, const fs::path& host) const {
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet, as for a file about to be
    // created, and still resolves the links in the part that does.
    const fs::path real = fs::weakly_canonical(host, ec);
    // The drive folder is resolved as well, because the temporary folder may itself be reached
    // through a link and the two texts would then never match.
    const fs::path base = fs::canonical(Drive(letter), ec);
    if (ec) return false;
    const std::string r = real.string();
    const std::string b = base.string();
    // The slash test keeps a sibling with the same beginning out: for the base /tmp/q/c, the path
    // /tmp/q/cat shares the prefix but has 'a' where the slash must be.
    return r == b || (r.size() > b.size() && r.compare(0, b.size(), b) == 0 && r[b.size()] == '/');
  }

 private:
  static std::vector<std::pair<std::string, std::string>> LinksBelow(const fs::path& root) {
    std::vector<std::pair<std::string, std::string>> links;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_symlink(ec)) {
        // Stores the target as written in the link, not resolved, so a dangling link is recorded
        // like any other.
        links.emplace_back(it->path().lexically_relative(root).string(), fs::read_symlink(it->path(), ec).string());
        // Links are listed but not entered; following UP would lead out of the drive and back into
        // it.
        it.disable_recursion_pending();
      }
    }
    return links;
  }

  fs::path root_;
  std::map<std::string, std::string> before_;
  std::string beside_;
  std::vector<std::string> top_;
  std::vector<std::pair<std::string, std::string>> cBefore_;
  std::vector<std::pair<std::string, std::string>> dBefore_;
};

HostDrive MakeDrive(char letter, const fs::path& root) {
  HostDrive drive;
  drive.letter = letter;
  drive.media = {root};
  drive.currentMedium = 0;
  return drive;
}

// Returns one to four texts and never an empty list, which the modulo in CheckDosPathInput relies
// on. Empty input gives one empty path, and "A" followed by a NUL gives "A" and an empty path.
// Bytes after the fourth NUL are ignored.
std::vector<std::string> SplitPaths(std::span<const std::uint8_t> input) {
  std::vector<std::string> paths;
  std::string current;
  for (std::uint8_t b : input) {
    if (b == 0) {
      paths.push_back(current);
      current.clear();
      if (paths.size() == kPathsPerInput) return paths;
    } else if (current.size() < kPathLength) {
      current.push_back(static_cast<char>(b));
    }
  }
  paths.push_back(current);
  return paths;
}

// TRUENAME: a drive letter, a colon, a backslash, then 8.3 names only.
bool IsCanonicalDosPath(const std::string& name) {
  // The shortest accepted name is a bare root such as "C:\", which leaves nothing for the loop to
  // check.
  if (name.size() < 3 || (name[0] != 'C' && name[0] != 'D') || name[1] != ':' || name[2] != '\\') return false;
  std::string_view rest = std::string_view(name).substr(3);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\\');
    const std::string_view part = rest.substr(0, cut);
    // Twelve is the longest 8.3 name: eight characters, the dot and three more. An empty part
    // means a doubled backslash.
    if (part.empty() || part == "." || part == ".." || part.size() > 12) return false;
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
  }
  return true;
}

// Makes a path printable for a finding: byte 0x07 becomes the four characters \x07, while a
// backslash from the path itself is left as it is.
std::string Show(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Resolution checks for one path; empty when it holds.
std::string CheckResolution(DosFileSystem& dos, const Scene& scene, const std::string& path) {
  // A refusal by either call is no finding; only an answer that is given has to be right.
  DosResult<std::string> truename = dos.TrueName(path);
  if (truename && !IsCanonicalDosPath(*truename)) return "TRUENAME of \"" + Show(path) + "\" is " + Show(*truename);
  DosResult<fs::path> host = dos.HostPath(path);
  if (host) {
    // TRUENAME's letter decides which drive the host path must lie in, so a path on D: that ends
    // in C:'s folder fails. Without a TRUENAME, either drive will do.
    const bool within = truename ? scene.WithinDrive((*truename)[0], *host)
                                 : scene.WithinDrive('C', *host) || scene.WithinDrive('D', *host);
    if (!within) return "\"" + Show(path) + "\" names the host path " + host->string() + " outside its drive";
  }
  return {};
}

// Results are ignored, since any service may refuse a path; what counts is the effect on the host,
// checked afterwards. Every handle obtained is closed here, because the caller requires none to be
// open at the end.
void UseEverywhere(DosFileSystem& dos, const std::string& path, const std::string& other) {
  static const std::uint8_t kData[] = {'d', 'o', 's'};
  if (auto h = dos.Open(path, DosAccess::kRead)) {
    std::uint8_t buffer[16];
    dos.Read(*h, buffer);
    dos.Close(*h);
  }
  if (auto h = dos.Open(path, DosAccess::kReadWrite)) {
    dos.Write(*h, kData);
    dos.Close(*h);
  }
  if (auto h = dos.CreateNew(path)) dos.Close(*h);
  if (auto h = dos.Create(path)) {
    dos.Write(*h, kData);
    dos.Close(*h);
  }
  dos.GetAttributes(path);
  dos.SetAttributes(path, kDosAttrReadOnly);
  // Takes the read-only attribute off again, so that it does not make the later create, rename and
  // delete steps fail early.
  dos.SetAttributes(path, 0);
  FindData found;
  for (DosError e = dos.FindFirst(path, kDosAttrDirectory | kDosAttrHidden | kDosAttrSystem, found);
       e == DosError::kNone; e = dos.FindNext(found)) {
  }
  dos.MakeDirectory(path);
  if (auto u = dos.CreateUnique(path)) {
    // Closed before the delete, which uses the name the service chose and not the path passed in.
    dos.Close(u->handle);
    dos.Delete(u->path);
  }
  dos.Rename(path, other);
  // Moves the entry back, so the steps below meet it under its first name again. With a single
  // path in the input, both names are the same.
  dos.Rename(other, path);
  dos.ChangeDirectory(path);
  // A relative name tests the current directory: had the change followed a link out, this file
  // would appear outside the drive.
  if (auto h = dos.Create("NEW.TXT")) dos.Close(*h);
  // Leaves the directory before the removals below, as DOS does not remove a current directory,
  // and starts the next path from C:'s root.
  dos.ChangeDirectory("C:\\");
  dos.Delete(path);
  dos.RemoveDirectory(path);
}

}  // namespace

bool CheckDosPathInput(const std::uint8_t* data, std::size_t size, std::string* finding) {
  auto fail = [&](std::string what) {
    if (finding != nullptr) *finding = std::move(what);
    return false;
  };
  // Declared before the file system and so destroyed after it: the tree is removed only once
  // nothing uses it.
  Scene scene;
  if (!scene.Ok()) return true;  // no temporary folder: nothing to check against
  DosFileSystem dos;
  dos.SetDrive(MakeDrive('C', scene.Drive('C')));
  dos.SetDrive(MakeDrive('D', scene.Drive('D')));
  dos.SelectDrive('C');

  const std::vector<std::string> paths = SplitPaths(std::span<const std::uint8_t>(data, size));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    // The rename partner is the next path, and the last one pairs with the first.
    const std::string& other = paths[(i + 1) % paths.size()];
    if (std::string why = CheckResolution(dos, scene, path); !why.empty()) return fail(why);
    UseEverywhere(dos, path, other);
    // Repeated because the services may have created, moved or removed entries, so the same text
    // can now resolve differently.
    if (std::string why = CheckResolution(dos, scene, path); !why.empty()) return fail(why);
  }
  if (std::string why = scene.OutsideChanges(); !why.empty()) {
    // The comparison runs once after all paths, so the culprit is unknown and the finding lists
    // them all.
    for (const std::string& path : paths) why += " \"" + Show(path) + "\"";
    return fail(why);
  }
  if (dos.OpenHandleCount() != 0) return fail("a handle stayed open");
  return true;
}

}  // namespace qm::fuzz
