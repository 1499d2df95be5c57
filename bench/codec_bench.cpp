// Codec speed and size, side by side with StormLib on the same data:
// decoding the same imploded streams with both explode routines, and
// encoding with both levels of ours (on one thread and on a pool of all
// processors) and pklib's implode. The corpora are generated from fixed
// seeds. Run a Release build; each benchmark repeats kRepetitions times and
// the summary after Google Benchmark's table gives the medians and ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "corpus.h"
#include "library/codec/crc32.h"
#include "library/codec/encoder.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"
#include "library/codec/work_pool.h"
#include "storm_reference.h"

// Registers Google Benchmark cases over three generated corpora and prints two comparison tables
// from what they measured. The argument tuples become part of each case's run name, and the
// reporter files results under that name, so the summary has to rebuild the same string to find a
// row. Corpora, packed streams and the worker pool live in function-local statics, built on first
// use and shared by later cases. main runs the cases through the reporter and only then asks for
// the summary.
extern "C" unsigned int explode(unsigned int (*readBuf)(char* buf, unsigned int* size, void* param),
                                void (*writeBuf)(char* buf, unsigned int* size, void* param), char* workBuf,
                                void* param);

namespace {

// The size requested for each corpus, 2 x 1,048,576 = 2,097,152 bytes. Throughput and the
// decoders' length checks use the size of the data actually returned, not this constant.
constexpr std::size_t kCorpusSize = 2u << 20;

struct Corpus {
  std::string name;
  std::vector<std::uint8_t> data;
};

// With three repetitions the median is the middle one, so a single slow repetition does not move
// the tables. The PackBest and Crc32 registrations do not use it.
constexpr int kRepetitions = 3;

// A position in this vector is what range(0) carries in the benchmarks and what the first number
// in a run name means. BM_Crc32 takes position 0 and BM_PackBest is registered for 0 and 1, so
// reordering the entries changes what those two measure.
const std::vector<Corpus>& Corpora() {
  static const std::vector<Corpus> corpora = [] {
    std::vector<Corpus> c;
    c.push_back({"text", qm::testing::MakeCorpus(qm::testing::CorpusKind::kText, kCorpusSize, 1)});
    c.push_back({"binary", qm::testing::MakeCorpus(qm::testing::CorpusKind::kBinary, kCorpusSize, 1)});
    c.push_back({"runs", qm::testing::MakeCorpus(qm::testing::CorpusKind::kRuns, kCorpusSize, 1)});
    return c;
  }();
  return corpora;
}

// One pool serves every pooled encode, and BM_ImplodeOurs asks for it before its timed loop, so
// starting it is not measured. hardware_concurrency may return 0 when the count is unknown, hence
// the floor of 1.
qm::codec::WorkPool& AllProcessors() {
  static qm::codec::WorkPool pool(std::max(1u, std::thread::hardware_concurrency()));
  return pool;
}

// pklib's streams of each corpus, the input both decoders are timed on.
const std::vector<std::uint8_t>& PackedByStorm(std::size_t corpus, unsigned mode, unsigned dictionary) {
  // A map keeps its elements in place as others are added, so a reference returned for one
  // combination stays valid while more are packed. There is no lock; no benchmark here is
  // registered to run on several threads.
  static std::map<std::tuple<std::size_t, unsigned, unsigned>, std::vector<std::uint8_t>> cache;
  // operator[] creates an empty vector for a new key, and empty is the sign that the stream is
  // still to be made. The callers come here before their timed loops, so packing is not counted as
  // decoding time.
  auto& slot = cache[{corpus, mode, dictionary}];
  if (slot.empty()) slot = qm::testing::StormImplode(Corpora()[corpus].data, mode, dictionary).bytes;
  return slot;
}

// Output goes to a preallocated buffer, as an installer writes a file.
struct Sink {
  // Stays at its full length; size alone says how much of it is filled. Resetting size to 0
  // therefore starts a new output without allocating or clearing memory.
  std::vector<std::uint8_t> out;
  std::size_t size = 0;
};

// range(0) is the corpus, range(1) the literal mode and range(2) the dictionary size, in the order
// DecodeArgs passes them. Everything up to the loop is preparation and is not timed.
void BM_ExplodeOurs(benchmark::State& state) {
  const auto& corpus = Corpora()[static_cast<std::size_t>(state.range(0))];
  const auto& packed = PackedByStorm(static_cast<std::size_t>(state.range(0)), static_cast<unsigned>(state.range(1)),
                                     static_cast<unsigned>(state.range(2)));
  Sink sink;
  // Output that runs up to 4096 bytes past the corpus still fits, and then fails the length
  // comparison in the loop.
  sink.out.resize(corpus.data.size() + 4096);
  std::size_t offset = 0;
  // Hands out the packed stream piece by piece: with 10 bytes in all, offset 8 and maxCount 4 it
  // copies 2 and returns 2. After that the count is 0.
  const qm::ExplodeReader read = [&](std::uint8_t* buffer, std::size_t maxCount) {
    const std::size_t count = std::min(maxCount, packed.size() - offset);
    std::memcpy(buffer, packed.data() + offset, count);
    offset += count;
    return count;
  };
  const qm::ExplodeWriter write = [&](const std::uint8_t* data, std::size_t count) {
    std::memcpy(sink.out.data() + sink.size, data, count);
    sink.size += count;
  };
  for (auto _ : state) {
    // The lambdas hold offset and sink by reference, so both go back to 0 here. Without this the
    // second iteration would find its input already used up.
    offset = 0;
    sink.size = 0;
    // A decode counts as good when the return code and the output length are both right; the bytes
    // themselves are not compared.
    if (qm::Explode(read, write) != qm::kExplodeOk || sink.size != corpus.data.size()) {
      state.SkipWithError("decode failed");
      return;
    }
  }
  // Counts unpacked bytes, so speeds are comparable across dictionaries that pack differently. Ten
  // iterations over 2,097,152 bytes give 20,971,520, which the library divides by the elapsed
  // time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.data.size()));
  state.SetLabel(corpus.name);
}

// The state behind pklib's void* param, doing what the lambda captures do in BM_ExplodeOurs. It
// only points at the input and the sink, which must outlive the call to explode.
struct StormStreams {
  const std::vector<std::uint8_t>* in;
  std::size_t offset;
  Sink* sink;
};

// *size holds the number of bytes wanted; the number delivered goes back as the return value, and
// is 0 at the end of the input.
unsigned int StormRead(char* buf, unsigned int* size, void* param) {
  auto* s = static_cast<StormStreams*>(param);
  const std::size_t count = std::min<std::size_t>(*size, s->in->size() - s->offset);
  std::memcpy(buf, s->in->data() + s->offset, count);
  s->offset += count;
  return static_cast<unsigned int>(count);
}

void StormWrite(char* buf, unsigned int* size, void* param) {
  auto* s = static_cast<StormStreams*>(param);
  std::memcpy(s->sink->out.data() + s->sink->size, buf, *size);
  s->sink->size += *size;
}

void BM_ExplodeStorm(benchmark::State& state) {
  const auto& corpus = Corpora()[static_cast<std::size_t>(state.range(0))];
  const auto& packed = PackedByStorm(static_cast<std::size_t>(state.range(0)), static_cast<unsigned>(state.range(1)),
                                     static_cast<unsigned>(state.range(2)));
  Sink sink;
  sink.out.resize(corpus.data.size() + 4096);
  std::vector<char> work(65536);
  for (auto _ : state) {
    // A new object for each iteration puts the read offset back to 0; the sink is shared between
    // iterations and needs its own reset.
    StormStreams streams{&packed, 0, &sink};
    sink.size = 0;
    // Clears the work area so that no decode starts with what the previous one left there. This
    // happens inside the loop and is part of the measured time.
    std::fill(work.begin(), work.end(), 0);
    if (explode(StormRead, StormWrite, work.data(), &streams) != 0 || sink.size != corpus.data.size()) {
      state.SkipWithError("decode failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.data.size()));
  state.SetLabel(corpus.name);
}

// Arguments are corpus, mode, dictionary, threads and level, so the level is range(4) although it
// is the last but one thing EncodeArgsThreads loops over.
void BM_ImplodeOurs(benchmark::State& state) {
  const auto& corpus = Corpora()[static_cast<std::size_t>(state.range(0))];
  const qm::codec::EncoderSetting setting{static_cast<qm::LiteralMode>(state.range(1)),
                                          static_cast<unsigned>(state.range(2))};
  qm::codec::EncoderEffort effort;
  effort.threads = 1;
  effort.level = static_cast<qm::PackLevel>(state.range(4));
  qm::codec::EncodeHooks hooks;
  // effort.threads stays 1 in both variants; what sets them apart is whether a pool is hooked in.
  // A thread argument of 0 selects the pool, 1 leaves the hook as it was.
  if (state.range(3) == 0) hooks.pool = &AllProcessors();
  std::size_t size = 0;
  for (auto _ : state) {
    // The span covers a single setting, so front() is the stream for that setting. Only its size
    // is kept, and the last iteration's value is reported after the loop.
    size = qm::codec::EncodeAll(corpus.data, std::span(&setting, 1), effort, hooks).front().size();
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.data.size()));
  // A plain counter, not a rate. SummaryReporter looks it up by this exact name, as it does for
  // BM_ImplodeStorm.
  state.counters["packed"] = static_cast<double>(size);
  state.SetLabel(corpus.name);
}

void BM_ImplodeStorm(benchmark::State& state) {
  const auto& corpus = Corpora()[static_cast<std::size_t>(state.range(0))];
  std::size_t size = 0;
  for (auto _ : state) {
    size = qm::testing::StormImplode(corpus.data, static_cast<unsigned>(state.range(1)),
                                     static_cast<unsigned>(state.range(2)))
               .bytes.size();
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.data.size()));
  state.counters["packed"] = static_cast<double>(size);
  state.SetLabel(corpus.name);
}

void BM_PackBest(benchmark::State& state) {
  const auto& corpus = Corpora()[static_cast<std::size_t>(state.range(0))];
  std::size_t size = 0;
  for (auto _ : state) {
    size = qm::PackBest(corpus.data, static_cast<qm::PackLevel>(state.range(1))).bytes.size();
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.data.size()));
  state.counters["packed"] = static_cast<double>(size);
  state.SetLabel(corpus.name);
}

void BM_Crc32(benchmark::State& state) {
  const auto& corpus = Corpora()[0];
  for (auto _ : state) benchmark::DoNotOptimize(qm::Crc32(corpus.data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus.data.size()));
}

// Gives 3 corpora x 2 modes x 3 dictionaries = 18 cases. Apply calls this while the benchmarks are
// being registered, before main, so the corpora are generated at that point; being a
// function-local static, they do not depend on initialization order.
void DecodeArgs(benchmark::internal::Benchmark* b) {
  for (std::int64_t corpus = 0; corpus < static_cast<std::int64_t>(Corpora().size()); ++corpus) {
    for (std::int64_t mode : {0, 1}) {
      for (std::int64_t dictionary : {1024, 2048, 4096}) b->Args({corpus, mode, dictionary});
    }
  }
}

void EncodeArgs(benchmark::internal::Benchmark* b) {
  for (std::int64_t corpus = 0; corpus < static_cast<std::int64_t>(Corpora().size()); ++corpus) {
    for (std::int64_t mode : {0, 1}) {
      for (std::int64_t dictionary : {1024, 4096}) b->Args({corpus, mode, dictionary});
    }
  }
}

// Gives 3 x 2 x 2 x 2 x 2 = 48 cases. The order inside Args, threads before level, fixes the name:
// "/0/1/4096/1/0" is text, mode 1, dictionary 4096, one thread, level 0. PrintSummary spells out
// the same order.
void EncodeArgsThreads(benchmark::internal::Benchmark* b) {
  for (std::int64_t corpus = 0; corpus < static_cast<std::int64_t>(Corpora().size()); ++corpus) {
    for (std::int64_t mode : {0, 1}) {
      for (std::int64_t dictionary : {1024, 4096}) {
        for (std::int64_t level : {0, 1}) {
          for (std::int64_t threads : {1, 0}) b->Args({corpus, mode, dictionary, threads, level});
        }
      }
    }
  }
}

// threads 0: the pool of all processors.
BENCHMARK(BM_ExplodeOurs)->Apply(DecodeArgs)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly();
BENCHMARK(BM_ExplodeStorm)->Apply(DecodeArgs)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->DisplayAggregatesOnly();
// Wall time is needed here because CPU time of the main thread would leave out the work done by
// the pool. UseRealTime also adds "/real_time" to the run name, which the lookups in PrintSummary
// include.
BENCHMARK(BM_ImplodeOurs)->Apply(EncodeArgsThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->DisplayAggregatesOnly();
BENCHMARK(BM_ImplodeStorm)->Apply(EncodeArgs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions)->DisplayAggregatesOnly();
// Four cases, corpora 0 and 1 at levels 0 and 1. They appear in the console table but in neither
// summary table.
BENCHMARK(BM_PackBest)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

// Collects the runs while the console shows them, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // The medians of repeated benchmarks; single runs as they are.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      // Skips failed runs and the mean, deviation and other aggregates. A row whose run was
      // skipped is later left out of the summary instead of being shown as zero.
      if (run.error_occurred || !(median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))) continue;
      Result r;
      r.mbPerSecond = run.counters.count("bytes_per_second") ? run.counters.at("bytes_per_second").value / 1e6 : 0;
      r.packed = run.counters.count("packed") ? run.counters.at("packed").value : 0;
      // Keyed without the "/repeats:N" part, as the summary asks for them.
      std::string name = run.run_name.str();
      // "BM_ImplodeOurs/0/0/1024/1/0/repeats:3/real_time" becomes
      // "BM_ImplodeOurs/0/0/1024/1/0/real_time". When nothing follows the repeats part, as for the
      // decoders, the name is cut at that point.
      if (const std::size_t at = name.find("/repeats:"); at != std::string::npos) {
        const std::size_t end = name.find('/', at + 1);
        name.erase(at, end == std::string::npos ? std::string::npos : end - at);
      }
      results_[name] = r;
    }
  }

  void PrintSummary() const {
    std::printf("\nSummary (MB/s of unpacked data; sizes in bytes)\n");
    std::printf("%-10s %-6s %5s | %9s %9s %6s\n", "corpus", "mode", "dict", "explode", "storm", "ratio");
    for (std::size_t c = 0; c < Corpora().size(); ++c) {
      for (int mode : {0, 1}) {
        for (int dict : {1024, 2048, 4096}) {
          const std::string args = Args(c, mode, dict);
          const Result* ours = Find("BM_ExplodeOurs" + args);
          const Result* theirs = Find("BM_ExplodeStorm" + args);
          // A benchmark filter on the command line can leave either side without a result, and
          // then the row is dropped.
          if (ours == nullptr || theirs == nullptr) continue;
          std::printf("%-10s %-6s %5d | %9.1f %9.1f %5.2fx\n", Corpora()[c].name.c_str(), mode ? "ascii" : "binary",
                      dict, ours->mbPerSecond, theirs->mbPerSecond, ours->mbPerSecond / theirs->mbPerSecond);
        }
      }
    }
    std::printf("\nImplode: packed size against pklib's, MB/s on one thread and on all %u processors\n",
                AllProcessors().Workers());
    std::printf("%-8s %-6s %5s | %9s %8s %8s | %8s %8s | %8s %8s | %7s %8s\n", "corpus", "mode", "dict", "storm",
                "exact", "fast", "exact/1", "exact/all", "fast/1", "fast/all", "storm/1", "fast:storm");
    for (std::size_t c = 0; c < Corpora().size(); ++c) {
      for (int mode : {0, 1}) {
        for (int dict : {1024, 4096}) {
          const std::string args = Args(c, mode, dict);
          // The suffix is threads, then level: "/1/0" is one thread at the exact level, "/0/1" the
          // pool at the fast level.
          const Result* exactOne = Find("BM_ImplodeOurs" + args + "/1/0/real_time");
          const Result* exactAll = Find("BM_ImplodeOurs" + args + "/0/0/real_time");
          const Result* fastOne = Find("BM_ImplodeOurs" + args + "/1/1/real_time");
          const Result* fastAll = Find("BM_ImplodeOurs" + args + "/0/1/real_time");
          const Result* theirs = Find("BM_ImplodeStorm" + args + "/real_time");
          if (!exactOne || !exactAll || !fastOne || !fastAll || !theirs) continue;
          // Sizes are shown as the difference from pklib's: 98,000 bytes against 100,000 prints
          // -2.00%, so a negative figure means a smaller stream. The last column compares
          // single-threaded speeds.
          std::printf("%-8s %-6s %5d | %9.0f %+7.2f%% %+7.2f%% | %8.1f %9.1f | %8.1f %8.1f | %7.1f %7.2fx\n",
                      Corpora()[c].name.c_str(), mode ? "ascii" : "binary", dict, theirs->packed,
                      100.0 * (exactOne->packed / theirs->packed - 1.0), 100.0 * (fastOne->packed / theirs->packed - 1.0),
                      exactOne->mbPerSecond, exactAll->mbPerSecond, fastOne->mbPerSecond, fastAll->mbPerSecond,
                      theirs->mbPerSecond, fastOne->mbPerSecond / theirs->mbPerSecond);
        }
      }
    }
  }

 private:
  static std::string Args(std::size_t corpus, int mode, int dict) {
    char text[64];
    std::snprintf(text, sizeof text, "/%zu/%d/%d", corpus, mode, dict);
    return text;
  }
  struct Result {
    double mbPerSecond = 0;
    double packed = 0;
  };
  // The pointer leads into results_ and holds as long as that entry exists; null means that no
  // such run was recorded.
  const Result* Find(const std::string& name) const {
    const auto it = results_.find(name);
    return it == results_.end() ? nullptr : &it->second;
  }
  std::map<std::string, Result> results_;
};

}  // namespace

int main(int argc, char** argv) {
  // Repetitions run interleaved in random order, so that a change in the
  // machine's load over the minutes of a run weighs on every benchmark
  // alike rather than on the ones that ran during it.
  std::vector<char*> args(argv, argv + argc);
  // args keeps a pointer into this string, so it has to live as long as the argument list is used.
  // It goes in right after the program name, so the same flag given by the user is parsed later
  // and wins.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows and lowered argc; whatever is left is reported and
  // ends the program before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Corpus& c : Corpora()) std::printf("corpus %-10s %zu bytes\n", c.name.c_str(), c.data.size());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
