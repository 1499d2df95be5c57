// The copy window as a replacement question finds it: the file list under
// its title, the progress window with the queue bar, and the forms the copy
// options give it.
#include "install_test_support.h"
#include "screen_dumps.h"

namespace qm::install_test {
namespace {

struct WindowCase {
  const char* options;
  std::vector<const char*> shown;      // on the screen of the question, in order
  std::vector<const char*> notShown;
};

class CopyWindowRun : public InstallRun, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(CopyWindowRun, IsOnTheScreenOfTheQuestion) {
  const WindowCase& c = GetParam();
  Machine("Y");
  // The first member fills most of the queue; the second asks before it
  // replaces the old copy, while the window shows the state of the run.
  Library({Member{.name = "BIG.DAT", .bytes = Noise(40000, 7)}, Member{.name = "SECOND.TXT", .bytes = "second"}});
  Put('C', "APP/SECOND.TXT", "old");
  Product(Lines({"[InstallationDirectory] := C:\\APP", "QueFiles inquire", "*.*", "EndQueFiles",
                 std::string("GetQuedFiles ") + c.options}));
  EXPECT_EQ(Run(), 31);
  EXPECT_EQ(HostText('C', "APP/SECOND.TXT"), "second");
  const std::vector<qm::test_support::Dump> dumps = qm::test_support::Dumps(Screens());
  ASSERT_FALSE(dumps.empty());
  std::string screen;
  for (const std::string& row : dumps[0].rows) screen += row + "\n";
  EXPECT_NE(screen.find("File C:\\APP\\SECOND.TXT is already present."), std::string::npos) << screen;
  std::size_t at = 0;
  for (const char* text : c.shown) {
    const std::size_t found = screen.find(text, at);
    EXPECT_NE(found, std::string::npos) << text << "\n" << screen;
    if (found != std::string::npos) at = found;
  }
  for (const char* text : c.notShown) EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
}

// BIG.DAT is 40960 of the queue's 43008 bytes: 57 of the 60 cells of the
// queue bar, 38 of the 40 of the narrow one.
INSTANTIATE_TEST_SUITE_P(
    Options, CopyWindowRun,
    ::testing::Values(
        WindowCase{"", {"Installing files. Press a key to interrupt.", "C:\\APP\\BIG.DAT", "Current File/Current Queue",
                        "\u2502" "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"
                        "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"
                        "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"
                        "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584 "},
                   {"\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"
                    "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"
                    "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"
                    "\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584\u2584"}},
        WindowCase{"NoInterruption", {"Installing files.", "C:\\APP\\BIG.DAT"}, {"Press a key to interrupt."}},
        WindowCase{"NoThermometer", {"Installing files. Press a key to interrupt.", "C:\\APP\\BIG.DAT"},
                   {"Current File/Current Queue", "\u2584"}},
        WindowCase{"ShowJustOne", {"C:\\APP\\BIG.DAT", "Current Queue",
                                   "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
                                   "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
                                   "\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2591\u2591"},
                   {"Current File/Current Queue"}},
        WindowCase{"Quietly", {}, {"Installing files.", "C:\\APP\\BIG.DAT", "Current"}}));

}  // namespace
}  // namespace qm::install_test
