// Helpers of the prompt tests: a test machine with the English module, the
// prompts on a screen and window stack, and the screen log cut into dumps.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "english_module.h"
#include "machine/screen_log.h"
#include "machine/test_machine.h"
#include "messages/language_module_file.h"
#include "messages/message_catalog.h"
#include "screen_dumps.h"
#include "tui/key_reader.h"
#include "tui/prompts.h"
#include "tui/screen.h"
#include "tui/window_stack.h"

namespace qm::testing {

using test_support::LoadEnglish;
using test_support::ReadDataFile;

// Rows of the screen as the screen log writes them.
inline std::vector<std::string> ScreenRows(const VideoMemory& video) {
  std::vector<std::string> rows;
  std::istringstream in(FormatScreenRows(video));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The screen-log dumps: for each, its header and its 25 rows.
using test_support::Dump;
using test_support::Dumps;

// The attribute byte of a cell.
inline std::uint8_t AttributeAt(const VideoMemory& video, int row, int column) {
  return video.At(row, column).attribute;
}

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadEnglish(catalog_);
    ASSERT_TRUE(catalog_.Loaded());
  }

  // A machine with a key script; the screen initialised as for a run.
  void Start(const std::string& keys) {
    prompts_.reset();
    keyReader_.reset();
    windows_.reset();
    screen_.reset();
    TestMachineOptions options;
    options.keys = keys;
    machine_ = std::make_unique<TestMachine>(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
    screen_ = std::make_unique<Screen>(machine_->Get());
    windows_ = std::make_unique<WindowStack>(*screen_);
    keyReader_ = std::make_unique<KeyReader>(machine_->Get());
    prompts_ = std::make_unique<Prompts>(*screen_, *windows_, catalog_, settings_, run_, *keyReader_);
    PromptHooks hooks;
    hooks.abortInstallation = [this] {
      ++aborts_;
      throw RunEnd{run_.exitCode};
    };
    prompts_->SetHooks(std::move(hooks));
    screen_->InitWindows(WindowStartup{});
  }

  Machine& M() { return machine_->Get(); }
  const VideoMemory& Video() { return machine_->Get().Video(); }
  std::vector<std::string> Rows() { return ScreenRows(Video()); }
  std::vector<Dump> LogDumps() { return Dumps(machine_->ScreenLogText()); }

  MessageCatalog catalog_;
  PromptSettings settings_;
  ReporterState run_;
  int aborts_ = 0;
  std::unique_ptr<TestMachine> machine_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<WindowStack> windows_;
  std::unique_ptr<KeyReader> keyReader_;
  std::unique_ptr<Prompts> prompts_;
};

}  // namespace qm::testing
