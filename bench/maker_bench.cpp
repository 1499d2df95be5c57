// quillmar-make at full speed in bounded memory, measured for real:
//  - build-library of K members of S KB (text and binary, from a seed) with
//    the exact and the fast level on all processors, alternated with
//    `zip -r -q` of the same folder (deflate, default level): medians of
//    wall time, the ratio, and the tool's peak resident memory;
//  - build-library of one large member (64 MiB), then verify and extract
//    of that library: peak resident memory of each.
// Every program runs as a child through child_usage, after one unmeasured
// run of each; the figures are medians of --repetitions runs.
//
//   maker_bench [--repetitions N] [--members K] [--kilobytes S] [--large-megabytes M] [--jobs J] [--dir D] [--keep]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "child_run.h"
#include "corpus.h"

namespace fs = std::filesystem;

namespace {

using qm::bench::ChildRun;
using qm::bench::Median;
using qm::bench::TempTree;
using qm::bench::WriteFile;

// Goals the summary compares against; the program reports, it does not fail.
constexpr double kBuildRatioGoal = 1.0;  // build-library wall time / zip's
// Applies to both levels of the many-member build and to the build of the large member.
constexpr double kBuildPeakGoalMb = 64.0;
// Applies to verify and extract of the large library, and holds whatever size is chosen for that
// member.
constexpr double kReadPeakGoalMb = 16.0;

// The two sizes use different units: kilobytes is multiplied by 1000, while largeMegabytes is
// shifted by 20 bits and so counts units of 1,048,576 bytes.
struct Options {
  int repetitions = 3;
  std::size_t members = 1000;
  std::size_t kilobytes = 100;
  std::size_t largeMegabytes = 64;
  std::string jobs;  // empty: the tool's default
  fs::path dir;
  bool keep = false;
};

constexpr const char* kAbout =
    "build-library at both levels against zip -r -q, then build-library, verify and extract of one large member";

// The large size has no positive check because 0 is a valid choice that skips the second half.
// --jobs is taken as text and handed on as it is, so build-library judges its value.
void AddOptions(CLI::App& app, Options& options) {
  app.add_option("--repetitions", options.repetitions, "measured runs of each program")->check(CLI::PositiveNumber);
  app.add_option("--members", options.members, "members of the many-member product")->check(CLI::Range(1, 9999));
  app.add_option("--kilobytes", options.kilobytes, "size of each of those members")->check(CLI::PositiveNumber);
  app.add_option("--large-megabytes", options.largeMegabytes, "size of the one large member (0: none)");
  app.add_option("--jobs", options.jobs, "build-library --jobs (default: the tool's own)");
  app.add_option("--dir", options.dir, "folder for the temporary trees");
  app.add_flag("--keep", options.keep, "keep the temporary trees");
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The name BENCH decides the file name BENCH.PVL that main opens later, so the two must change
// together. The source is placed between TOML quotes without escaping and must not contain quotes
// or backslashes.
std::string Manifest(const std::string& source) {
  return "[library]\nname = \"BENCH\"\ntitle = \"Maker benchmark\"\n\n[[member]]\nsource = \"" + source + "\"\n";
}

// Both vectors grow together in Add, so an index refers to the same run in each.
struct Series {
  std::vector<double> seconds;
  std::vector<double> peakMb;
  void Add(const ChildRun& run) {
    seconds.push_back(run.seconds);
    peakMb.push_back(run.peakMb);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{kAbout};
  AddOptions(app, options);
  CLI11_PARSE(app, argc, argv);
  const fs::path maker = QM_BENCH_MAKER;
  const fs::path zipTool = "/usr/bin/zip";
  for (const fs::path& p : {maker, zipTool}) {
    if (!fs::exists(p)) {
      std::fprintf(stderr, "missing %s (build the project; zip comes from scripts/install-deps.sh)\n", p.c_str());
      return 2;
    }
  }
  TempTree tree(options.dir, "quillmar-maker-bench", options.keep);
  if (tree.Root().empty()) return 2;
  // Receives the errors of the removals below, which are ignored on purpose: on the first round
  // there is nothing to remove yet.
  std::error_code ec;
  const fs::path root = tree.Root();
  const fs::path log = root / "child.log";
  // Prints the log of a failed child but still returns the run, so the caller must check status
  // before using the figures. Each child overwrites the same log, so it has to be read here,
  // before the next one starts.
  const auto run = [&](const std::vector<std::string>& argv, const fs::path& in, const char* what) {
    ChildRun r = qm::bench::RunChild(QM_BENCH_CHILD_USAGE, argv, in, log);
    if (r.status != 0) std::fprintf(stderr, "%s failed (exit %d):\n%s\n", what, r.status, qm::bench::Tail(log).c_str());
    return r;
  };
  // Stays empty without --jobs, so appending it to a command adds nothing and the tool picks its
  // own number.
  std::vector<std::string> jobs;
  if (!options.jobs.empty()) jobs = {"--jobs", options.jobs};

  // Many members: every third binary-like, the others prose-like.
  fs::create_directories(root / "files");
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < options.members; ++i) {
    const bool binary = i % 3 == 2;
    char name[32];
    std::snprintf(name, sizeof name, "F%04zu.%s", i, binary ? "BIN" : "TXT");
    // All members have the same size, 100,000 bytes by default, but each has its own seed, so no
    // two are made from the same one.
    const auto data = qm::testing::MakeCorpus(binary ? qm::testing::CorpusKind::kBinary : qm::testing::CorpusKind::kText,
                                              options.kilobytes * 1000, static_cast<std::uint32_t>(i + 1));
    WriteBytes(root / "files" / name, data);
    total += data.size();
  }
  // The manifests sit in the root, and their sources are written relative to that folder.
  WriteFile(root / "many.toml", Manifest("files/*"));
  std::printf("corpus: %zu members of %zu KB, %.1f MB, in %s\n", options.members, options.kilobytes, total / 1e6,
              root.c_str());

  // Puts together a build-library command with the level options first and the shared jobs options
  // last. Each caller names its own output folder, so the exact and the fast library do not
  // overwrite each other.
  const auto build = [&](const std::string& manifest, const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> argv = {maker.string(), "build-library", (root / manifest).string(), "-o",
                                     (root / out).string(), "-q"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.insert(argv.end(), jobs.begin(), jobs.end());
    return argv;
  };
  const std::vector<std::string> exact = build("many.toml", "exact", {});
  const std::vector<std::string> fast = build("many.toml", "fast", {"--level", "fast"});
  // The archive path starts at the root because zip runs inside the files folder; lying outside
  // that folder, the archive cannot end up packing itself.
  const std::vector<std::string> zip = {zipTool.string(), "-r", "-q", (root / "many.zip").string(), "."};
  Series exactRuns;
  Series fastRuns;
  Series zipRuns;
  // Three repetitions make four rounds, numbered -1 to 2, of which the last three are recorded.
  for (int r = -1; r < options.repetitions; ++r) {  // run -1 warms the caches and is not counted
    // zip updates an archive that already exists, so a leftover one would turn the next round into
    // a different job.
    fs::remove(root / "many.zip", ec);
    // Exact, zip and fast take turns within a round, so a slow spell on the machine tends to touch
    // all three rather than one whole series.
    const ChildRun e = run(exact, root, "build-library (exact)");
    const ChildRun z = run(zip, root / "files", "zip");
    const ChildRun f = run(fast, root, "build-library --level fast");
    // Checked in the warm-up round too, so a broken setup ends the program before any figure is
    // recorded.
    if (e.status != 0 || z.status != 0 || f.status != 0) return 1;
    if (r < 0) continue;
    exactRuns.Add(e);
    zipRuns.Add(z);
    fastRuns.Add(f);
  }
  const double zipSeconds = Median(zipRuns.seconds);
  // The sizes are read from the files that the last round left behind, unlike the medians beside
  // them.
  const double exactMb = fs::file_size(root / "exact/BENCH.PVL") / 1e6;
  const double fastMb = fs::file_size(root / "fast/BENCH.PVL") / 1e6;
  const double zipMb = fs::file_size(root / "many.zip") / 1e6;
  std::printf("\n%-30s %9s %9s %10s %10s\n", "many members (medians)", "wall s", "x zip", "peak MB", "output MB");
  // The second figure is the build's median time over zip's: 12.0 s against 10.0 s prints 1.20.
  // The zip row is 1.00 by definition.
  std::printf("%-30s %9.2f %9.2f %10.1f %10.2f\n", "build-library (exact)", Median(exactRuns.seconds),
              Median(exactRuns.seconds) / zipSeconds, Median(exactRuns.peakMb), exactMb);
  std::printf("%-30s %9.2f %9.2f %10.1f %10.2f\n", "build-library --level fast", Median(fastRuns.seconds),
              Median(fastRuns.seconds) / zipSeconds, Median(fastRuns.peakMb), fastMb);
  std::printf("%-30s %9.2f %9.2f %10.1f %10.2f\n", "zip -r -q", zipSeconds, 1.0, Median(zipRuns.peakMb), zipMb);

  // The time goal concerns the exact level alone; the fast level has to meet only the memory goal.
  // With zip at 10.0 s, an exact build of 10.0 s still passes.
  bool met = Median(exactRuns.seconds) <= kBuildRatioGoal * zipSeconds && Median(exactRuns.peakMb) <= kBuildPeakGoalMb &&
             Median(fastRuns.peakMb) <= kBuildPeakGoalMb;
  if (options.largeMegabytes > 0) {
    fs::create_directories(root / "large");
    WriteBytes(root / "large/LARGE.TXT",
               qm::testing::MakeCorpus(qm::testing::CorpusKind::kText, options.largeMegabytes << 20, 7));
    WriteFile(root / "large.toml", Manifest("large/LARGE.TXT"));
    const std::vector<std::string> buildLarge = build("large.toml", "largelib", {});
    const std::string library = (root / "largelib/BENCH.PVL").string();
    const std::vector<std::string> verify = {maker.string(), "verify", library};
    const std::vector<std::string> extract = {maker.string(), "extract", library, "--to", (root / "unpacked").string()};
    Series b;
    Series v;
    Series x;
    // The order within a round matters: verify and extract read the library that the build just
    // before them wrote.
    for (int r = 0; r < options.repetitions; ++r) {
      const ChildRun rb = run(buildLarge, root, "build-library (one large member)");
      const ChildRun rv = run(verify, root, "verify");
      // Lets every extract write into a folder that does not exist yet. It runs between two
      // children, so neither one's time includes it.
      fs::remove_all(root / "unpacked", ec);
      const ChildRun rx = run(extract, root, "extract");
      // All three have already run by now, so after a failed build the messages of verify and
      // extract may merely follow from it.
      if (rb.status != 0 || rv.status != 0 || rx.status != 0) return 1;
      b.Add(rb);
      v.Add(rv);
      x.Add(rx);
    }
    const std::string title = "one member of " + std::to_string(options.largeMegabytes) + " MiB (medians)";
    std::printf("\n%-30s %9s %10s %10s\n", title.c_str(), "wall s", "peak MB", "goal MB");
    // The large build is the exact level, since it is put together with no level option, just like
    // the exact build above.
    std::printf("%-30s %9.2f %10.1f %10.0f\n", "build-library (exact)", Median(b.seconds), Median(b.peakMb),
                kBuildPeakGoalMb);
    std::printf("%-30s %9.2f %10.1f %10.0f\n", "verify", Median(v.seconds), Median(v.peakMb), kReadPeakGoalMb);
    std::printf("%-30s %9.2f %10.1f %10.0f\n", "extract", Median(x.seconds), Median(x.peakMb), kReadPeakGoalMb);
    // Carries the result of the first half along: one missed goal in either half makes the final
    // line say NOT met. Only memory is judged here, as no other program is timed beside these
    // runs.
    met = met && Median(b.peakMb) <= kBuildPeakGoalMb && Median(v.peakMb) <= kReadPeakGoalMb &&
          Median(x.peakMb) <= kReadPeakGoalMb;
  }
  std::printf("\ngoals (build-library at most zip's wall time and %.0f MB; verify and extract at most %.0f MB): %s\n",
              kBuildPeakGoalMb, kReadPeakGoalMb, met ? "met" : "NOT met");
  return 0;
}
