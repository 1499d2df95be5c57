/*
 * Carries out the statements that fill, empty and install the file queue. The queueing handlers
 * build an install context, read numbers, options or block lines, make sure the library is there,
 * and pass the work to a FileQueue over the shared install.library. The resulting size then goes
 * to NoteQueueSize. Installing is separate: it reads its own option words and runs a CopyEngine on
 * the same install state.
 */
#include "statements/queue_statements.h"

#include <vector>

#include "base/ascii_text.h"
#include "base/scoped_flag.h"
#include "statements/block_lines.h"
#include "install/copy_engine.h"
#include "install/copy_window.h"
#include "install/file_queue.h"
#include "run/install_services.h"
#include "run/installer.h"
#include "values/text_expansion.h"

namespace qm {
namespace {

constexpr int kUnknownCopyOption = 116;
constexpr int kNotOffered = 134;
constexpr std::size_t kGroupArgumentLimit = 10;

// The words of the current statement from argument n on.
std::vector<std::string_view> WordsFrom(const InterpreterState& state, int n) {
  // The words are views, not copies, so they are to be used while the statement's text still
  // exists.
  std::vector<std::string_view> words;
  for (int i = n; i <= static_cast<int>(kArgumentCount) && state.HasArgument(i); ++i) words.push_back(state.ArgumentWord(i));
  return words;
}

// The block's lines expanded and trimmed, empty ones left out; the loop goes on
// after the closer.
std::vector<std::string> BlockLines(Installer& installer, std::int16_t closer) {
  std::vector<std::string> lines;
  for (const BlockLine& block : TakeBlock(installer.interpreterState, closer)) {
    std::string text = block.text;
    // Set before each expansion, so that values.line belongs to the block line being expanded and
    // not to the opening statement.
    installer.values.line = block.line;
    // A line that fails to expand is dropped alone; the lines after it are still collected.
    if (ExpandText(installer.values, text) != ExpandStatus::kOk) continue;
    std::string_view trimmed = TrimBlanksAndTabs(text);
    if (!trimmed.empty()) lines.emplace_back(trimmed);
  }
  return lines;
}

// A group number: digits up to the end or a blank; nothing otherwise.
std::optional<int> GroupNumber(std::string_view word) {
  if (word.empty()) return std::nullopt;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps value far below the int limit however long the word is, and
    // makes the callers' cast to 16 bits lossless: 65535 passes, 65536 gives nothing.
    if (value > 65535) return std::nullopt;
  }
  return value;
}

void Finish(Installer& installer, FileQueue& queue) { NoteQueueSize(installer, queue.QueueSize()); }

}  // namespace

// Matches option words one after another at the current position and collects their bits. For
// "Quietly BackUp" the first match moves at from 0 to 7, the blank is skipped to 8, and the second
// match ends at 14, the end of the text. An empty text gives 0, which is a valid result and
// differs from nullopt. The error argument is written only on failure.
std::optional<std::uint8_t> ReadCopyOptions(std::string_view text, int& error) {
  static constexpr struct {
    std::string_view word;
    std::uint8_t bit;
  } kWords[] = {{"NoThermometer", copy_option::kNoThermometer}, {"NoInterruption", copy_option::kNoInterruption},
                {"OnePerLine", copy_option::kOnePerLine},       {"Quietly", copy_option::kQuietly},
                {"ShowJustOne", copy_option::kShowJustOne},     {"BackUp", copy_option::kBackUp}};
  std::uint8_t options = 0;
  std::size_t at = SkipBlanksAndTabs(text, 0);
  while (at < text.size()) {
    const std::string_view rest = text.substr(at);
    bool known = false;
    for (const auto& entry : kWords) {
      // This is a prefix test with no check of what follows, so words may stand together without a
      // blank. A new word that begins with another table word must come before it, as the first
      // match wins.
      if (StartsWithNoCase(rest, entry.word)) {
        options |= entry.bit;
        at += entry.word.size();
        known = true;
        break;
      }
    }
    if (!known) {
      // These words get their own code, so they must be tested before the general unknown-word
      // error.
      for (std::string_view word : {"NoInsertionPrompt", "RequireEmpty", "ForMedia"}) {
        if (StartsWithNoCase(rest, word)) {
          error = kNotOffered;
          return std::nullopt;
        }
      }
      error = kUnknownCopyOption;
      return std::nullopt;
    }
    at = SkipBlanksAndTabs(text, at);
  }
  return options;
}

void QueFilesStatement(Installer& installer) {
  InstallState& install = installer.install;
  if (install.library.queue.allQueued) {
    // The block has to be consumed even when there is nothing to do, otherwise its lines would be
    // left for the statement loop.
    TakeBlock(installer.interpreterState, op::kEndQueFiles);
    return;
  }
  InstallContext context = MakeInstallContext(installer);
  // The options are read before BlockLines, because they stand on the opening statement and taking
  // the block moves the interpreter on. An option error is reported only after the block has been
  // taken, so execution continues behind it either way.
  const QueueOptions options = ReadQueueOptions(WordsFrom(installer.interpreterState, 1), QueueStatementKind::kFiles);
  const std::vector<std::string> patterns = BlockLines(installer, op::kEndQueFiles);
  if (options.error != 0) {
    installer.reporter.ReportError(options.error, context.line);
    return;
  }
  if (!EnsureLibrary(installer, context)) return;
  FileQueue queue(context, install.library);
  // The new size is noted only when queueing succeeded.
  if (queue.QueuePatterns(patterns, options)) Finish(installer, queue);
}

void QueFileGroupStatement(Installer& installer) {
  InstallState& install = installer.install;
  if (install.library.queue.allQueued) return;
  InstallContext context = MakeInstallContext(installer);
  const std::vector<std::string_view> words = WordsFrom(installer.interpreterState, 1);
  std::vector<std::uint16_t> groups;
  std::size_t first = 0;
  // Leading numbers are groups, and the first word that is not a number starts the options. With
  // "3 7 X" the groups are 3 and 7 and first ends at 2. After ten groups the loop stops as well,
  // so an eleventh number is handed on as an option word, as is a number above 65535.
  for (; first < words.size() && groups.size() < kGroupArgumentLimit; ++first) {
    const std::optional<int> number = GroupNumber(words[first]);
    if (!number) break;
    // Zero parses as a number but is no valid group, so it ends the statement before anything is
    // queued.
    if (*number == 0) {
      installer.reporter.ReportError(queue_error::kBadArgument, context.line);
      return;
    }
    groups.push_back(static_cast<std::uint16_t>(*number));
  }
  if (groups.empty()) {
    installer.reporter.ReportError(queue_error::kBadArgument, context.line);
    return;
  }
  const QueueOptions options =
      ReadQueueOptions(std::vector<std::string_view>(words.begin() + static_cast<std::ptrdiff_t>(first), words.end()),
                       QueueStatementKind::kGroup);
  if (options.error != 0) {
    installer.reporter.ReportError(options.error, context.line);
    return;
  }
  if (!EnsureLibrary(installer, context)) return;
  FileQueue queue(context, install.library);
  if (queue.QueueGroups(groups, options)) Finish(installer, queue);
}

void QueAllFilesStatement(Installer& installer) {
  InstallContext context = MakeInstallContext(installer);
  const QueueOptions options = ReadQueueOptions(WordsFrom(installer.interpreterState, 1), QueueStatementKind::kFiles);
  if (options.error != 0) {
    installer.reporter.ReportError(options.error, context.line);
    return;
  }
  if (!EnsureLibrary(installer, context)) return;
  FileQueue queue(context, installer.install.library);
  if (queue.QueueAll(options)) Finish(installer, queue);
}

void UnQueFilesStatement(Installer& installer) {
  // With nothing queued there is nothing to match, but the block must still be skipped.
  if (installer.install.library.queue.count == 0) {
    TakeBlock(installer.interpreterState, op::kEndUnQueFiles);
    return;
  }
  InstallContext context = MakeInstallContext(installer);
  const std::vector<std::string> patterns = BlockLines(installer, op::kEndUnQueFiles);
  FileQueue queue(context, installer.install.library);
  queue.UnqueuePatterns(patterns);
  Finish(installer, queue);
}

void UnQueFileGroupStatement(Installer& installer) {
  if (installer.install.library.queue.count == 0) return;
  InstallContext context = MakeInstallContext(installer);
  const InterpreterState& state = installer.interpreterState;
  // The group number is read from at most the first three characters.
  const std::string_view word = state.HasArgument(1) ? state.ArgumentWord(1) : std::string_view();
  // Three digits limit the number to 999; "1234" is read as 123. A missing argument becomes an
  // empty word, which GroupNumber turns into nothing and the check below reports.
  const std::optional<int> number = GroupNumber(word.substr(0, std::min<std::size_t>(3, word.size())));
  if (!number || *number == 0) {
    installer.reporter.ReportError(queue_error::kBadArgument, context.line);
    return;
  }
  FileQueue queue(context, installer.install.library);
  queue.UnqueueGroup(static_cast<std::uint16_t>(*number));
  Finish(installer, queue);
}

void UnQueAllFilesStatement(Installer& installer) {
  InstallContext context = MakeInstallContext(installer);
  FileQueue queue(context, installer.install.library);
  queue.UnqueueAll();
  NoteQueueSize(installer, 0);
}

void GetQuedFilesStatement(Installer& installer) {
  InstallContext context = MakeInstallContext(installer);
  const InterpreterState& state = installer.interpreterState;
  int error = 0;
  const std::optional<std::uint8_t> options = ReadCopyOptions(state.HasArgument(1) ? state.Argument(1) : "", error);
  // Tests whether the options could be read, not whether any are set: a statement without
  // arguments gives 0 and goes on to install.
  if (!options) {
    installer.reporter.ReportError(error, context.line);
    return;
  }
  // Declared before the engine, so it is destroyed after it and still covers the engine's own
  // cleanup. Bad options return earlier, without touching the flag.
  ScopedFlag running(installer.systemValues.runState.copyRuns.getQuedFilesInProgress);
  CopyEngine engine(context, installer.install, MakeCopyHooks(installer));
  engine.Install(*options);
}

void RegisterQueueStatements(StatementTable& table) {
  table.Register(op::kQueFiles, QueFilesStatement);
  table.Register(op::kQueFileGroup, QueFileGroupStatement);
  table.Register(op::kQueAllFiles, QueAllFilesStatement);
  table.Register(op::kUnQueFiles, UnQueFilesStatement);
  table.Register(op::kUnQueFileGroup, UnQueFileGroupStatement);
  table.Register(op::kUnQueAllFiles, UnQueAllFilesStatement);
  table.Register(op::kGetQuedFiles, GetQuedFilesStatement);
}

}  // namespace qm
