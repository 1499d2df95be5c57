// Doubles and a fixture for the values tests: a reporter that records every
// report, system values from small tables, and statement lists from lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_text.h"
#include "base/run_end.h"
#include "script/script_line.h"
#include "values/value_services.h"
#include "values/value_text.h"
#include "values/variable_store.h"

namespace qm::test {

enum class ReportKind { kError, kCompile, kDefinition, kType, kSummary };

struct Report {
  ReportKind kind;
  int code;
  std::string text;
  int line;
  bool operator==(const Report&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Report& r) {
  return out << "{kind " << static_cast<int>(r.kind) << ", code " << r.code << ", \"" << r.text << "\", line " << r.line
             << "}";
}

// Records reports. By default every report returns, as inside a nested run;
// with endRuns set the fatal ones throw RunEnd as the installer's reporter does.
class RecordingReporter : public ValueReporter {
 public:
  void ReportError(int code, int line) override { Fatal({ReportKind::kError, code, "", line}); }
  void ReportCompileError(int code, std::string_view text, int line) override {
    Fatal({ReportKind::kCompile, code, std::string(text), line});
  }
  void ReportDefinitionError(int code, std::string_view text, int line) override {
    reports.push_back({ReportKind::kDefinition, code, std::string(text), line});
    ++definitionErrors;
  }
  void ReportTypeError(int code, std::string_view text, int line) override {
    Fatal({ReportKind::kType, code, std::string(text), line});
  }
  int DefinitionErrorCount() const override { return definitionErrors; }
  void EndAfterDefinitionErrors(std::string_view summary) override {
    Fatal({ReportKind::kSummary, 0, std::string(summary), 0});
  }

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Report& r : reports) codes.push_back(r.code);
    return codes;
  }

  std::vector<Report> reports;
  int definitionErrors = 0;
  bool endRuns = false;

 private:
  void Fatal(Report report) {
    reports.push_back(std::move(report));
    if (endRuns) throw RunEnd{31};
  }
};

struct FakeWord {
  std::string name;  // upper case
  std::string value;
  bool takesLetter = false;  // consumes the next non-blank character
};

// Bracketed names and bare words from tables, searched as the installer does:
// bracketed names over their length at a "[", words anywhere in the
// upper-cased text in list order.
class FakeSystemValues : public SystemValues {
 public:
  SystemValueMatch BracketedName(std::string_view text, std::size_t position) override {
    ++bracketCalls;
    for (const auto& [name, value] : bracketed) {
      if (StartsWithNoCase(text.substr(position), name)) {
        return {SystemValueStatus::kReplace, position, name.size(), value};
      }
    }
    return {};
  }
  SystemValueMatch FindSystemWord(std::string_view text) override {
    const std::string upper = AsciiUpperCase(text);
    for (const FakeWord& word : words) {
      const std::size_t at = upper.find(word.name);
      if (at == std::string::npos) continue;
      std::size_t end = at + word.name.size();
      if (word.takesLetter) {
        while (end < text.size() && text[end] == ' ') ++end;
        if (end < text.size()) ++end;
      }
      return {SystemValueStatus::kReplace, at, end - at, word.value};
    }
    return {};
  }

  std::vector<std::pair<std::string, std::string>> bracketed;
  std::vector<FakeWord> words;
  int bracketCalls = 0;
};

// A store with its reporter and context.
struct ValuesFixture {
  ValuesFixture() : context(store, reporter) { context.systemValues = &system; }

  VariableStore store;
  RecordingReporter reporter;
  FakeSystemValues system;
  ValueContext context;
};

// A statement list from lines; "" becomes an empty record.
inline StatementList Lines(const std::vector<std::string>& lines) {
  StatementList list;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ScriptLine record;
    if (!lines[i].empty()) record.text = lines[i];
    record.line = static_cast<std::int32_t>(i);
    list.push_back(record);
  }
  return list;
}

// A folder under the system's temporary directory, removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file of size bytes (relative path, created with its folders),
  // stamped with the local time given.
  void WriteFile(const std::string& relative, std::size_t size, int year = 1994, int month = 3, int day = 5,
                 int hour = 14, int minute = 7, int second = 36) const;
  void MakeFolder(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace qm::test
