// docs/script-language.md against the code: its error table, its list of
// statements that do nothing, an entry for every keyword, and its examples
// compiled by quillmar-make check (the runnable ones run headless).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "doc_blocks.h"
#include "bundled_product.h"
#include "host_process.h"
#include "script/keyword_table.h"
#include "temp_folder.h"

namespace qm::docs_test {
namespace {

namespace fs = std::filesystem;
using test_support::Outcome;
using test_support::ReadFile;
using test_support::RunIn;
using test_support::TempFolder;
using test_support::WriteFile;

const fs::path kSource = QUILLMAR_SOURCE_DIR;
const std::string kData = QUILLMAR_DATA_DIR;

std::string Reference() { return ReadFile(kSource / "docs" / "script-language.md"); }

// Entries with a small letter as their block code. They are left out when the statements without
// action are compared with the document.
bool IsBlockCloser(const KeywordEntry& entry) { return entry.blockCode >= 'a' && entry.blockCode <= 'z'; }

// The section must equal the tool's output character for character, so a changed message, order or
// line break fails until the table is generated again.
TEST(ScriptReference, ErrorTableIsTheOneListerrsIsBuiltFrom) {
  TempFolder temp("qm-docs");
  const Outcome made = RunIn(temp.Path(), QUILLMAR_MAKE_PATH,
                             {"build-errors", (kSource / "data" / "listerrs.txt").string(), "--markdown"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // Checks one known row first, so that an empty output cannot pass by matching an empty section.
  ASSERT_NE(made.out.find("| 2025 | 25 | Unknown statement in the installation script. |"), std::string::npos);
  const auto table = MarkedSection(Reference(), "error-codes");
  ASSERT_TRUE(table) << "no <!-- error-codes:begin --> ... end section";
  EXPECT_EQ(*table, made.out) << "regenerate it: quillmar-make build-errors data/listerrs.txt --markdown";
}

// Rows of the section: "| `Keyword` | what it is |".
std::set<std::string> ListedKeywords(const std::string& section, const std::string& kind) {
  std::set<std::string> names;
  std::size_t at = 0;
  while ((at = section.find("| `", at)) != std::string::npos) {
    // The 3 is the length of the row's opening: bar, blank and backtick. For a row naming Foo, the
    // name runs from there to the next backtick.
    const std::size_t nameEnd = section.find('`', at + 3);
    const std::size_t lineEnd = section.find('\n', at);
    const std::string name = section.substr(at + 3, nameEnd - at - 3);
    // The kind is looked for only behind the name, so a keyword that contains those words itself
    // does not count.
    if (section.substr(nameEnd, lineEnd - nameEnd).find(kind) != std::string::npos) names.insert(name);
    // Goes on at the end of the row, so a second name in the same row is not taken. Without a line
    // break after the last row this becomes npos, and the next search ends the loop.
    at = lineEnd;
  }
  return names;
}

TEST(ScriptReference, StatementsThatDoNothingAreTheKeywordTables) {
  const auto section = MarkedSection(Reference(), "inactive-statements");
  ASSERT_TRUE(section) << "no <!-- inactive-statements:begin --> ... end section";
  std::set<std::string> notAvailable;
  std::set<std::string> noAction;
  // The table is sorted into two sets and each is compared as a whole, so a keyword missing from
  // the document fails as well as one listed there too many.
  for (const KeywordEntry& entry : KeywordTable()) {
    if (entry.owner == StatementOwner::kNotAvailable) notAvailable.insert(std::string(entry.keyword));
    if (entry.owner == StatementOwner::kNoAction && !IsBlockCloser(entry)) noAction.insert(std::string(entry.keyword));
  }
  EXPECT_EQ(ListedKeywords(*section, "not available"), notAvailable);
  EXPECT_EQ(ListedKeywords(*section, "does nothing"), noAction);
}

// How a document names a keyword: the numbered forms once for all.
std::string NamedAs(std::string_view keyword) {
  // Any keyword that starts this way is turned into the one form with "n", so the document need
  // not list each number.
  if (keyword.starts_with("[COMMANDLINE")) return "[COMMANDLINEn]";
  // The table holds this keyword without a number and closing bracket; the document shows it with
  // both.
  if (keyword == "[POINT") return "[POINTn]";
  return std::string(keyword);
}

TEST(ScriptReference, EveryKeywordHasAnEntry) {
  const std::string reference = Reference();
  for (const KeywordEntry& entry : KeywordTable()) {
    // The backticks are part of the search, so a mention in running text or inside a longer word
    // is not taken for an entry.
    const std::string shown = "`" + NamedAs(entry.keyword) + "`";
    EXPECT_NE(reference.find(shown), std::string::npos) << shown << " is named nowhere in the reference";
  }
}

TEST(ScriptReference, ManPageNamesEveryKeyword) {
  const std::string page = ReadFile(kSource / "packaging" / "man" / "quillmar-script.5");
  // Stops here when the page has no text, instead of reporting each keyword as missing.
  ASSERT_FALSE(page.empty());
  for (const KeywordEntry& entry : KeywordTable()) {
    EXPECT_NE(page.find(NamedAs(entry.keyword)), std::string::npos) << entry.keyword << " is named nowhere in quillmar-script(5)";
  }
}

// Blocks whose first info word is "qm". Each keeps the line of its fence, which the tests use to
// point to a failing example.
std::vector<FencedBlock> ScriptExamples() {
  std::vector<FencedBlock> examples;
  for (FencedBlock& block : FencedBlocks(Reference())) {
    if (!block.info.empty() && block.info[0] == "qm") examples.push_back(std::move(block));
  }
  return examples;
}

bool Runnable(const FencedBlock& block) {
  // Looks for "run" as a word of its own; a value such as keys=run does not match.
  return std::find(block.info.begin(), block.info.end(), "run") != block.info.end();
}

TEST(ScriptReference, EveryExampleCompiles) {
  const std::vector<FencedBlock> examples = ScriptExamples();
  // Guards against a loop over nothing: if the fences or their language word changed, the test
  // would otherwise pass without compiling anything.
  ASSERT_GE(examples.size(), 15u);
  TempFolder temp("qm-docs");
  for (const FencedBlock& example : examples) {
    // The script is named after the line of its fence, so the names differ and the tool's messages
    // lead back to the example.
    const fs::path script = temp.Path() / ("LINE" + std::to_string(example.line) + ".INF");
    WriteFile(script, example.text);
    const Outcome checked = RunIn(temp.Path(), QUILLMAR_MAKE_PATH,
                                  {"check", script.string(), "--module", kData + "/ENGLISH.LRM", "--errors",
                                   kData + "/listerrs.idx"});
    EXPECT_EQ(checked.exitCode, 0) << "the example at docs/script-language.md:" << example.line
                                   << " does not compile:\n" << checked.out << checked.err;
  }
}

TEST(ScriptReference, RunnableExamplesEndAsStated) {
  int runs = 0;
  for (const FencedBlock& example : ScriptExamples()) {
    if (!Runnable(example)) continue;
    ++runs;
    // The keys may be missing, in which case an empty key script is passed. The exit code must be
    // stated, since there would be nothing to compare with.
    const auto keys = InfoValue(example, "keys");
    const auto exit = InfoValue(example, "exit");
    ASSERT_TRUE(exit) << "docs/script-language.md:" << example.line << ": a runnable example states exit=N";
    // A new folder for each example keeps files installed by one run from affecting the next.
    TempFolder temp("qm-docs-run");
    // The product carries a small executable: quillmar started in its folder
    // finds it by its trailer, which spares copying the installer for each
    // example.
    const test_support::BundledProduct product =
        test_support::BundleProduct(temp.Path(), example.text, QUILLMAR_MAKE_PATH, "/bin/true", kData);
    ASSERT_EQ(product.made.exitCode, 0) << product.made.err;
    // This folder stands in for drive C and has to exist before the program is started with it.
    fs::create_directories(temp.Path() / "c");
    const fs::path log = temp.Path() / "screens.log";
    const Outcome ran = RunIn(product.directory, QUILLMAR_PATH,
                              {"--headless", "--drive", "C=" + (temp.Path() / "c").string(), "--keys",
                               keys.value_or(""), "--screen-log", log.string()});
    // The screen log is added to the message, so a failure shows how far the example got.
    EXPECT_EQ(ran.exitCode, std::atoi(exit->c_str()))
        << "the example at docs/script-language.md:" << example.line << "\n" << ran.err << ReadFile(log);
  }
  // Fails when too few examples carry "run", which would otherwise let the loop pass without
  // testing much.
  EXPECT_GE(runs, 4);
}

// The statement word of an example line: its first word, after an InCase
// selector ("=2:QueFileGroup 2"); empty for comments and selectors alone.
std::string StatementWord(std::string line) {
  // For "=2:QueFileGroup 2" the colon is at 2, the rest is "QueFileGroup 2", and the result is
  // QUEFILEGROUP.
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos || line.compare(start, 2, ";;") == 0) return "";
  line = line.substr(start);
  if (line[0] == '=') {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return "";
    // With only blanks after the colon the search gives npos, which substr would answer with an
    // exception. Starting at the line's size gives an empty text instead, and so an empty word.
    line = line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos ? line.size()
                                                                                    : line.find_first_not_of(' ', colon + 1));
  }
  std::string word = line.substr(0, line.find(' '));
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // [COMMANDLINE3] becomes the same word that NamedAs gives for the keyword once it is in
  // capitals, so any number counts as an example of it.
  if (word.starts_with("[COMMANDLINE")) return "[COMMANDLINEN]";
  if (word.starts_with("[POINT")) return "[POINT";
  return word;
}

TEST(ScriptReference, EveryStatementCarriedOutHasAnExample) {
  std::set<std::string> used;
  std::string allExamples;
  for (const FencedBlock& example : ScriptExamples()) {
    std::istringstream lines(example.text);
    std::string line;
    while (std::getline(lines, line)) used.insert(StatementWord(line));
    allExamples += example.text;
  }
  for (const KeywordEntry& entry : KeywordTable()) {
    if (entry.owner == StatementOwner::kNotAvailable || entry.owner == StatementOwner::kNoAction) continue;
    // NamedAs turns "[POINT" into "[POINTn]", which StatementWord never returns, so it is changed
    // back before the lookup. The other keywords only need capitals to compare with the words in
    // used.
    std::string word = NamedAs(entry.keyword) == "[POINTn]" ? "[POINT" : NamedAs(entry.keyword);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // [WorkingDirectory] is used as a Dialog mode, not as a statement.
    const bool named = entry.keyword == "[WorkingDirectory]" && allExamples.find(entry.keyword) != std::string::npos;
    EXPECT_TRUE(used.count(word) || named) << entry.keyword << " is in no example of the reference";
  }
}

// With -z groff prints no page, and -ww turns on all its warnings, so any output at all is a
// complaint about the page. The fixed locale keeps the result independent of the machine's
// settings.
TEST(ScriptReference, ManPageRendersWithoutWarnings) {
  // A machine without groff skips the test rather than failing it.
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  TempFolder temp("qm-docs");
  const fs::path page = kSource / "packaging" / "man" / "quillmar-script.5";
  ASSERT_TRUE(fs::exists(page));
  const Outcome rendered = RunIn(temp.Path(), "/usr/bin/env", {"groff", "-man", "-Tutf8", "-ww", "-z", page.string()},
                                 {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(rendered.exitCode, 0);
  EXPECT_EQ(rendered.out + rendered.err, "");
}

}  // namespace
}  // namespace qm::docs_test
