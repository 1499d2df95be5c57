// Fixtures of the install tests: product libraries built in memory, an
// installer SETUP.EXE in C:\PRODUCT carrying the English module and the
// script, whole runs through RunInstaller on a test machine, and what the
// run left behind: host files, DOS dates and attributes, the screens.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../spine/spine_test_support.h"
#include "library/codec/crc32.h"
#include "library/codec/implode.h"
#include "library/library_writer.h"
#include "machine/scoped_handle.h"
#include "script/opcodes.h"
#include "startup/startup_run.h"
#include "values/text_expansion.h"

namespace qm::install_test {

inline constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
inline constexpr std::uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

inline constexpr std::uint16_t kDate1994 = DosDate(1994, 3, 15);
inline constexpr std::uint16_t kTime1230 = DosTime(12, 30, 0);

// Bytes that do not repeat, so that an imploded member is not trivial.
inline std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 7;
  for (char& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 16);
  }
  return bytes;
}

// Text that packs well.
inline std::string Prose(std::size_t size, char tag = 'a') {
  std::string line = "Line of the installed file, tag ";
  line += tag;
  line += ".\r\n";
  std::string bytes;
  while (bytes.size() < size) bytes += line;
  bytes.resize(size);
  return bytes;
}

struct Member {
  std::string name;
  std::string bytes;
  std::uint16_t date = kDate1994;
  std::uint16_t time = kTime1230;
  std::uint8_t attributes = 0x20;
  std::array<std::uint16_t, 3> groups{};
  std::array<std::uint16_t, 3> together{};
  std::uint16_t destination = 0;
  std::uint8_t flags = 0x82;
  bool implode = true;
};

inline std::span<const std::uint8_t> Span(const std::string& text) {
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline MemberData ToMemberData(const Member& m) {
  MemberData data;
  data.record.name = m.name;
  data.record.unpackedSize = static_cast<std::uint32_t>(m.bytes.size());
  data.record.crc = Crc32(Span(m.bytes));
  data.record.attributes = m.attributes;
  data.record.date = m.date;
  data.record.time = m.time;
  data.record.groups = m.groups;
  data.record.queueTogether = m.together;
  data.record.destination = m.destination;
  data.record.defaultQueueFlags = m.flags;
  if (m.implode) {
    data.record.packingFlags = kPackingImploded;
    data.packed = Implode(Span(m.bytes), LiteralMode::kBinary, 1024);
  } else {
    data.record.packingFlags = kPackingStored;
    data.packed.assign(m.bytes.begin(), m.bytes.end());
  }
  return data;
}

inline LibraryHeader Header(std::vector<std::string> destinations = {}) {
  LibraryHeader header;
  header.title = "Install Test";
  header.version = "1.0";
  header.destinations = std::move(destinations);
  return header;
}

inline std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A one-file ".PVL" library.
inline std::string PvlLibrary(const std::vector<Member>& members, LibraryHeader header = Header()) {
  std::vector<MemberData> data;
  for (const Member& m : members) data.push_back(ToMemberData(m));
  header.volumes = {VolumeEntry{"Disk 1", "", 0, 0}};
  const std::uint64_t capacity[] = {kNoCapacityLimit};
  BuiltLibrary built = BuildLibraryFiles(std::move(header), data, capacity);
  EXPECT_EQ(built.status, BuildStatus::kOk) << built.detail;
  return built.files.empty() ? std::string() : AsText(built.files[0]);
}

inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string script;
  for (std::string_view line : lines) {
    script += line;
    script += "\r\n";
  }
  return script;
}

inline std::string ReadHost(const std::filesystem::path& path) { return testing::ReadHostFile(path); }

// A whole run on a test machine with A: (floppy) and C:, the product in
// C:\PRODUCT. Each Beep of the script records the expansion of the probes.
class InstallRun : public ::testing::Test {
 protected:
  void TearDown() override { current_ = nullptr; }

  void Machine(std::string keys = "", std::vector<TestDriveSpec> drives = {TestDriveSpec{'A', DriveKind::kFloppy},
                                                                          TestDriveSpec{'C'}}) {
    TestMachineOptions options;
    options.drives = std::move(drives);
    options.keys = std::move(keys);
    machine_.emplace(std::move(options));
    ASSERT_TRUE(machine_->Ok()) << machine_->Error();
  }
  void Put(char drive, const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(machine_->WriteHostFile(drive, relative, bytes));
  }
  // A file on a drive with a DOS stamp and attributes, as an earlier
  // install left it; relative uses "/" and upper-case names.
  void PutStamped(char drive, const std::string& relative, const std::string& bytes, DosDateTime stamp,
                  std::uint8_t attributes = 0x20) {
    Put(drive, relative, bytes);
    std::string path{drive, ':', '\\'};
    for (char c : relative) path.push_back(c == '/' ? '\\' : c);
    DosResult<DosHandle> opened = Files().Open(path, DosAccess::kReadWrite);
    ASSERT_TRUE(opened) << path;
    ASSERT_EQ(Files().SetFileTime(*opened, stamp), DosError::kNone);
    ASSERT_EQ(Files().Close(*opened), DosError::kNone);
    ASSERT_EQ(Files().SetAttributes(path, attributes), DosError::kNone);
  }
  void Product(const std::string& script) {
    Put('C', "PRODUCT/SETUP.EXE", testing::InstallerFile(testing::EnglishModule(), script));
  }
  // The lines as the script after "[InstallationDirectory] := directory", run.
  int RunLines(const std::vector<std::string>& lines, const std::string& directory = "C:\\APP") {
    std::string script = Lines({"[InstallationDirectory] := " + directory});
    for (const std::string& line : lines) script += line + "\r\n";
    Product(script);
    return Run();
  }
  void Library(const std::vector<Member>& members, LibraryHeader header = Header()) {
    Put('C', "PRODUCT/TEST.PVL", PvlLibrary(members, std::move(header)));
  }

  // The run with -DP naming C:\PRODUCT\SETUP.EXE, or with the words alone
  // when the installer is its own executable (selfExecutable_).
  int Run(std::vector<std::string> words = {}) {
    if (!selfExecutable_) words.insert(words.begin(), "-DPC:\\PRODUCT\\SETUP.EXE");
    current_ = this;
    StartupOptions options;
    if (selfExecutable_) options.ownExecutable = Host('C', "PRODUCT/SETUP.EXE");
    options.prepare = [](Installer& installer) { installer.statements.Register(op::kBeep, Probe); };
    return RunInstaller(machine_->Get(), words, options);
  }

  std::filesystem::path Host(char drive, const std::string& relative, std::size_t disk = 0) const {
    return machine_->DrivePath(drive, disk) / relative;
  }
  std::string HostText(char drive, const std::string& relative) const { return ReadHost(Host(drive, relative)); }
  bool HostExists(char drive, const std::string& relative) const {
    return std::filesystem::exists(Host(drive, relative));
  }
  // The names of a host folder, sorted.
  std::vector<std::string> HostNames(char drive, const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(Host(drive, relative), code)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  DosFileSystem& Files() { return machine_->Get().Files(); }
  std::optional<DosDateTime> Stamp(const std::string& path) {
    DosResult<DosHandle> opened = Files().Open(path, DosAccess::kRead);
    if (!opened) return std::nullopt;
    ScopedHandle handle(Files(), *opened);
    DosResult<DosDateTime> stamp = Files().GetFileTime(handle.Get());
    if (!stamp) return std::nullopt;
    return *stamp;
  }
  std::optional<std::uint8_t> Attributes(const std::string& path) {
    DosResult<std::uint8_t> attributes = Files().GetAttributes(path);
    if (!attributes) return std::nullopt;
    return *attributes;
  }

  std::string Screens() const { return machine_->ScreenLogText(); }
  bool Shown(std::string_view text) const { return testing::ShownInOrder(Screens(), text); }
  std::size_t Count(std::string_view text) const {
    const std::string screens = Screens();
    std::size_t n = 0;
    for (std::size_t at = screens.find(text); at != std::string::npos; at = screens.find(text, at + text.size())) ++n;
    return n;
  }

  // Texts each Beep expands; seen_[i] is what the i-th Beep saw. onBeep_
  // runs at each Beep after that.
  std::vector<std::string> probes_;
  std::function<void(Installer&)> onBeep_;
  std::vector<std::vector<std::string>> seen_;
  std::optional<TestMachine> machine_;
  bool selfExecutable_ = false;

 private:
  static void Probe(Installer& installer) {
    if (current_ == nullptr) return;
    std::vector<std::string> seen;
    for (std::string text : current_->probes_) {
      installer.values.line = installer.ReportLine();
      ExpandText(installer.values, text);
      seen.push_back(text);
    }
    current_->seen_.push_back(std::move(seen));
    if (current_->onBeep_) current_->onBeep_(installer);
  }
  static inline InstallRun* current_ = nullptr;
};

}  // namespace qm::install_test
