/*
 * Exercises the loading of language modules into a message catalog and the switch to another
 * module by name. Module bytes are built in memory, written to drive C of a test machine and read
 * back through its DOS file layer into one catalog. A load reports success or the kind of damage
 * found, and each kind maps to the error number shown to the user. The later tests start from a
 * loaded English catalog, so they can tell a replaced catalog from one left as it was.
 */
#include "messages/language_loader.h"

#include <gtest/gtest.h>

#include "spine_test_support.h"

namespace qm {
namespace {

using testing::EnglishModule;
using testing::ModuleOf;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.Ok()) << machine_.Error(); }
  // An ASSERT in a helper returns only from the helper, so a failed write is reported but the
  // calling test still runs on.
  void Put(const char* name, const std::string& bytes) { ASSERT_TRUE(machine_.WriteHostFile('C', name, bytes)); }
  DosFileSystem& Files() { return machine_.Get().Files(); }

  TestMachine machine_{testing::MachineWithKeys("")};
  MessageCatalog catalog_;
};

// Indexes here are the message numbers themselves, from 0 to 221. Entry 2 supplies the yes letter,
// entry 4 the no letter, and entry 165 the text returned for a number outside the table.
std::vector<std::vector<std::string>> Messages(const char* yes) {
  std::vector<std::vector<std::string>> messages(222, std::vector<std::string>{"m"});
  messages[2] = {yes};
  messages[4] = {"N"};
  messages[165] = {"Unrecognized error"};
  return messages;
}

TEST_F(LoaderTest, LoadsTheEnglishModuleFromAFile) {
  Put("ENGLISH.LRM", EnglishModule());
  EXPECT_EQ(LoadLanguageModuleFile(Files(), "C:\\ENGLISH.LRM", catalog_), ModuleLoadStatus::kLoaded);
  EXPECT_TRUE(catalog_.Loaded());
  EXPECT_EQ(catalog_.MessageCount(), 222);
  EXPECT_EQ(catalog_.GetMessage(113), "Continue installing?");
  EXPECT_EQ(catalog_.YesLetter(), 'Y');
  EXPECT_EQ(catalog_.NoLetter(), 'N');
  EXPECT_EQ(Files().OpenHandleCount(), 0u);
}

TEST_F(LoaderTest, LoadsAModuleAtAnOffsetOfAnOpenFile) {
  // The module sits between 1000 filler bytes and trailing text, so the loader must seek to the
  // given offset and stop where the module ends rather than at the end of the file.
  Put("SETUP.EXE", std::string(1000, 'x') + ModuleOf(Messages("J")) + "tail");
  DosResult<DosHandle> handle = Files().Open("C:\\SETUP.EXE", DosAccess::kRead);
  ASSERT_TRUE(handle);
  EXPECT_EQ(LoadLanguageModule(Files(), *handle, 1000, catalog_), ModuleLoadStatus::kLoaded);
  EXPECT_EQ(catalog_.YesLetter(), 'J');
  // Number 222 is one past the last entry, 221, so the lookup falls back to the text of entry 165.
  EXPECT_EQ(catalog_.GetMessage(222), "Unrecognized error");
  Files().Close(*handle);
}

TEST_F(LoaderTest, ModuleWithoutTheMagicIs2231) {
  std::string module = ModuleOf(Messages("Y"));
  module[2] = 'X';
  Put("BAD.LRM", module);
  std::optional<ModuleLoadStatus> status = LoadLanguageModuleFile(Files(), "C:\\BAD.LRM", catalog_);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, ModuleLoadStatus::kNotAModule);
  EXPECT_EQ(ShownLoadError(*status), 2231);
  EXPECT_FALSE(catalog_.Loaded());
}

TEST_F(LoaderTest, ModuleWithAWrongCrcIs2233AndWithCrcZeroIsNotChecked) {
  std::string module = ModuleOf(Messages("Y"));
  std::string damaged = module;
  // XOR with a nonzero value is certain to change the byte, whatever it held, so the checksum
  // cannot match by luck.
  damaged[104] = static_cast<char>(damaged[104] ^ 0x55);
  Put("CRC.LRM", damaged);
  std::optional<ModuleLoadStatus> status = LoadLanguageModuleFile(Files(), "C:\\CRC.LRM", catalog_);
  ASSERT_TRUE(status);
  EXPECT_EQ(ShownLoadError(*status), 2233);

  // Passing false builds the module with a zero CRC field, which the loader takes as "no checksum"
  // and not as a mismatch.
  Put("NOCRC.LRM", ModuleOf(Messages("Y"), false));
  EXPECT_EQ(LoadLanguageModuleFile(Files(), "C:\\NOCRC.LRM", catalog_), ModuleLoadStatus::kLoaded);
}

TEST_F(LoaderTest, CutShortModuleIs2232) {
  std::string module = ModuleOf(Messages("Y"));
  Put("SHORT.LRM", module.substr(0, 150));
  std::optional<ModuleLoadStatus> status = LoadLanguageModuleFile(Files(), "C:\\SHORT.LRM", catalog_);
  ASSERT_TRUE(status);
  EXPECT_EQ(ShownLoadError(*status), 2232);
}

TEST_F(LoaderTest, MissingFileCannotBeOpened) {
  // An empty optional means the file could not be opened. A status is returned only once there was
  // a file to examine.
  EXPECT_EQ(LoadLanguageModuleFile(Files(), "C:\\NONE.LRM", catalog_), std::nullopt);
}

TEST(ModuleExtension, AppendedOnlyWhenMissing) {
  EXPECT_EQ(WithModuleExtension("german"), "german.LRM");
  EXPECT_EQ(WithModuleExtension("GERMAN.LRM"), "GERMAN.LRM");
  EXPECT_EQ(WithModuleExtension("german.Lrm"), "german.Lrm");
  // A bare "LRM" has no dot, so it counts as a base name and still receives the extension.
  EXPECT_EQ(WithModuleExtension("LRM"), "LRM.LRM");
}

TEST_F(LoaderTest, SpeakReplacesTheCatalogFromTheCurrentDirectory) {
  Put("ENGLISH.LRM", EnglishModule());
  Put("GERMAN.LRM", ModuleOf(Messages("J")));
  ASSERT_EQ(LoadLanguageModuleFile(Files(), "C:\\ENGLISH.LRM", catalog_), ModuleLoadStatus::kLoaded);
  // The surrounding blanks are trimmed and the extension added, giving "german.LRM" with its case
  // kept. The lookup still finds GERMAN.LRM.
  SpeakResult result = Speak(Files(), true, "  german  ", catalog_);
  EXPECT_EQ(result.errorCode, 0);
  EXPECT_EQ(result.moduleName, "german.LRM");
  EXPECT_EQ(result.status, ModuleLoadStatus::kLoaded);
  EXPECT_EQ(catalog_.YesLetter(), 'J');
}

TEST_F(LoaderTest, SpeakFailures) {
  Put("ENGLISH.LRM", EnglishModule());
  ASSERT_EQ(LoadLanguageModuleFile(Files(), "C:\\ENGLISH.LRM", catalog_), ModuleLoadStatus::kLoaded);
  EXPECT_EQ(Speak(Files(), false, "", catalog_).errorCode, 116);
  EXPECT_EQ(Speak(Files(), true, std::string(81, 'a'), catalog_).errorCode, 116);
  EXPECT_EQ(Speak(Files(), true, "french", catalog_).errorCode, 232);
  // A failed switch leaves the module in force.
  EXPECT_EQ(catalog_.YesLetter(), 'Y');
  EXPECT_EQ(catalog_.GetMessage(113), "Continue installing?");
}

}  // namespace
}  // namespace qm
