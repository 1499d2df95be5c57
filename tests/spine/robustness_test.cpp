// Whole runs over generated scripts and damaged installer files: every run
// ends with an exit code the installer can give, whatever the input, and
// leaves no file open.
#include <gtest/gtest.h>

#include <random>

#include "spine_test_support.h"
#include "startup/startup_run.h"

namespace qm {
namespace {

// Block openers, their closers, case labels, operators and stray punctuation are mixed so that
// random picks often leave blocks unbalanced, quotes open or continuations dangling.
const char* const kWords[] = {"TestMode", "DelayScreenDraw", "AddFiles", "EndAddFiles", "If", "EndIf", "InCase",
                              "EndInCase", "=1:", "=F5:", "=ESC:", "Procedure", "EndProcedure", "Exit", ":Label",
                              "[POINT3]", "ForceError", "Speak", "DefineDrive", "DefineVariables",
                              "EndDefineVariables", "Text", "[A]", ":=", "\"", "(", ")", "->", ";;", "[B]", "x", "7",
                              "Ellipse", "Beep", "QueFiles", "EndQueFiles", "EndScript", "|", "%1", "Number"};

// Builds 0 to 30 lines of 0 to 6 words each, so both an empty script and blank lines occur. The
// result depends only on the state of the generator passed in, which advances with each call.
std::string RandomScript(std::mt19937& random) {
  std::string script;
  int lines = std::uniform_int_distribution<int>(0, 30)(random);
  for (int i = 0; i < lines; ++i) {
    int words = std::uniform_int_distribution<int>(0, 6)(random);
    for (int w = 0; w < words; ++w) {
      if (w > 0) script += ' ';
      // One word in 16 on average is a single raw byte. It may be NUL, CR or LF, so it can also
      // split a line.
      if (std::uniform_int_distribution<int>(0, 15)(random) == 0) {
        script += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      } else {
        script += kWords[std::uniform_int_distribution<std::size_t>(0, std::size(kWords) - 1)(random)];
      }
    }
    // About one line in six ends with a bare line feed instead of CR LF.
    script += std::uniform_int_distribution<int>(0, 5)(random) == 0 ? "\n" : "\r\n";
  }
  return script;
}

TEST(Robustness, GeneratedScriptsEndWithAnExitCodeAndCloseEveryFile) {
  // The fixed seed repeats the same scripts on each run with the same standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(20261222);
  const std::string module = testing::EnglishModule();
  for (int round = 0; round < 300; ++round) {
    // A new machine per round keeps files and keystrokes used by one script from influencing the
    // next.
    TestMachine machine(testing::MachineWithKeys("Enter y Enter y Enter Enter y Enter"));
    ASSERT_TRUE(machine.Ok()) << machine.Error();
    std::string script = RandomScript(random);
    ASSERT_TRUE(machine.WriteHostFile('C', "SETUP.EXE", testing::InstallerFile(module, script)));
    int exitCode = RunInstaller(machine.Get(), {}, StartupOptions{});
    EXPECT_TRUE(exitCode == 31 || exitCode == 255) << "exit " << exitCode << " for:\n" << script;
    EXPECT_EQ(machine.Get().Files().OpenHandleCount(), 0u) << script;
  }
}

TEST(Robustness, DamagedInstallerFilesEndWithAStartupError) {
  std::mt19937 random(4242);
  const std::string good = testing::InstallerFile(testing::EnglishModule(), "TestMode\r\nDelayScreenDraw\r\n");
  for (int round = 0; round < 100; ++round) {
    std::string file = good;
    int flips = std::uniform_int_distribution<int>(1, 8)(random);
    for (int i = 0; i < flips; ++i) {
      // Damage the module, the script and the trailer alike.
      std::size_t at = std::uniform_int_distribution<std::size_t>(200, file.size() - 1)(random);
      // The drawn byte may equal the old one, and an offset may be drawn twice, so a round alters
      // at most eight bytes. The first 200 bytes stay intact.
      file[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    // One round in five on average also cuts the file, at a length from zero, which leaves it
    // empty, up to its full size.
    if (std::uniform_int_distribution<int>(0, 4)(random) == 0) {
      file.resize(std::uniform_int_distribution<std::size_t>(0, file.size())(random));
    }
    TestMachine machine(testing::MachineWithKeys("Enter Enter"));
    ASSERT_TRUE(machine.Ok()) << machine.Error();
    ASSERT_TRUE(machine.WriteHostFile('C', "SETUP.EXE", file));
    int exitCode = RunInstaller(machine.Get(), {}, StartupOptions{});
    EXPECT_TRUE(exitCode == 31 || exitCode == 255) << "exit " << exitCode << " in round " << round;
    EXPECT_EQ(machine.Get().Files().OpenHandleCount(), 0u);
  }
}

}  // namespace
}  // namespace qm
