// The committed seed corpora of the fuzz targets, and every input a fuzzer
// found (kept there as a regression case), run through the same checks the
// fuzzers make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "dos_path_check.h"
#include "interpreter_check.h"
#include "language_check.h"
#include "library_check.h"
#include "media_image_check.h"
#include "library/byte_source.h"
#include "library/library_reader.h"
#include "library/scramble.h"
#include "messages/language_module_file.h"
#include "script_input_check.h"
#include "values/script_check.h"

namespace qm::fuzz {
namespace {

namespace fs = std::filesystem;

using Check = bool (*)(const std::uint8_t*, std::size_t);

// Replays stored inputs through the check functions the fuzzers use, without needing a fuzzer.
// Each Corpus ties a directory to its check; CorpusReplay reads the files there in sorted order
// and passes their bytes to that check. The Seeds tests then read chosen files by name and require
// more of them: that the readers accept them, and that the media images show the expected files
// and labels.
struct Corpus {
  // Serves as the directory name below QM_FUZZ_CORPUS_DIR and as the test's name suffix, so it may
  // hold only letters, digits and underscores.
  const char* name;
  Check check;
  // A lower limit, so that files added later do not break the test but a missing or empty
  // directory does.
  std::size_t fewestSeeds;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const Corpus& corpus, std::ostream* out) { *out << corpus.name; }

bool CheckDosPath(const std::uint8_t* data, std::size_t size) { return CheckDosPathInput(data, size); }
// Fits the check to the Check signature, which has no room for the finding. The text is reported
// here as a failure that does not stop the test, and the false result then lets the caller name
// the file.
bool CheckInterpreter(const std::uint8_t* data, std::size_t size) {
  std::string finding;
  const bool held = CheckInterpreterInput(data, size, &finding);
  if (!held) ADD_FAILURE() << finding;
  return held;
}

bool CheckMediaImage(const std::uint8_t* data, std::size_t size) {
  std::string finding;
  const bool held = CheckMediaImageInput(data, size, &finding);
  if (!held) ADD_FAILURE() << finding;
  return held;
}

class CorpusReplay : public ::testing::TestWithParam<Corpus> {};

// A file that cannot be opened gives an empty vector and no error, so a missing seed shows up only
// in what the caller checks.
std::vector<std::uint8_t> Seed(const std::string& corpus, const std::string& name) {
  std::ifstream in(fs::path(QM_FUZZ_CORPUS_DIR) / corpus / name, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code code;
  // The overload with an error code yields no entries for a missing directory instead of throwing;
  // the count check then reports the seeds as missing.
  for (const auto& entry : fs::directory_iterator(dir, code)) {
    // Subdirectories are skipped and not searched.
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // The order of directory entries is unspecified; sorting makes each replay run alike.
  std::sort(files.begin(), files.end());
  return files;
}

TEST_P(CorpusReplay, EveryCommittedInputPassesTheFuzzCheck) {
  const Corpus& corpus = GetParam();
  const std::vector<fs::path> files = Files(fs::path(QM_FUZZ_CORPUS_DIR) / corpus.name);
  // Without this, a directory with no files would pass, since the loop would have nothing to
  // check.
  ASSERT_GE(files.size(), corpus.fewestSeeds) << "seeds missing in " << corpus.name;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // EXPECT rather than ASSERT, so one bad input does not keep the remaining files from being
    // checked.
    EXPECT_TRUE(corpus.check(bytes.data(), bytes.size())) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::Values(Corpus{"library", CheckLibraryInput, 5},
                                           Corpus{"language", CheckLanguageInput, 5},
                                           Corpus{"script", CheckScriptInput, 6},
                                           Corpus{"dos_path", CheckDosPath, 6},
                                           Corpus{"interpreter", CheckInterpreter, 5},
                                           Corpus{"media_image", CheckMediaImage, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The seeds are the real formats, so the fuzzers start deep inside the
// readers rather than at their first refusal.
TEST(Seeds, AreSoundInputsOfEachReader) {
  for (const char* name : {"seed-separate", "seed-201-members", "seed-appended"}) {
    const std::vector<std::uint8_t> bytes = Seed("library", name);
    EXPECT_EQ(ReadAnyLibrary(SpanByteSource(bytes)).status, LibraryOpenStatus::kOk) << name;
  }
  // Three volume files, the first one a library of its own.
  const std::vector<std::uint8_t> volumes = Seed("library", "seed-volumes");
  const std::string_view joined(reinterpret_cast<const char*>(volumes.data()), volumes.size());
  // The volumes are joined into one seed with a separator between them, so two separators mean
  // three volumes.
  const std::size_t second = joined.find(kVolumeSeparator);
  ASSERT_NE(second, std::string_view::npos);
  EXPECT_NE(joined.find(kVolumeSeparator, second + 1), std::string_view::npos);
  // Copies the bytes before the first separator, so the first volume is read without what follows
  // it.
  const std::vector<std::uint8_t> first(volumes.begin(), volumes.begin() + static_cast<std::ptrdiff_t>(second));
  EXPECT_EQ(ReadAnyLibrary(SpanByteSource(first)).status, LibraryOpenStatus::kOk);
  EXPECT_EQ(ReadLanguageModule(Seed("language", "seed-english-lrm")).status, ModuleLoadStatus::kLoaded);
  for (const char* name : {"seed-demo", "seed-demo-scrambled", "seed-continuation", "seed-incase"}) {
    const std::vector<std::uint8_t> bytes = Seed("script", name);
    const ScriptCheckResult result =
        CheckScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), kDefaultScrambleKey);
    // The message is put together only when the check fails, which is when findings has a first
    // element to show.
    EXPECT_TRUE(result.findings.empty()) << name << ": " << result.findings.front().code;
  }
}

// The image seeds mount and show their files through the DOS services, so
// the fuzzer starts from images the readers take whole.
TEST(Seeds, MediaImagesMountWithTheirFilesAndLabels) {
  struct Expected {
    const char* seed;
    // Each entry starts with the number of the disk that holds the file: in seed-zip-disks,
    // PART2.PVL is on disk 2.
    std::vector<std::string> files;
    // One label per disk, empty where there is none, so the seed with two disks expects two empty
    // texts.
    std::vector<std::string> labels;
  };
  const Expected expected[] = {
      {"seed-fat12-label-folder", {"1 A:\\DOCS\\SETUP.BAT", "1 A:\\README.TXT"}, {"SEEDDISK"}},
      {"seed-iso-8dot3", {"1 A:\\INSTALL\\DATA.DAT", "1 A:\\README.TXT"}, {"SEEDCD"}},
      {"seed-zip-disks", {"1 A:\\SETUP.EXE", "2 A:\\DATA\\PART2.PVL"}, {"", ""}},
      {"seed-zip-folder", {"1 A:\\DATA\\PART2.PVL"}, {""}},
  };
  for (const Expected& e : expected) {
    const std::vector<std::uint8_t> bytes = Seed("media_image", e.seed);
    std::string finding;
    MediaImageOutcome outcome;
    ASSERT_TRUE(CheckMediaImageInput(bytes.data(), bytes.size(), &finding, &outcome)) << e.seed << ": " << finding;
    // Compared on its own, because the result of the check above does not say that the image was
    // taken.
    EXPECT_EQ(outcome.refusal, "") << e.seed;
    // The expected lists are written in sorted order, so the order in which files are found does
    // not matter. The labels are compared as they come.
    std::sort(outcome.files.begin(), outcome.files.end());
    EXPECT_EQ(outcome.files, e.files) << e.seed;
    EXPECT_EQ(outcome.labels, e.labels) << e.seed;
  }
}

}  // namespace
}  // namespace qm::fuzz
