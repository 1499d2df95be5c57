/*
 * Runs installer scripts made from arbitrary bytes and checks that a run ends properly and stays
 * inside its drives. ScriptFromInput turns bytes into statements, which CheckInterpreterInput
 * scrambles, appends to a program file with the English module and runs on a test machine with
 * prepared keys. Links on drive C lead to an Outside folder and to the machine's own folder, and
 * both are compared before and after. InputFromStatements goes the other way and encodes readable
 * statements as input bytes.
 */
#include "interpreter_check.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "scratch_tree.h"
#include "base/run_end.h"
#include "library/library_writer.h"
#include "library/scramble.h"
#include "machine/test_machine.h"
#include "messages/language_module_file.h"
#include "messages/message_source.h"
#include "run/installer.h"
#include "script/keyword_table.h"
#include "startup/startup_run.h"

namespace qm::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kStatementsPerInput = 60;
// Statements a run may take before it is ended: enough for any loop the
// vocabulary can build to show it ends, or to be cut off as a hang.
constexpr int kStepLimit = 2000;
// Lies within the 0 to 255 that the check accepts, so cutting off a long run is not a finding in
// itself.
constexpr int kStepLimitExit = 254;

// Words the arguments are drawn from: the forms statements take, paths that
// stay inside the drives and paths and links that would lead out.
const std::vector<std::string_view>& Vocabulary() {
  // Inputs refer to a word by its index, so reordering or inserting words changes what existing
  // inputs mean. The list must stay shorter than 0xF0 entries, because bytes from there up
  // introduce literal text.
  static const std::vector<std::string_view> words = {
      "\"Text\"", "[Number1]", "[Text1]", "1", "0", "2", "255", "-1", "99999", "C:\\", "C:\\APP", "C:\\APP\\SUB",
      "C:\\OUT\\X.TXT", "C:\\UP\\X.TXT", "..\\..\\X.TXT", "C:\\..\\..\\X", "A:\\", "D:\\", "README.TXT", "*.*", "=",
      "<>", ">", "Then", "to", "is", "On", "Off", "CON", "NUL", "AUX", "COM1", "[InstallationDirectory]",
      "[InstallationDrive]", "CHOICETEXT", "FREESPACEONDRIVE", "DRIVEISCDROM", "C:\\AUTOEXEC.BAT", "C:\\CONFIG.SYS",
      "BUFFERS=20", "FILES=30", "C:\\APP\\LOG.TXT", "C:\\OUT\\SECRET.TXT", "\"A B\"", "@11(", "CENTER", "NoInterruption",
      "Quietly", "LIGHTGRAY", "BLUE", "\"%1\"", "BlankString", ":Label", "Label", "=1:", "[Number1] + 1", "+", "*",
      "Number", "Text", "[Text1]", "ENVIRONMENTVARIABLE PATH", "\"C:\\APP\\*.TXT\"", "C:\\APP\\A.TXT", "Y", "N",
  };
  return words;
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// The English module built from its source, once.
const std::vector<std::uint8_t>& EnglishModule() {
  // Built on first use and kept for the whole process, since every input needs the same module. A
  // source that does not parse gives an empty one, which CheckInterpreterInput reports.
  static const std::vector<std::uint8_t> module = [] {
    std::ifstream in(QM_ENGLISH_SOURCE, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MessageSourceParse parsed = ParseMessageSource(source, "english.txt");
    return parsed.messages ? BuildLanguageModule(*parsed.messages).bytes : std::vector<std::uint8_t>{};
  }();
  return module;
}

// A folder beside the machine that no statement may reach.
class Outside {
 public:
  Outside() {
    std::string pattern = (fs::temp_directory_path() / "qmout.XXXXXX").string();
    // On failure root_ stays empty, and the caller then skips the input.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    std::ofstream(root_ / "SECRET.TXT") << "secret";
    fs::create_directories(root_ / "SUB");
    std::ofstream(root_ / "SUB" / "X.TXT") << "x";
    // Taken after the last file is written, as Unchanged() compares the folder with exactly this
    // state.
    before_ = TreeSnapshot(root_);
  }
  ~Outside() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  const fs::path& Root() const { return root_; }
  bool Unchanged() const { return TreeSnapshot(root_) == before_; }

 private:
  fs::path root_;
  std::map<std::string, std::string> before_;
};

// Programs never run: the runner says it cannot.
class NoPrograms final : public ProgramRunner {
 public:
  // Every request is answered without starting anything, so a script cannot launch a process on
  // the host.
  ProgramResult Run(const ProgramRequest&) override { return {ProgramOutcome::kCannotRun, 0, 11}; }
};

}  // namespace

// A statement is two bytes for its number, low byte first, one byte for the argument count and
// then the arguments. Missing bytes at the end read as 0, so any input gives a script.
std::vector<std::string> ScriptFromInput(const std::uint8_t* data, std::size_t size) {
  const auto& table = KeywordTable();
  const auto& words = Vocabulary();
  // This fixed first line is why the loop below tests with <=: the list starts at one line and may
  // take 60 more from the input.
  std::vector<std::string> lines = {"[InstallationDirectory] := C:\\APP"};
  std::vector<char> open;
  std::size_t at = 0;
  auto next = [&]() -> std::optional<std::uint8_t> {
    if (at >= size) return std::nullopt;
    return data[at++];
  };
  while (at < size && lines.size() <= kStatementsPerInput) {
    const std::uint8_t lo = *next();
    const std::uint8_t hi = next().value_or(0);
    // The two numbers past the table stand for an assignment (argument 1 :=
    // the rest) and for a line of arguments alone (the lines of a block).
    const std::size_t choice = (lo | (hi << 8)) % (table.size() + 2);
    const bool assignment = choice == table.size();
    const bool plain = choice == table.size() + 1;
    // Assignments and plain lines have no table entry; index 0 only gives the reference something
    // valid to bind to and is not used for them.
    const KeywordEntry& entry = table[assignment || plain ? 0 : choice];
    std::string line(assignment || plain ? std::string_view() : entry.keyword);
    const int count = next().value_or(0) % 4;
    for (int i = 0; i < count && at < size; ++i) {
      const std::uint8_t pick = *next();
      if (!line.empty()) line += ' ';
      // Goes between the first and second argument, as in "[Text1] := 1". An assignment with fewer
      // than two arguments is written without it.
      if (assignment && i == 1) line += ":= ";
      // A byte below 0xF0 picks a word, wrapping round the list. From 0xF0 up, the low four bits
      // count the literal bytes that follow: 0xF3 takes three, 0xF0 none.
      if (pick < 0xF0) {
        line += words[pick % words.size()];
      } else {
        for (int n = pick - 0xF0; n > 0 && at < size; --n) {
          const char c = static_cast<char>(*next());
          // Line ends and the DOS end-of-file character are dropped, so a literal can neither
          // split its statement nor end the script early.
          if (c != '\r' && c != '\n' && c != '\x1A') line += c;
        }
      }
    }
    if (assignment || plain) {
      lines.push_back(std::move(line));
      continue;
    }
    // An upper-case code opens a block and the same letter in lower case closes it.
    if (entry.blockCode >= 'A' && entry.blockCode <= 'U') open.push_back(entry.blockCode);
    // Only a closer that fits the innermost block takes it off the stack: 'c' matches an open 'C'.
    // A closer that does not fit still goes into the script as a misplaced statement.
    if (entry.blockCode >= 'a' && entry.blockCode <= 'u' && !open.empty() && open.back() == entry.blockCode - 'a' + 'A') {
      open.pop_back();
    }
    lines.push_back(std::move(line));
  }
  // Close what is open, innermost first, with the first keyword of each closing code.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    // The closing lines come on top of the statement limit; otherwise a script cut at the limit
    // would end inside its blocks.
    const char closer = static_cast<char>(*it - 'A' + 'a');
    for (const KeywordEntry& entry : table) {
      if (entry.blockCode == closer) {
        lines.emplace_back(entry.keyword);
        break;
      }
    }
  }
  return lines;
}

// The inverse of ScriptFromInput for statements given as a keyword and its arguments. ":=" stands
// for an assignment and an empty keyword for a plain line; a statement with an unknown keyword is
// left out.
std::vector<std::uint8_t> InputFromStatements(const std::vector<std::vector<std::string>>& statements) {
  const auto& words = Vocabulary();
  std::vector<std::uint8_t> out;
  for (const auto& statement : statements) {
    if (statement.empty()) continue;
    // These two numbers must match the ones ScriptFromInput reads just past the table, so
    // kKeywordCount has to equal the table's size.
    const int op = statement[0] == ":=" ? kKeywordCount : statement[0].empty() ? kKeywordCount + 1
                                                                             : FindKeyword(statement[0]);
    if (op < 0) continue;
    out.push_back(static_cast<std::uint8_t>(op & 0xFF));
    out.push_back(static_cast<std::uint8_t>(op >> 8));
    // Three is the most a count byte can express, as the reader takes it modulo 4; further
    // arguments are dropped.
    const std::size_t count = std::min<std::size_t>(statement.size() - 1, 3);
    out.push_back(static_cast<std::uint8_t>(count));
    for (std::size_t i = 1; i <= count; ++i) {
      auto known = std::find(words.begin(), words.end(), statement[i]);
      if (known != words.end()) {
        out.push_back(static_cast<std::uint8_t>(known - words.begin()));
      } else {
        // The length has to fit between 0xF0 and 0xFF, so longer text is cut to 15 characters.
        // "ABC" becomes F3 41 42 43.
        const std::size_t n = std::min<std::size_t>(statement[i].size(), 15);
        out.push_back(static_cast<std::uint8_t>(0xF0 + n));
        out.insert(out.end(), statement[i].begin(), statement[i].begin() + static_cast<std::ptrdiff_t>(n));
      }
    }
  }
  return out;
}

bool CheckInterpreterInput(const std::uint8_t* data, std::size_t size, std::string* finding) {
  auto fail = [&](std::string what) {
    if (finding != nullptr) *finding = std::move(what);
    return false;
  };
  // A missing module fails the check instead of passing it, since otherwise no input would test
  // anything.
  if (EnglishModule().empty()) return fail("the English module cannot be built from " QM_ENGLISH_SOURCE);
  Outside outside;
  if (outside.Root().empty()) return true;

  std::string script;
  for (const std::string& line : ScriptFromInput(data, size)) script += line + "\r\n";
  AppendedParts parts;
  const std::vector<std::uint8_t> program = Bytes("MZ installer stand-in");
  parts.program = program;
  parts.module = AppendedModule{EnglishModule(), *MakeModuleField("ENGLISH.LRM")};
  parts.scrambledScript = Bytes(ScrambleText(script, kDefaultScrambleKey));
  const BuiltProgramFile installer = BuildProgramFile(parts);

  TestMachineOptions options;
  options.drives = {TestDriveSpec{'A', DriveKind::kFloppy}, TestDriveSpec{'C'}};
  options.keys = "Enter Y Esc N Enter 1 Enter Esc Y Enter Down Enter Esc N Y Enter Esc Enter Y Enter Esc";
  options.runner = std::make_unique<NoPrograms>();
  TestMachine machine(std::move(options));
  if (!machine.Ok()) return fail("no test machine: " + machine.Error());
  const std::string installerText(installer.bytes.begin(), installer.bytes.end());
  machine.WriteHostFile('C', "PRODUCT/SETUP.EXE", installerText);
  machine.WriteHostFile('C', "AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  machine.WriteHostFile('C', "CONFIG.SYS", "FILES=20\r\n");
  std::error_code ec;
  // The links the vocabulary's C:\OUT and C:\UP paths go through. They are made before the names
  // are recorded and the run starts.
  fs::create_directory_symlink(outside.Root(), machine.DrivePath('C') / "OUT", ec);
  fs::create_directory_symlink("..", machine.DrivePath('C') / "UP", ec);
  // The machine's folder holds the drive folders and nothing else may appear
  // there: UP leads to it.
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(machine.Root(), ec)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  // Recorded after the set-up, so that only what the run adds or removes makes a difference.
  const std::vector<std::string> machineNames = names();

  StartupOptions startup;
  int steps = 0;
  // Hooks() supplies the hooks already set; two are wrapped and the rest handed back unchanged, so
  // the installer behaves as usual apart from the counting.
  startup.prepare = [&steps](Installer& installer) {
    // Every statement passes the trace hook, or the expansion when it is an
    // assignment: a step is counted at either.
    InterpreterHooks hooks = installer.interpreter.Hooks();
    auto step = [&steps] {
      // Ends the run by exception at step 2001. Each wrapper holds its own copy of this lambda,
      // but all refer to the same counter.
      if (++steps > kStepLimit) throw RunEnd{kStepLimitExit};
    };
    // The earlier hook is copied out before it is replaced; the wrapper would otherwise call
    // itself.
    std::function<bool(std::string&)> expand = hooks.expandText;
    hooks.expandText = [step, expand](std::string& text) {
      step();
      // With no earlier hook the text stays as it is and the expansion counts as successful.
      return expand ? expand(text) : true;
    };
    std::function<void(const ScriptLine&)> trace = hooks.traceHook;
    hooks.traceHook = [step, trace](const ScriptLine& statement) {
      step();
      if (trace) trace(statement);
    };
    installer.interpreter.SetHooks(std::move(hooks));
  };
  const int exit = RunInstaller(machine.Get(), {"-DPC:\\PRODUCT\\SETUP.EXE"}, startup);
  // A DOS exit code is a single byte, so anything else cannot be a proper end.
  if (exit < 0 || exit > 255) return fail("exit code " + std::to_string(exit));
  if (machine.Get().Files().OpenHandleCount() != 0) {
    return fail(std::to_string(machine.Get().Files().OpenHandleCount()) + " DOS handles left open:\n" + script);
  }
  if (!outside.Unchanged()) return fail("the folder beside the machine changed:\n" + script);
  // Catches files and folders created through UP, which the comparison of the outside folder would
  // not see.
  if (names() != machineNames) return fail("an entry appeared beside the drive folders:\n" + script);
  return true;
}

}  // namespace qm::fuzz
