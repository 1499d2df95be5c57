/*
 * Turns a TOML profile into changes to a MachineConfig and either applies the whole profile or
 * leaves the caller's config as it was. ApplyMachineProfileFile checks and loads a file and passes
 * its text to ApplyMachineProfileText, which parses it and runs a ProfileReader over a copy of the
 * config. The reader sends each top-level key to the method for that table; these use shared typed
 * readers that check the value and, on a mistake, store a message in error_ and return false or
 * nullopt, which every caller passes straight up. Apply must run before FinishEnvironment, which
 * uses the environment size noted while [dos] was read. The copy replaces the caller's config
 * after both have succeeded.
 */
#include "machine/machine_profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <toml++/toml.h>

#include "machine/machine_text.h"

namespace qm {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Walks a parsed profile and applies it; the first problem stops it with a
// message that names the line.
class ProfileReader {
 public:
  // Keeps a reference to config, so that object must outlive the reader. The methods write into it
  // as they go, so after a failure it may be half changed; the caller passes a copy it can throw
  // away.
  ProfileReader(std::string_view sourceName, std::filesystem::path baseDirectory, MachineConfig& config)
      : sourceName_(sourceName), baseDirectory_(std::move(baseDirectory)), config_(config) {}

  // toml++ hands out a table's keys in sorted order, not in file order. With mistakes in both
  // [video] and [bios], the one in [bios] is reported, and no table may rely on standing above
  // another in the file.
  bool Apply(const toml::table& root) {
    for (auto&& [key, node] : root) {
      std::string_view name = key.str();
      if (name == "record") {
        // The install record, as --record gives it; relative to the profile's folder.
        std::optional<std::string> path = String(node, "record");
        if (!path) return false;
        if (path->empty()) return Fail(node.source(), "record: the file name is empty");
        std::filesystem::path record = ExpandHomeDirectory(*path);
        // The path is stored without checking that the file exists, unlike the drive paths that go
        // through HostDirectory.
        config_.installRecord = record.is_relative() ? baseDirectory_ / record : record;
        continue;
      }
      if (name == "drive") {
        if (!ReadDrives(key, node)) return false;
        continue;
      }
      // "record" and "drive" are handled above because one is a text and the other an array; what
      // remains has to be a table. A known name with a plain value, such as cpu = 5, gets its own
      // message, so that the user does not take the name for a misspelling.
      const toml::table* table = node.as_table();
      if (!table) {
        if (IsKnownTable(name)) return Fail(key.source(), Quoted(name) + " must be a table ([" + std::string(name) + "])");
        return Fail(key.source(), "unknown key " + Quoted(name));
      }
      // The conditional chain evaluates just the branch that matches, so one reader runs per key,
      // and an unmatched name ends in Fail. A new table needs an entry both here and in
      // IsKnownTable.
      bool ok = name == "dos"           ? ReadDos(*table)
                : name == "country"     ? ReadCountry(*table)
                : name == "cpu"         ? ReadCpu(*table)
                : name == "video"       ? ReadVideo(*table)
                : name == "memory"      ? ReadMemory(*table)
                : name == "bios"        ? ReadBios(*table)
                : name == "devices"     ? ReadDevices(*table)
                : name == "environment" ? ReadEnvironment(*table)
                : name == "clock"       ? ReadClock(*table)
                : name == "programs"    ? ReadPrograms(*table)
                                        : Fail(key.source(), "unknown table [" + std::string(name) + "]");
      if (!ok) return false;
    }
    return true;
  }

  // Holds a message once Apply or FinishEnvironment has returned false; until then it is empty.
  const std::string& Error() const { return error_; }

 private:
  static bool IsKnownTable(std::string_view name) {
    for (std::string_view known :
         {"dos", "country", "cpu", "video", "memory", "bios", "devices", "environment", "clock", "programs"}) {
      if (known == name) return true;
    }
    return false;
  }

  // Returns false in every case, so that a bool reader can report and leave in one statement:
  // return Fail(...). Readers that return an optional ignore the result and return nullopt
  // themselves. The message has the form "pc.toml:12: [cpu] class: ...", and a second call would
  // overwrite the first, which is why callers stop at once.
  bool Fail(const toml::source_region& where, const std::string& message) {
    error_ = sourceName_ + ":" + std::to_string(where.begin.line) + ": " + message;
    return false;
  }

  // Adds one pair of brackets around the table name. Unknown keys are errors rather than ignored,
  // so a misspelt key cannot silently leave a default in place.
  bool UnknownKey(std::string_view table, const toml::key& key) {
    return Fail(key.source(), "unknown key " + Quoted(key.str()) + " in [" + std::string(table) + "]");
  }

  // Typed readers; `what` names the key in messages ("[cpu] class").
  std::optional<bool> Bool(const toml::node& node, const std::string& what) {
    // value_exact takes the value only if it has exactly this TOML type: 1 or "true" is refused
    // here, just as 2.0 is refused by Integer.
    if (auto value = node.value_exact<bool>()) return *value;
    Fail(node.source(), what + ": expected true or false");
    return std::nullopt;
  }

  // Both bounds are inclusive. Callers narrow the result with a static_cast right away, so the
  // range they pass must fit the type of the field they store into.
  std::optional<std::int64_t> Integer(const toml::node& node, const std::string& what, std::int64_t low,
                                      std::int64_t high) {
    auto value = node.value_exact<std::int64_t>();
    if (!value) {
      Fail(node.source(), what + ": expected a whole number");
      return std::nullopt;
    }
    if (*value < low || *value > high) {
      Fail(node.source(), what + ": " + std::to_string(*value) + " is out of range (" + std::to_string(low) + " to " +
                              std::to_string(high) + ")");
      return std::nullopt;
    }
    return *value;
  }

  std::optional<std::string> String(const toml::node& node, const std::string& what) {
    if (auto value = node.value_exact<std::string>()) return *value;
    Fail(node.source(), what + ": expected a text in quotes");
    return std::nullopt;
  }

  // A text the machine keeps in code page 437.
  std::optional<std::string> DosText(const toml::node& node, const std::string& what) {
    auto text = String(node, what);
    if (!text) return std::nullopt;
    // The result has one byte per character, so its size() is the length DOS sees. In UTF-8 an
    // accented letter takes two bytes or more, and the limit of 11 on volume labels would come out
    // wrong if it were tested before this conversion.
    auto converted = Cp437FromUtf8Text(*text);
    if (!converted) {
      Fail(node.source(), what + ": " + Quoted(*text) + " has characters that code page 437 does not have");
      return std::nullopt;
    }
    return converted;
  }

  // Accepts "c", "C" and "C:" and returns 'C'. ReadDrive relies on the upper case, since it
  // subtracts 'A' to get an index into networkRights.
  std::optional<char> DriveLetter(const toml::node& node, const std::string& what) {
    auto text = String(node, what);
    if (!text) return std::nullopt;
    // A view into *text, which stays unchanged, so the message below can still quote what the user
    // wrote, colon included.
    std::string_view letter = *text;
    if (letter.size() == 2 && letter[1] == ':') letter.remove_suffix(1);
    // The size test comes first because letter[0] does not exist for an empty text. The limit of
    // 7Fh is needed because isalpha follows the current locale and may accept accented letters
    // there; the casts keep a negative char out of isalpha and toupper.
    if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) ||
        static_cast<unsigned char>(letter[0]) > 0x7F) {
      Fail(node.source(), what + ": " + Quoted(*text) + " is not a drive letter A to Z");
      return std::nullopt;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  }

  std::optional<std::filesystem::path> HostDirectory(const toml::node& node, const std::string& what) {
    auto text = String(node, what);
    if (!text) return std::nullopt;
    if (text->empty()) {
      Fail(node.source(), what + ": the directory is empty");
      return std::nullopt;
    }
    std::filesystem::path path = ExpandHomeDirectory(*text);
    // Relative paths start at the profile's base directory, not at the process's current
    // directory, so a profile works from wherever the program is started.
    if (path.is_relative()) path = baseDirectory_ / path;
    // Both checks below use the overloads that take an error_code. A path that cannot be examined
    // then counts as "not there" and leads to the message, instead of throwing through the reader.
    std::error_code error;
    // A disk image file stands for a disk too; it is mounted with the machine.
    if (!std::filesystem::is_directory(path, error) && !std::filesystem::is_regular_file(path, error)) {
      Fail(node.source(), what + ": " + Quoted(path.string()) + " is not a directory or a disk image");
      return std::nullopt;
    }
    // Tidies "." and ".." as text, without looking at the disk again.
    return path.lexically_normal();
  }

  bool ReadDos(const toml::table& table) {
    MachineFacts& facts = config_.facts;
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      if (name == "version") {
        auto text = String(node, "[dos] version");
        if (!text) return false;
        auto version = ParseDosVersion(*text);
        if (!version) return Fail(node.source(), "[dos] version: " + Quoted(*text) + " is not a version such as \"6.22\"");
        facts.dos.major = version->major;
        facts.dos.minor = version->minor;
      } else if (name == "boot_drive") {
        auto letter = DriveLetter(node, "[dos] boot_drive");
        if (!letter) return false;
        facts.dos.bootDrive = *letter;
      } else if (name == "environment_size") {
        auto size = Integer(node, "[dos] environment_size", DosEnvironment::kMinimumBlockSize,
                            DosEnvironment::kMaximumBlockSize);
        if (!size) return false;
        // The size is noted here, with its place in the file, and applied later by
        // FinishEnvironment.
        environmentSize_ = static_cast<std::size_t>(*size);
        environmentSizeLine_ = node.source();
      } else {
        return UnknownKey("dos", key);
      }
    }
    return true;
  }

  bool ReadCountry(const toml::table& table) {
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      if (name == "code") {
        auto code = Integer(node, "[country] code", 1, 999);
        if (!code) return false;
        config_.facts.country.code = static_cast<int>(*code);
      } else if (name == "uppercase") {
        // The list replaces the whole table, so a partial list is refused. Entry 0 belongs to
        // character 80h and entry i to 80h + i: to turn 81h into 9Ah, the second entry must be
        // 154.
        const toml::array* array = node.as_array();
        if (!array || array->size() != 128) {
          return Fail(node.source(), "[country] uppercase: expected a list of 128 character codes for 80h to FFh");
        }
        std::array<std::uint8_t, 128> upper{};
        for (std::size_t i = 0; i < 128; ++i) {
          auto code = Integer((*array)[i], "[country] uppercase", 0, 255);
          if (!code) return false;
          upper[i] = static_cast<std::uint8_t>(*code);
        }
        // Stored after the loop, once each of the 128 entries has passed its range check.
        config_.facts.country.upperCaseTable = upper;
      } else {
        return UnknownKey("country", key);
      }
    }
    return true;
  }

  bool ReadCpu(const toml::table& table) {
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      if (name == "class") {
        auto text = String(node, "[cpu] class");
        if (!text) return false;
        auto processor = ProcessorClassFromName(*text);
        if (!processor) {
          return Fail(node.source(), "[cpu] class: " + Quoted(*text) + " is not one of 8086, 80186, 80286, 80386, 80486");
        }
        config_.facts.cpu.processorClass = *processor;
      } else if (name == "coprocessor") {
        auto value = Bool(node, "[cpu] coprocessor");
        if (!value) return false;
        config_.facts.cpu.coprocessor = *value;
      } else {
        return UnknownKey("cpu", key);
      }
    }
    return true;
  }

  bool ReadVideo(const toml::table& table) {
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      if (name == "adapter") {
        auto text = String(node, "[video] adapter");
        if (!text) return false;
        auto adapter = VideoAdapterFromName(*text);
        if (!adapter) {
          return Fail(node.source(), "[video] adapter: " + Quoted(*text) +
                                         " is not one of mda, cga, ega, mcga, vga, pga, hgc, hgcplus, herculesincolor");
        }
        config_.facts.video.adapter = *adapter;
      } else if (name == "monochrome") {
        auto value = Bool(node, "[video] monochrome");
        if (!value) return false;
        config_.facts.video.monochrome = *value;
      } else {
        return UnknownKey("video", key);
      }
    }
    return true;
  }

  bool ReadMemory(const toml::table& table) {
    MemoryFacts& memory = config_.facts.memory;
    // Set when the profile gives largest_free_kb. It serves both as the mark that the check after
    // the loop is due and as the place that check reports.
    std::optional<toml::source_region> freeLine;
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      std::string what = "[memory] " + std::string(name);
      if (name == "conventional_kb") {
        auto value = Integer(node, what, 16, 640);
        if (!value) return false;
        memory.conventionalKb = static_cast<int>(*value);
      } else if (name == "largest_free_kb") {
        auto value = Integer(node, what, 0, 640);
        if (!value) return false;
        // DOS counts free memory in paragraphs of 16 bytes, so 1 KB is 64 of them: 448 KB gives
        // 28672, which is 7000h, the default. The largest value allowed, 640 KB, gives 40960 and
        // still fits in 16 bits.
        memory.largestFreeParagraphs = static_cast<std::uint16_t>(std::min<std::int64_t>(*value * 64, 0xFFFF));
        freeLine = node.source();
      } else if (name == "extended_kb") {
        auto value = Integer(node, what, 0, 65535);
        if (!value) return false;
        memory.extendedKb = static_cast<int>(*value);
      } else if (name == "cmos_extended_kb") {
        auto value = Integer(node, what, 0, 65535);
        if (!value) return false;
        memory.cmosExtendedKb = static_cast<int>(*value);
      } else if (name == "xms") {
        auto value = Bool(node, what);
        if (!value) return false;
        memory.xms = *value;
      } else if (name == "xms_free_kb") {
        auto value = Integer(node, what, 0, 65535);
        if (!value) return false;
        memory.xmsLargestFreeKb = static_cast<int>(*value);
      } else if (name == "ems") {
        auto value = Bool(node, what);
        if (!value) return false;
        memory.ems = *value;
      } else if (name == "ems_version") {
        auto text = String(node, what);
        if (!text) return false;
        auto version = ParseDosVersion(*text);
        // ParseDosVersion returns the minor number in hundredths, while the BCD byte has one digit
        // for each half. "3.2" arrives as 3 and 20 and becomes 32h; "3.25" has a second decimal
        // that does not fit and is refused, as is a major number above 9.
        if (!version || version->major > 9 || version->minor % 10 != 0) {
          return Fail(node.source(), what + ": " + Quoted(*text) + " is not a version such as \"4.0\"");
        }
        memory.emsVersionBcd = static_cast<std::uint8_t>((version->major << 4) | (version->minor / 10));
      } else if (name == "ems_pages") {
        auto value = Integer(node, what, 0, 0xFFFF);
        if (!value) return false;
        memory.emsTotalPages = static_cast<std::uint16_t>(*value);
      } else if (name == "ems_free_pages") {
        auto value = Integer(node, what, 0, 0xFFFF);
        if (!value) return false;
        memory.emsFreePages = static_cast<std::uint16_t>(*value);
      } else if (name == "ems_page_frame") {
        auto value = Integer(node, what, 0, 0xFFFF);
        if (!value) return false;
        memory.emsPageFrame = static_cast<std::uint16_t>(*value);
      } else {
        return UnknownKey("memory", key);
      }
    }
    // Values that depend on each other are compared after the loop, because the keys may come in
    // any order. Dividing by 64 turns paragraphs back into KB: largest_free_kb = 600 is stored as
    // 38400, gives 600 again, and fails with conventional_kb = 512.
    if (freeLine && memory.largestFreeParagraphs / 64 > memory.conventionalKb) {
      return Fail(*freeLine, "[memory] largest_free_kb: more than the conventional memory");
    }
    // Compares the final values, whether they come from this profile or were in the config before.
    // With the default total of 0, ems_free_pages = 100 alone fails; it needs ems_pages as well.
    // Either key can be the cause, so the message points at the table.
    if (memory.emsFreePages > memory.emsTotalPages) {
      return Fail(table.source(), "[memory] ems_free_pages: more than ems_pages");
    }
    return true;
  }

  bool PortList(const toml::node& node, const std::string& what, std::array<std::uint16_t, 4>& ports) {
    const toml::array* array = node.as_array();
    if (!array || array->size() > 4) return Fail(node.source(), what + ": expected a list of up to 4 port addresses");
    // A list replaces all four entries, with 0, meaning no port, for those it leaves out. [0x3F8]
    // removes a second port that was set before, and an empty list removes every port.
    ports.fill(0);
    for (std::size_t i = 0; i < array->size(); ++i) {
      auto port = Integer((*array)[i], what, 0, 0xFFFF);
      if (!port) return false;
      ports[i] = static_cast<std::uint16_t>(*port);
    }
    return true;
  }

  bool ReadBios(const toml::table& table) {
    BiosFacts& bios = config_.facts.bios;
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      std::string what = "[bios] " + std::string(name);
      if (name == "floppy_count") {
        auto value = Integer(node, what, 0, 4);
        if (!value) return false;
        bios.floppyCount = static_cast<int>(*value);
      } else if (name == "floppy_types") {
        const toml::array* array = node.as_array();
        if (!array || array->size() != 2) {
          return Fail(node.source(), what + ": expected two CMOS types, for A: and B: (0 none, 1 360K, 2 1.2M, 3 720K, 4 1.44M, 6 2.88M)");
        }
        std::array<FloppyType, 2> types{};
        for (std::size_t i = 0; i < 2; ++i) {
          auto number = (*array)[i].value_exact<std::int64_t>();
          // A value that is not a whole number becomes nullopt here, so it ends in the same
          // message as a number that is no CMOS type.
          auto type = number ? FloppyTypeFromNumber(*number) : std::nullopt;
          if (!type) {
            return Fail((*array)[i].source(), what + ": a CMOS type is 0 none, 1 360K, 2 1.2M, 3 720K, 4 1.44M or 6 2.88M");
          }
          types[i] = *type;
        }
        bios.floppyTypes = types;
      } else if (name == "com_ports") {
        if (!PortList(node, what, bios.comPorts)) return false;
      } else if (name == "lpt_ports") {
        if (!PortList(node, what, bios.lptPorts)) return false;
      } else if (name == "enhanced_keyboard") {
        auto value = Bool(node, what);
        if (!value) return false;
        bios.enhancedKeyboard = *value;
      } else if (name == "micro_channel") {
        auto value = Bool(node, what);
        if (!value) return false;
        bios.microChannel = *value;
      } else if (name == "phantom_b") {
        auto value = Bool(node, what);
        if (!value) return false;
        // Written under [bios] in the profile, but kept in the MachineConfig itself rather than in
        // BiosFacts like the other keys of this table.
        config_.phantomDriveB = *value;
      } else {
        return UnknownKey("bios", key);
      }
    }
    return true;
  }

  bool ReadDevices(const toml::table& table) {
    DeviceFacts& devices = config_.facts.devices;
    // Ties a key to the bool it sets through a pointer to member. A further yes/no device needs
    // its field in DeviceFacts and a row in kFlags, with no new branch in the loop.
    struct Flag {
      std::string_view name;
      bool DeviceFacts::*member;
    };
    static constexpr Flag kFlags[] = {
        {"mouse", &DeviceFacts::mouse},   {"ansi", &DeviceFacts::ansi},       {"append", &DeviceFacts::append},
        {"assign", &DeviceFacts::assign}, {"share", &DeviceFacts::share},     {"mscdex", &DeviceFacts::mscdex},
        {"netware", &DeviceFacts::netware}, {"dnet", &DeviceFacts::dnet},
    };
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      std::string what = "[devices] " + std::string(name);
      // The one key here that holds a number; it is taken out before the search, since kFlags can
      // describe bools alone.
      if (name == "mouse_buttons") {
        auto value = Integer(node, what, 1, 3);
        if (!value) return false;
        devices.mouseButtons = static_cast<int>(*value);
        continue;
      }
      auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const Flag& f) { return f.name == name; });
      if (flag == std::end(kFlags)) return UnknownKey("devices", key);
      auto value = Bool(node, what);
      if (!value) return false;
      devices.*(flag->member) = *value;
    }
    return true;
  }

  bool ReadEnvironment(const toml::table& table) {
    for (auto&& [key, node] : table) {
      // SET upper-cases the names it stores.
      std::string name(key.str());
      // Works on the UTF-8 bytes before they are converted. In the C locale toupper changes just a
      // to z, so the bytes of accented letters pass through whole and the conversion below can
      // still read them.
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      // Messages show the name as the profile spells it, not the upper-case form.
      std::string what = "[environment] " + std::string(key.str());
      auto value = DosText(node, what);
      if (!value) return false;
      auto cp437Name = Cp437FromUtf8Text(name);
      // A name that code page 437 cannot hold is treated like one the environment refuses, so Set
      // is called with converted text and both cases share a message.
      switch (cp437Name ? config_.environment.Set(*cp437Name, *value) : EnvironmentChange::kBadName) {
        case EnvironmentChange::kDone: break;
        case EnvironmentChange::kBadName:
          return Fail(key.source(), what + ": not a name DOS can keep in its environment");
        case EnvironmentChange::kOutOfSpace:
          return Fail(node.source(), what + ": out of environment space (raise [dos] environment_size)");
      }
    }
    return true;
  }

  bool ReadClock(const toml::table& table) {
    for (auto&& [key, node] : table) {
      if (key.str() != "start") return UnknownKey("clock", key);
      CalendarTime start;
      if (const auto* stamp = node.as_date_time()) {
        // TOML also allows a date and time with a UTC offset. The DOS clock knows no time zone, so
        // such a value is refused rather than having its offset dropped without notice.
        if (stamp->get().offset) return Fail(node.source(), "[clock] start: give a local date and time, without an offset");
        const toml::date_time& value = stamp->get();
        // Nanoseconds become hundredths of a second, the finest step of DOS time: a fraction of
        // .25 is 250000000 ns and gives 25. The division cuts off the rest, so the result stays
        // within 0 to 99.
        start = CalendarTime{value.date.year, value.date.month, value.date.day, value.time.hour, value.time.minute,
                             value.time.second, static_cast<int>(value.time.nanosecond / 10000000)};
      } else if (const auto* date = node.as_date()) {
        // A date without a time leaves the time fields at the defaults of CalendarTime.
        start = CalendarTime{date->get().year, date->get().month, date->get().day};
      } else {
        return Fail(node.source(), "[clock] start: expected a local date and time such as 1994-06-01T09:30:00");
      }
      if (start.year < 1980 || start.year > 2099) {
        return Fail(node.source(), "[clock] start: DOS keeps years from 1980 to 2099");
      }
      config_.calendarStart = start;
    }
    return true;
  }

  bool ReadPrograms(const toml::table& table) {
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      if (name == "allow_host") {
        auto value = Bool(node, "[programs] allow_host");
        if (!value) return false;
        config_.programs.allowHostPrograms = *value;
      } else if (name == "time_limit") {
        auto seconds = Integer(node, "[programs] time_limit", 1, 86400);
        if (!seconds) return false;
        config_.programs.timeLimitSeconds = static_cast<std::uint32_t>(*seconds);
      } else {
        return UnknownKey("programs", key);
      }
    }
    return true;
  }

  bool ReadDrives(const toml::key& key, const toml::node& node) {
    const toml::array* array = node.as_array();
    // The test holds when the array has elements and each of them is a table, so the loop below
    // can use as_table() without checking for null. An empty list is refused too.
    if (!array || !array->is_array_of_tables()) {
      return Fail(key.source(), "drives are written as [[drive]] tables");
    }
    for (const toml::node& entry : *array) {
      if (!ReadDrive(*entry.as_table())) return false;
    }
    return true;
  }

  // One further disk of a drive's media list: a host directory, or a table with
  // its path and its own volume label.
  bool ReadMedium(const toml::node& medium, const std::string& what, std::vector<std::filesystem::path>& paths,
                  std::vector<std::optional<std::string>>& labels) {
    // Both forms add one entry to paths and one to labels, so the two lists stay the same length
    // and an index means the same disk in each. A plain path adds nullopt as its label.
    const toml::table* table = medium.as_table();
    if (!table) {
      auto directory = HostDirectory(medium, what);
      if (!directory) return false;
      paths.push_back(*directory);
      labels.push_back(std::nullopt);
      return true;
    }
    std::optional<std::filesystem::path> path;
    std::optional<std::string> label;
    for (auto&& [key, node] : *table) {
      if (key.str() == "path") {
        path = HostDirectory(node, what + " path");
        if (!path) return false;
      } else if (key.str() == "label") {
        label = DosText(node, what + " label");
        if (!label) return false;
        if (label->size() > 11) return Fail(node.source(), what + " label: a volume label has at most 11 characters");
      } else {
        return Fail(key.source(), "unknown key " + Quoted(key.str()) + " in a disk of [[drive]] media (path, label)");
      }
    }
    // Checked after the loop because the label may be read before the path.
    if (!path) return Fail(medium.source(), what + ": a disk written as a table needs a path");
    paths.push_back(*path);
    labels.push_back(std::move(label));
    return true;
  }

  bool ReadDrive(const toml::table& table) {
    // Values are collected in locals first and put together after the loop, since some depend on
    // others: the default kind needs the letter, and whether media is allowed needs the kind.
    HostDrive drive;
    std::optional<DriveKind> kind;
    std::optional<std::filesystem::path> path;
    std::vector<std::filesystem::path> moreMedia;
    std::vector<std::optional<std::string>> moreLabels;
    std::optional<toml::source_region> mediaLine;
    bool ready = true;
    std::optional<std::uint8_t> rights;
    bool haveLetter = false;
    for (auto&& [key, node] : table) {
      std::string_view name = key.str();
      std::string what = "[[drive]] " + std::string(name);
      if (name == "letter") {
        auto letter = DriveLetter(node, what);
        if (!letter) return false;
        drive.letter = *letter;
        haveLetter = true;
      } else if (name == "path") {
        path = HostDirectory(node, what);
        if (!path) return false;
      } else if (name == "kind") {
        auto text = String(node, what);
        if (!text) return false;
        kind = DriveKindFromName(*text);
        if (!kind) return Fail(node.source(), what + ": " + Quoted(*text) + " is not one of fixed, floppy, cdrom, remote, ram");
      } else if (name == "label") {
        auto label = DosText(node, what);
        if (!label) return false;
        if (label->size() > 11) return Fail(node.source(), what + ": a volume label has at most 11 characters");
        drive.label = *label;
      } else if (name == "media") {
        const toml::array* array = node.as_array();
        if (!array) {
          return Fail(node.source(), what + ": expected a list of host directories or { path, label } tables, "
                                            "one per further disk");
        }
        for (const toml::node& medium : *array) {
          if (!ReadMedium(medium, what, moreMedia, moreLabels)) return false;
        }
        mediaLine = node.source();
      } else if (name == "ready") {
        auto value = Bool(node, what);
        if (!value) return false;
        ready = *value;
      } else if (name == "capacity") {
        // Bytes the drive reports in all (1457664 for a 1.44 MB disk); free space is what its files leave.
        auto value = Integer(node, what, 512, static_cast<std::int64_t>(1) << 40);
        if (!value) return false;
        drive.capacity = static_cast<std::uint64_t>(*value);
      } else if (name == "rights") {
        auto value = Integer(node, what, 0, 255);
        if (!value) return false;
        rights = static_cast<std::uint8_t>(*value);
      } else {
        // UnknownKey adds the outer brackets, so this text comes out as [[drive]].
        return UnknownKey("[drive]", key);
      }
    }
    if (!haveLetter) return Fail(table.source(), "[[drive]] needs a letter");
    if (!path) return Fail(table.source(), "[[drive]] " + std::string(1, drive.letter) + ": needs a path");
    drive.kind = kind.value_or(DefaultDriveKind(drive.letter));
    // The drive's own path is always disk 0; the disks of the media key follow in the order of
    // their list.
    drive.media.push_back(*path);
    if (!moreMedia.empty()) {
      if (drive.kind != DriveKind::kFloppy) {
        // Further disks can come from the media key alone, so mediaLine has a value whenever this
        // is reached.
        return Fail(*mediaLine, "[[drive]] media: only a floppy drive takes further disks");
      }
      drive.media.insert(drive.media.end(), moreMedia.begin(), moreMedia.end());
      // mediaLabels stays empty unless a further disk has a label of its own; otherwise it matches
      // media index by index. A path with media = ["b", { path = "c", label = "DISK3" }] gives
      // three media and the labels nullopt, nullopt, DISK3.
      if (std::any_of(moreLabels.begin(), moreLabels.end(), [](const auto& label) { return label.has_value(); })) {
        drive.mediaLabels.push_back(std::nullopt);  // disk 1 shows the drive's label
        drive.mediaLabels.insert(drive.mediaLabels.end(), moreLabels.begin(), moreLabels.end());
      }
    }
    // A drive that is not ready keeps its list of disks but has none of them inserted.
    drive.currentMedium = ready ? std::optional<std::size_t>(0) : std::nullopt;
    // The letter is known to be A to Z here, which gives an index from 0 to 25. Without a rights
    // key, the entry keeps the value it had.
    if (rights) config_.facts.networkRights[static_cast<std::size_t>(drive.letter - 'A')] = *rights;
    // Looks at letters from this profile, not at drives already in the config. TOML itself refuses
    // a key written twice in a table, but two [[drive]] entries with the same letter are valid
    // TOML and have to be caught here.
    if (seenLetters_.find(drive.letter) != std::string::npos) {
      return Fail(table.source(), "[[drive]] " + std::string(1, drive.letter) + ": the drive is defined twice");
    }
    seenLetters_.push_back(drive.letter);
    PutDrive(config_, std::move(drive));
    return true;
  }

 public:
  // The environment size is applied after the strings, so that a profile may
  // both shrink the block and set its strings in any order.
  bool FinishEnvironment() {
    // Without the key, the block keeps the size it had in the config.
    if (!environmentSize_) return true;
    if (!config_.environment.SetBlockSize(*environmentSize_)) {
      return Fail(*environmentSizeLine_, "[dos] environment_size: the environment strings do not fit");
    }
    return true;
  }

 private:
  std::string sourceName_;
  std::filesystem::path baseDirectory_;
  MachineConfig& config_;
  std::string error_;
  // The letters of the drives read so far, one character each.
  std::string seenLetters_;
  std::optional<std::size_t> environmentSize_;
  // Set together with environmentSize_, so FinishEnvironment may use it whenever there is a size.
  std::optional<toml::source_region> environmentSizeLine_;
};

}  // namespace

// Takes one or two digits, a point, and one or two digits, with nothing before or after; "6", "6."
// and "6.220" give nullopt. Major versions below 2 are refused. It also reads the EMS version, so
// a change here affects ReadMemory.
std::optional<DosVersionFacts> ParseDosVersion(std::string_view text) {
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 2) return std::nullopt;
  std::string_view majorText = text.substr(0, dot);
  std::string_view minorText = text.substr(dot + 1);
  if (minorText.empty() || minorText.size() > 2) return std::nullopt;
  auto allDigits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // With at most two characters on each side, all of them digits, the from_chars calls below
  // cannot fail or overflow, so their results are not looked at.
  if (!allDigits(majorText) || !allDigits(minorText)) return std::nullopt;
  int major = 0;
  int minor = 0;
  std::from_chars(majorText.data(), majorText.data() + majorText.size(), major);
  std::from_chars(minorText.data(), minorText.data() + minorText.size(), minor);
  // The minor number counts hundredths, as DOS reports it, so a single digit stands for tens:
  // "6.2" gives 20 and "6.22" gives 22, while "4.01" gives 1.
  if (minorText.size() == 1) minor *= 10;
  if (major < 2) return std::nullopt;
  DosVersionFacts version;
  version.major = major;
  version.minor = minor;
  return version;
}

ProfileResult ApplyMachineProfileText(std::string_view text, std::string_view sourceName,
                                      const std::filesystem::path& baseDirectory, MachineConfig& config) {
  toml::table root;
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& error) {
    // A syntax error takes the same form as the reader's own messages, with source name and line.
    // The config has not been touched at this point.
    return ProfileResult{false, std::string(sourceName) + ":" + std::to_string(error.source().begin.line) + ": " +
                                    std::string(error.description())};
  }
  // The reader changes this copy, which is moved over the caller's config after both steps
  // succeed. Without it, a mistake in a later table would leave the settings of earlier ones
  // behind.
  MachineConfig changed = config;
  ProfileReader reader(sourceName, baseDirectory, changed);
  if (!reader.Apply(root) || !reader.FinishEnvironment()) return ProfileResult{false, reader.Error()};
  config = std::move(changed);
  return ProfileResult{};
}

ProfileResult ApplyMachineProfileFile(const std::filesystem::path& file, MachineConfig& config) {
  std::ifstream stream(file, std::ios::binary);
  std::error_code error;
  // On some systems a directory can be opened as a stream, so the stream's state alone does not
  // tell that it is no file.
  if (!stream || std::filesystem::is_directory(file, error)) {
    return ProfileResult{false, file.string() + ": cannot read the machine profile"};
  }
  // A profile is a few kilobytes; anything far larger is not one.
  constexpr std::uintmax_t kMaximumProfileBytes = 1 << 20;
  // The order matters: file_size sets error, and the right-hand side then reads it. On failure
  // file_size returns the largest possible number, which would look like a huge file; with the
  // error test, something without a known size goes on to be read. Exactly 1048576 bytes is still
  // accepted.
  if (std::filesystem::file_size(file, error) > kMaximumProfileBytes && !error) {
    return ProfileResult{false, file.string() + ": too large for a machine profile (more than 1 MiB)"};
  }
  std::ostringstream content;
  content << stream.rdbuf();
  if (stream.bad()) return ProfileResult{false, file.string() + ": cannot read the machine profile"};
  std::filesystem::path base = file.parent_path();
  // A bare name such as "pc.toml" has an empty parent path; "." makes the current directory the
  // base for the paths in the profile.
  if (base.empty()) base = ".";
  return ApplyMachineProfileText(content.str(), file.string(), base, config);
}

}  // namespace qm
