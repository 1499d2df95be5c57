// Installing a whole product library for real, side by side with unzip on
// the same files: a headless SETUP.EXE that queues every member of a .PVL
// and copies it, against `unzip -q` of a zip of the same folder. Both run
// as child processes, alternately, after one unmeasured run each; the table
// gives the medians of wall time and the installer's peak resident memory.
//
//   install_bench [--repetitions N] [--megabytes M] [--members K] [--dir D] [--keep]
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "child_run.h"
#include "corpus.h"

namespace fs = std::filesystem;

namespace {

using qm::bench::ChildRun;
using qm::bench::Fresh;
using qm::bench::Median;
using qm::bench::Tail;
using qm::bench::TempTree;
using qm::bench::WriteFile;

// Binds the path of child_usage, which the build supplies as a macro, so that callers pass only
// the command, its folder and its log.
ChildRun RunChild(const std::vector<std::string>& argv, const fs::path& directory, const fs::path& logFile) {
  return qm::bench::RunChild(QM_BENCH_CHILD_USAGE, argv, directory, logFile);
}

// Goals the note compares against; the program reports, it does not fail.
constexpr double kRatioGoal = 0.7;
// Compared with ChildRun::peakMb, which is kilobytes divided by 1024, so the goal is met up to a
// ru_maxrss of 16,384.
constexpr double kPeakGoalMb = 16.0;

// The initial values are the defaults: AddOptions binds the fields by reference, and an option
// that is not given leaves its field untouched.
struct Options {
  int repetitions = 5;
  std::size_t megabytes = 100;
  std::size_t members = 1000;
  fs::path dir;
  bool keep = false;
};

// The bytes stay in memory after the file is written, because SameFiles later compares the
// installed and unzipped copies against them.
struct Member {
  std::string name;
  std::vector<std::uint8_t> data;
};

// About `total` bytes in `count` members: sizes spread from 1 KB to a few
// hundred KB (log-uniform, then scaled to the total), every third member
// executable-like, the others prose-like. Deterministic.
std::vector<Member> MakeMembers(std::size_t total, std::size_t count) {
  std::mt19937 rng(20240517);
  // Drawing the logarithm evenly makes each doubling between 1,024 and 524,288 bytes equally
  // likely, so small members are far more common than under an even draw of sizes.
  std::uniform_real_distribution<double> logSize(std::log(1024.0), std::log(512.0 * 1024));
  std::vector<double> weights(count);
  double sum = 0;
  // Stores each weight and adds it to sum in one pass; the shares below need the complete sum.
  for (double& w : weights) sum += (w = std::exp(logSize(rng)));
  std::vector<Member> members(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A member gets its share of the total: weight 84,000 in a sum of 84,000,000 with a total of
    // 100,000,000 gives 100,000 bytes. Fractions are cut off, so the corpus can come out slightly
    // under the total. The floor of 1 keeps a tiny share from making an empty member.
    const auto size = std::max<std::size_t>(1, static_cast<std::size_t>(weights[i] / sum * static_cast<double>(total)));
    const bool binary = i % 3 == 2;
    char name[32];
    std::snprintf(name, sizeof name, "F%04zu.%s", i, binary ? "BIN" : "TXT");
    members[i].name = name;
    // The seed is the index plus one, so members differ from each other yet come out the same on
    // every run.
    members[i].data = qm::testing::MakeCorpus(binary ? qm::testing::CorpusKind::kBinary : qm::testing::CorpusKind::kText,
                                              size, static_cast<std::uint32_t>(i + 1));
  }
  return members;
}

// Every member present under folder with its bytes.
bool SameFiles(const std::vector<Member>& members, const fs::path& folder, std::string& why) {
  // Counting first catches surplus files, which the comparison by name below would never look at.
  // Only regular files directly in the folder count.
  std::size_t present = 0;
  for (const auto& entry : fs::directory_iterator(folder)) present += entry.is_regular_file() ? 1 : 0;
  if (present != members.size()) {
    why = std::to_string(present) + " files in " + folder.string() + ", expected " + std::to_string(members.size());
    return false;
  }
  for (const Member& m : members) {
    // A file that cannot be opened reads as empty and is then reported as different, since no
    // member is empty.
    std::ifstream in(folder / m.name, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes != m.data) {
      why = m.name + " differs";
      return false;
    }
  }
  return true;
}

constexpr const char* kAbout = "a headless install of a whole .PVL against unzip -q of the same files";

void AddOptions(CLI::App& app, Options& options) {
  app.add_option("--repetitions", options.repetitions, "measured runs of each program")->check(CLI::PositiveNumber);
  app.add_option("--megabytes", options.megabytes, "size of the product")->check(CLI::PositiveNumber);
  // With at most 9999 members the highest index is 9998, which fits the four digits of the
  // generated names.
  app.add_option("--members", options.members, "members of the product")->check(CLI::Range(1, 9999));
  app.add_option("--dir", options.dir, "folder for the temporary trees");
  app.add_flag("--keep", options.keep, "keep the temporary trees");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{kAbout};
  AddOptions(app, options);
  // Returns from main by itself on --help or a bad option, before any folder is made.
  CLI11_PARSE(app, argc, argv);
  const fs::path quillmar = QM_BENCH_QUILLMAR;
  const fs::path maker = QM_BENCH_MAKER;
  const fs::path module = QM_BENCH_MODULE;
  const fs::path zipTool = "/usr/bin/zip";
  const fs::path unzipTool = "/usr/bin/unzip";
  // Checked before the slow preparation. Exit code 2 stands for a setup that cannot start, 1 for a
  // step, run or comparison that failed later.
  for (const fs::path& p : {quillmar, maker, module, zipTool, unzipTool}) {
    if (!fs::exists(p)) {
      std::fprintf(stderr, "missing %s (build the project; zip and unzip come from scripts/install-deps.sh)\n",
                   p.c_str());
      return 2;
    }
  }
  // Lives in main's scope, so each return below it also runs the destructor that removes the tree
  // or, with --keep, prints where it is.
  TempTree tree(options.dir, "quillmar-install-bench", options.keep);
  if (tree.Root().empty()) return 2;
  const fs::path root = tree.Root();
  const fs::path files = root / "files";
  const fs::path product = root / "product";
  const fs::path drive = root / "drive_c";
  const fs::path unzipped = root / "unzipped";
  const fs::path zip = root / "corpus.zip";
  const fs::path log = root / "child.log";
  fs::create_directories(files);
  fs::create_directories(product);

  // The corpus, as files.
  const std::vector<Member> members = MakeMembers(options.megabytes * 1000 * 1000, options.members);
  std::uint64_t total = 0;
  for (const Member& m : members) {
    std::ofstream out(files / m.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(m.data.data()), static_cast<std::streamsize>(m.data.size()));
    total += m.data.size();
  }
  std::printf("corpus: %zu members, %.1f MB (text and binary), in %s\n", members.size(), total / 1e6, root.c_str());

  // The library, imploded, and the installer product beside it.
  WriteFile(root / "manifest.toml",
            "[library]\n"
            "name = \"BENCH\"\n"
            "title = \"Install benchmark\"\n"
            "version = \"1.0\"\n"
            "default-directory = \"TARGET\"\n"
            "form = \"pvl\"\n"
            "\n[defaults]\n"
            "packing = \"implode\"\n"
            "dictionary = 4096\n"
            "\n[[member]]\n"
            "source = \"files/*.TXT\"\n"
            "literals = \"ascii\"\n"
            "\n[[member]]\n"
            "source = \"files/*.BIN\"\n"
            "literals = \"binary\"\n");
  // The target C:\TARGET has to agree with the "C=" mapping in the install command and with the
  // drive/TARGET folder that is checked after the warm-up.
  WriteFile(product / "SETUP.INF",
            "[InstallationDirectory] := C:\\TARGET\n"
            "QueAllFiles\n"
            "GetQuedFiles Quietly\n");
  // Runs one preparation step and shows its log on failure. The time is taken around the whole
  // call, child_usage included, and is only printed; the measured runs use the child's own report
  // instead.
  auto step = [&](const char* what, const std::vector<std::string>& argv, const fs::path& in) {
    const auto start = std::chrono::steady_clock::now();
    const ChildRun run = RunChild(argv, in, log);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.status != 0) {
      std::fprintf(stderr, "%s failed (exit %d):\n%s\n", what, run.status, Tail(log).c_str());
      return false;
    }
    std::printf("%s: %.1f s\n", what, seconds);
    return true;
  };
  if (!step("build-library", {maker, "build-library", (root / "manifest.toml").string(), "-o", (root / "lib").string()},
            root)) {
    return 1;
  }
  // The library goes into the folder that holds SETUP.EXE and from which the installer is later
  // started.
  fs::copy_file(root / "lib" / "BENCH.PVL", product / "BENCH.PVL");
  if (!step("bundle", {maker, "bundle", "--exe", quillmar.string(), "--module", module.string(), "--script",
                       (product / "SETUP.INF").string(), "-o", (product / "SETUP.EXE").string()},
            product)) {
    return 1;
  }
  fs::remove(product / "SETUP.INF");  // the script travels inside SETUP.EXE
  // Runs inside the files folder with ".", so the archive holds bare member names and unzip puts
  // them straight into its target, where SameFiles looks for them.
  if (!step("zip", {zipTool, "-q", "-r", zip.string(), "."}, files)) return 1;
  std::printf("library %.1f MB, zip %.1f MB\n", fs::file_size(product / "BENCH.PVL") / 1e6, fs::file_size(zip) / 1e6);

  const std::vector<std::string> install = {(product / "SETUP.EXE").string(), "--headless", "--drive",
                                            "C=" + drive.string(), "--keys", ""};
  const std::vector<std::string> unzip = {unzipTool, "-q", zip.string(), "-d", unzipped.string()};
  // The installer ends with exit code 31 when the script never sets one.
  auto installOnce = [&] {
    // Starts from an empty folder each time, so every run creates files rather than overwriting
    // them. The clearing happens before the child starts and is not in its time.
    Fresh(drive);
    ChildRun run = RunChild(install, product, log);
    // Both 0 and 31 count as success and are returned unchanged. Every other code becomes -1 after
    // the log is shown, so callers need only test for a negative status.
    if (run.status != 31 && run.status != 0) {
      std::fprintf(stderr, "install failed (exit %d):\n%s\n", run.status, Tail(log).c_str());
      run.status = -1;
    }
    return run;
  };
  auto unzipOnce = [&] {
    // Without an empty target, unzip would find its earlier output and ask whether to replace it.
    Fresh(unzipped);
    ChildRun run = RunChild(unzip, root, log);
    if (run.status != 0) {
      std::fprintf(stderr, "unzip failed (exit %d):\n%s\n", run.status, Tail(log).c_str());
      run.status = -1;
    }
    return run;
  };

  // Warm-up, unmeasured, and a check that both produced the corpus.
  if (installOnce().status < 0 || unzipOnce().status < 0) return 1;
  std::string why;
  // Guards the comparison itself: times mean little unless both programs wrote the same complete
  // set of files.
  if (!SameFiles(members, drive / "TARGET", why) || !SameFiles(members, unzipped, why)) {
    std::fprintf(stderr, "output check failed: %s\n", why.c_str());
    return 1;
  }
  // Writes out the data still pending from the preparation and the warm-up, so that less of it is
  // flushed during the measured runs.
  sync();

  std::vector<double> installSeconds, unzipSeconds, installPeak, unzipPeak;
  std::printf("\n%4s %10s %10s %12s %12s\n", "run", "install s", "unzip s", "install MB", "unzip MB");
  for (int i = 0; i < options.repetitions; ++i) {
    // Alternate which goes first, so neither always follows the other's writes.
    ChildRun a, b;
    // Runs 1, 3 and 5 start with the installer and runs 2 and 4 with unzip. Whichever order is
    // used, a is the installer and b is unzip.
    if (i % 2 == 0) {
      a = installOnce();
      b = unzipOnce();
    } else {
      b = unzipOnce();
      a = installOnce();
    }
    // Stops before anything is stored, so the four vectors keep one entry per completed pair.
    if (a.status < 0 || b.status < 0) return 1;
    installSeconds.push_back(a.seconds);
    unzipSeconds.push_back(b.seconds);
    installPeak.push_back(a.peakMb);
    unzipPeak.push_back(b.peakMb);
    std::printf("%4d %10.3f %10.3f %12.1f %12.1f\n", i + 1, a.seconds, b.seconds, a.peakMb, b.peakMb);
  }
  // Empties both output trees once measuring is over; with --keep, the corpus, the library and the
  // zip remain but these two folders are empty.
  Fresh(drive);
  Fresh(unzipped);

  const double ours = Median(installSeconds);
  const double theirs = Median(unzipSeconds);
  // Below 1 the installer is faster: 0.60 s against 1.00 s gives 0.60, which meets a goal of 0.70.
  // Each side's median is taken separately, so the ratio need not belong to a single pair of runs.
  const double ratio = ours / theirs;
  const double peak = Median(installPeak);
  std::printf("\nmedians of %d runs, %.1f MB in %zu members\n", options.repetitions, total / 1e6, members.size());
  std::printf("%10s %10s %8s %12s\n", "install s", "unzip s", "ratio", "peak RSS MB");
  std::printf("%10.3f %10.3f %8.2f %12.1f\n", ours, theirs, ratio, peak);
  std::printf("goals: ratio <= %.2f (%s), peak RSS <= %.0f MB (%s); unzip's peak RSS %.1f MB\n", kRatioGoal,
              ratio <= kRatioGoal ? "met" : "missed", kPeakGoalMb, peak <= kPeakGoalMb ? "met" : "missed",
              Median(unzipPeak));
  return 0;
}
