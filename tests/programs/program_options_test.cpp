// The trailing options of DOSCommand, OSCommand and Run, and how RunProgram's
// results become DOSEXITCODE and DOSERRORCODE.
#include <gtest/gtest.h>

#include "exec/program_start.h"
#include "statements/program_options.h"
#include "statements/program_statements.h"

namespace qm {
namespace {

// Two table tests check how a statement's argument splits into a command and the option words
// after it, and how a 16-bit run result splits into an exit code and an error code. Both call the
// functions directly, without a machine or a script, and print the failing input beside a
// mismatch. A row of this struct holds one argument and the values the parser has to return for
// it, with the flags matched by position.
struct OptionCase {
  const char* argument;
  const char* command;
  bool quietly, noPrompt, useSecond, swapOut, noReturn;
  const char* attribute;
  int error;
};

// Words count as options only from the end back to the first word that is none: in "COPY quietly
// A: B:" the B: stops the search, so quietly stays in the command.
TEST(ProgramOptions, OnlyTrailingWordsAreOptions) {
  // A quoted program loses its quotes and has its doubled backslashes halved. Of two colours the
  // leftmost stays, so the last row yields YellowOnRed. One @xy alone gives error 12, while a pair
  // is accepted.
  const OptionCase cases[] = {
      {"SETUP quietly noprompt", "SETUP", true, true, false, false, false, "", 0},
      {"COPY quietly A: B:", "COPY quietly A: B:", false, false, false, false, false, "", 0},
      {"DIR *.* WhiteOnBlue", "DIR *.*", false, false, false, false, false, "WhiteOnBlue", 0},
      {"  INSTALL /Q  SWAPOUT UseSecond   ", "INSTALL /Q", false, false, true, true, false, "", 0},
      {"\"C:\\\\TOOLS\\\\SET UP.EXE\" noreturn", "C:\\TOOLS\\SET UP.EXE", false, false, false, false, true, "", 0},
      {"X NoFrame @xy(1,1) @xy(80,25) QUIETLY", "X", true, false, false, false, false, "", 0},
      {"X @xy(1,1)", "X", false, false, false, false, false, "", 12},
      {"quietly", "", true, false, false, false, false, "", 0},
      {"SETUP /colour WhiteOnBluish", "SETUP /colour WhiteOnBluish", false, false, false, false, false, "", 0},
      {"A YellowOnRed quietly BlackOnWhite", "A", true, false, false, false, false, "YellowOnRed", 0},
  };
  for (const OptionCase& c : cases) {
    const ProgramOptions options = ParseProgramOptions(c.argument);
    EXPECT_EQ(options.command, c.command) << c.argument;
    EXPECT_EQ(options.quietly, c.quietly) << c.argument;
    EXPECT_EQ(options.noPrompt, c.noPrompt) << c.argument;
    EXPECT_EQ(options.useSecond, c.useSecond) << c.argument;
    EXPECT_EQ(options.swapOut, c.swapOut) << c.argument;
    EXPECT_EQ(options.noReturn, c.noReturn) << c.argument;
    EXPECT_EQ(options.attributeWord, c.attribute) << c.argument;
    EXPECT_EQ(options.errorCode, c.error) << c.argument;
  }
}

TEST(ProgramOptions, ResultsBecomeExitAndErrorCodes) {
  struct Case {
    std::uint16_t result;
    int exitCode;
    int errorCode;
  };
  // With a zero high byte the low byte is the exit code: 0x00FF gives 255 and no error. Otherwise
  // the exit code is 0, so 0x0102 gives error 2.
  const Case cases[] = {
      {0x0000, 0, 0},     {0x0003, 3, 0},     {0x00FF, 255, 0},   {program_result::kSwapFailed, 0, 128},
      {program_result::kNotFound, 0, 129},     {program_result::kNoEnvironmentMemory, 0, 130},
      {program_result::kCannotSwap, 0, 131},   {program_result::kStartRefused + kDosErrorBadFormat, 0, 11},
      {program_result::kEndedAtTimeLimit, 0, 255}, {0x0102, 0, 2},
  };
  for (const Case& c : cases) {
    const ProgramCodes codes = CodesForResult(c.result);
    EXPECT_EQ(codes.exitCode, c.exitCode) << std::hex << c.result;
    EXPECT_EQ(codes.errorCode, c.errorCode) << std::hex << c.result;
  }
}

}  // namespace
}  // namespace qm
