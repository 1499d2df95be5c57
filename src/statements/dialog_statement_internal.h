// What the two forms of the Dialog statement share.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class Installer;

// The statements between Dialog and EndDialog: first up to (not including) end.
struct DialogBlock {
  std::size_t first = 0;
  std::size_t end = 0;
};

inline constexpr std::size_t kSimpleLineLimit = 2000;
inline constexpr std::size_t kFormTextLineLimit = 25;
inline constexpr int kSimpleFieldLimit = 76;

// Expands a text of a block line (reports go to that line); false after a
// reported error that returned.
bool ExpandDialogText(Installer& installer, std::string& text, int line);
// The error on a 1-based line; the reporter ends the run or returns.
void ReportDialogError(Installer& installer, int code, int line);
// The speaker tone of Beep.
void DialogBeep(Installer& installer);
// The UseHeader title taken out of text: nullopt without UseHeader; an empty
// title for BlankString; error 220 when its quotes are missing.
struct HeaderResult {
  std::optional<std::string> title;
  int errorCode = 0;
};
HeaderResult TakeHeader(std::string& text);
// A column or row of a position: -1 centred, -2 the cursor's.
int WindowColumn(Installer& installer, int x);
int WindowRow(int y);

void RunSimpleDialog(Installer& installer, std::string_view argument, const DialogBlock& block);
void RunFormDialog(Installer& installer, std::string_view argument, const DialogBlock& block);

}  // namespace qm
