/*
 * Turns a TOML manifest into a LibraryManifest, stopping at the first problem with a ToolError
 * that names the file and, where one is known, the line. ReadLibraryManifest parses the text and
 * hands the root table to a ManifestReader, which locates the top-level sections and then reads
 * library, defaults, destinations, volumes and members in that fixed order. The order matters:
 * members start from the defaults and look up destination ids collected before them, and the
 * closing step needs the number of volumes. Small typed readers check kind, range and code page
 * before a value is stored.
 */
#include "library_manifest.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fnmatch.h>

#include <toml++/toml.h>

#include "commands.h"
#include "library/library_header.h"
#include "library/member_record.h"
#include "machine/cp437.h"
#include "machine/dos_datetime.h"

namespace qm::tool {

namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The cast matters because the text may hold code page 437 bytes above 0x7F; where char is signed
// these would reach toupper as negative numbers, which it does not accept.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Formatted disk sizes: the bytes DOS reports free on a freshly formatted
// disk, and the cluster size of that format.
struct DiskPreset {
  // Spelled in upper case because ReadVolume compares it with the upper-cased manifest text, so
  // that "1.44m" also finds 1.44M.
  const char* name;
  std::uint64_t bytes;
  std::uint64_t cluster;
};
// Each byte count is a whole number of its clusters: 1.44M is 2847 clusters of 512 bytes, 360K is
// 354 of 1024.
constexpr DiskPreset kDiskPresets[] = {
    {"360K", 362496, 1024}, {"720K", 730112, 1024}, {"1.2M", 1213952, 512},
    {"1.44M", 1457664, 512}, {"2.88M", 2915328, 1024},
};

// Good for one Read only: the result is moved out of manifest_ at the end, while destinationIds_
// and names_ would keep their entries and make a second run report duplicates.
class ManifestReader {
 public:
  ManifestReader(std::string file, fs::path base) : base_(std::move(base)) { manifest_.file = std::move(file); }

  LibraryManifest Read(const toml::table& root) {
    const toml::table* library = nullptr;
    const toml::table* defaults = nullptr;
    const toml::array* destinations = nullptr;
    const toml::array* volumes = nullptr;
    const toml::array* members = nullptr;
    // This pass only notes where each section is, so that the sections may stand in any order in
    // the manifest. The pointers lead into root, which the caller must keep alive until Read
    // returns.
    for (auto&& [key, node] : root) {
      std::string_view name = key.str();
      if (name == "library") library = Table(key, node, "[library]");
      else if (name == "defaults") defaults = Table(key, node, "[defaults]");
      else if (name == "destination") destinations = Tables(key, node, "[[destination]]");
      else if (name == "volume") volumes = Tables(key, node, "[[volume]]");
      else if (name == "member") members = Tables(key, node, "[[member]]");
      else Fail(key.source(), "unknown key " + Quoted(name) + " (known: [library], [defaults], [[destination]], [[volume]], [[member]])");
    }
    if (!library) FailFile("no [library] table: it names the product (title, version, name)");
    ReadLibrary(*library);
    if (defaults) ReadDefaults(*defaults);
    if (destinations) {
      // as_table() cannot give null here or in the loops below, because Tables has already refused
      // arrays with elements that are not tables.
      for (const toml::node& node : *destinations) ReadDestination(*node.as_table());
    }
    if (volumes) {
      for (const toml::node& node : *volumes) ReadVolume(*node.as_table());
    }
    if (!members || members->empty()) FailFile("no [[member]] entries: a library needs at least one member");
    for (const toml::node& node : *members) ReadMember(*node.as_table());
    Finish(*library);
    return std::move(manifest_);
  }

 private:
  [[noreturn]] void Fail(const toml::source_region& where, const std::string& message) const {
    throw ToolError(manifest_.file + ":" + std::to_string(where.begin.line) + ": " + message);
  }
  [[noreturn]] void FailFile(const std::string& message) const { throw ToolError(manifest_.file + ": " + message); }

  const toml::table* Table(const toml::key& key, const toml::node& node, const char* what) const {
    const toml::table* table = node.as_table();
    if (!table) Fail(key.source(), Quoted(key.str()) + " must be a table " + what);
    return table;
  }

  const toml::array* Tables(const toml::key& key, const toml::node& node, const char* what) const {
    const toml::array* array = node.as_array();
    if (!array || !array->is_array_of_tables()) Fail(key.source(), Quoted(key.str()) + " must be written as " + what + " tables");
    return array;
  }

  // A misspelled key is an error rather than silently ignored. A key added to one of the readers
  // must also go into the list it passes here, or manifests using it are refused.
  void CheckKeys(const toml::table& table, const char* where, std::initializer_list<std::string_view> known) const {
    for (auto&& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        Fail(key.source(), "unknown key " + Quoted(key.str()) + " in " + where + " (known: " + list + ")");
      }
    }
  }

  std::string String(const toml::node& node, const std::string& what) const {
    // value_exact does no conversion, here and in Integer and Bool: a number is not taken as text,
    // and 1.0 is not taken as a whole number.
    auto value = node.value_exact<std::string>();
    if (!value) Fail(node.source(), what + ": expected a text in quotes");
    return *value;
  }

  // A text kept in code page 437, at most limit characters, no control characters.
  std::string DosText(const toml::node& node, const std::string& what, std::size_t limit) const {
    std::string text = String(node, what);
    Utf8ToCp437Result converted = Utf8ToCp437(text);
    if (!converted.ok()) Fail(node.source(), what + ": " + converted.Describe());
    // The limit is checked after the conversion, when each character is one byte. An "é" takes two
    // bytes in UTF-8 but counts once here.
    if (converted.text.size() > limit) {
      Fail(node.source(), what + ": " + Quoted(text) + " is " + std::to_string(converted.text.size()) +
                              " characters long, at most " + std::to_string(limit) + " fit");
    }
    for (unsigned char c : converted.text) {
      if (c < 0x20 || c == 0x7F) Fail(node.source(), what + ": control characters are not allowed");
    }
    return converted.text;
  }

  // Both bounds are inclusive. Callers that narrow the result, such as GroupList with 65535 or the
  // queue flags with 255, rely on them to keep the cast from losing bits.
  std::int64_t Integer(const toml::node& node, const std::string& what, std::int64_t low, std::int64_t high) const {
    auto value = node.value_exact<std::int64_t>();
    if (!value) Fail(node.source(), what + ": expected a whole number");
    if (*value < low || *value > high) {
      Fail(node.source(), what + ": " + std::to_string(*value) + " is out of range (" + std::to_string(low) + " to " +
                              std::to_string(high) + ")");
    }
    return *value;
  }

  bool Bool(const toml::node& node, const std::string& what) const {
    auto value = node.value_exact<bool>();
    if (!value) Fail(node.source(), what + ": expected true or false");
    return *value;
  }

  std::array<std::uint16_t, 3> GroupList(const toml::node& node, const std::string& what) const {
    // Slots that the list does not fill stay 0, and 0 itself is refused as a group number, so a
    // zero marks an unused slot: [1, 2] gives {1, 2, 0}. An empty list gives the same result as
    // leaving the key out.
    std::array<std::uint16_t, 3> groups{};
    const toml::array* array = node.as_array();
    if (!array) Fail(node.source(), what + ": expected a list of group numbers, [1, 2]");
    if (array->size() > 3) Fail(node.source(), what + ": at most 3 groups fit in a member record");
    for (std::size_t i = 0; i < array->size(); ++i) {
      groups[i] = static_cast<std::uint16_t>(Integer(*array->get(i), what, 1, 65535));
    }
    return groups;
  }

  std::uint8_t Attributes(const toml::node& node, const std::string& what) const {
    std::string text = String(node, what);
    std::uint8_t attributes = 0;
    // Letters may come in either case and any order, and a repeated letter changes nothing: "ra"
    // gives 0x21. An empty text gives 0, which is how a manifest clears the default archive bit.
    for (char c : text) {
      switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'R': attributes |= 0x01; break;
        case 'H': attributes |= 0x02; break;
        case 'S': attributes |= 0x04; break;
        case 'A': attributes |= 0x20; break;
        default: Fail(node.source(), what + ": " + Quoted(text) + ": use the letters R, H, S and A");
      }
    }
    return attributes;
  }

  // Changes only the fields whose keys are present. ReadDefaults applies it to defaultPacking_ and
  // ReadMember to a copy of that, so a member that gives only a level keeps the default packing,
  // literals and dictionary.
  void ReadPacking(const toml::table& table, const std::string& where, PackingRequest& request) const {
    if (const toml::node* node = table.get("packing")) {
      std::string value = String(*node, where + " packing");
      if (value == "auto") request.choice = PackingChoice::kAuto;
      else if (value == "implode") request.choice = PackingChoice::kImplode;
      else if (value == "stored") request.choice = PackingChoice::kStored;
      else Fail(node->source(), where + " packing: " + Quoted(value) + ": use \"auto\", \"implode\" or \"stored\"");
    }
    if (const toml::node* node = table.get("literals")) {
      std::string value = String(*node, where + " literals");
      if (value == "binary") request.literals = LiteralMode::kBinary;
      else if (value == "ascii") request.literals = LiteralMode::kAscii;
      else Fail(node->source(), where + " literals: " + Quoted(value) + ": use \"binary\" or \"ascii\"");
    }
    if (const toml::node* node = table.get("dictionary")) {
      // The wide range is only a first sieve: 8192 passes it and then gets the message below,
      // which names the three sizes that work.
      std::int64_t size = Integer(*node, where + " dictionary", 0, 1 << 20);
      if (size != 1024 && size != 2048 && size != 4096) {
        Fail(node->source(), where + " dictionary: " + std::to_string(size) + ": use 1024, 2048 or 4096");
      }
      request.dictionary = static_cast<unsigned>(size);
    }
    if (const toml::node* node = table.get("level")) {
      std::string value = String(*node, where + " level");
      if (value == "exact") request.level = PackLevel::kExact;
      else if (value == "fast") request.level = PackLevel::kFast;
      else Fail(node->source(), where + " level: " + Quoted(value) + ": use \"exact\" or \"fast\"");
    }
  }

  void ReadLibrary(const toml::table& table) {
    manifest_.libraryLine = static_cast<int>(table.source().begin.line);
    // The form key is accepted here but read in Finish, because its meaning depends on how many
    // volumes the manifest lists.
    CheckKeys(table, "[library]", {"name", "title", "version", "default-directory", "disk-id", "require-fixed-drive", "form"});
    const toml::node* name = table.get("name");
    if (!name) Fail(table.source(), "[library] needs a name: the base name of the library files (\"PRODUCT\")");
    manifest_.name = Upper(String(*name, "[library] name"));
    // The search for a dot is needed besides the name check, since a member name may have an
    // extension but the library name may not.
    if (!IsDosMemberName(manifest_.name) || manifest_.name.find('.') != std::string::npos) {
      Fail(name->source(), "[library] name: " + Quoted(manifest_.name) + " is not a DOS name of 1 to 8 characters without extension");
    }
    const toml::node* title = table.get("title");
    if (!title) Fail(table.source(), "[library] needs a title");
    manifest_.title = DosText(*title, "[library] title", kTitleLimit);
    if (const toml::node* node = table.get("version")) manifest_.version = DosText(*node, "[library] version", kVersionLimit);
    if (const toml::node* node = table.get("default-directory")) {
      manifest_.defaultDirectory = DosText(*node, "[library] default-directory", kDefaultDirectoryLimit);
      // "APP\BIN" passes, while "C:\APP" and "\APP" are refused. Only a backslash at the very
      // start counts; further ones separate directories.
      if (manifest_.defaultDirectory.find(':') != std::string::npos || manifest_.defaultDirectory.starts_with("\\")) {
        Fail(node->source(), "[library] default-directory: give a name below the drive's root, without drive or leading \"\\\"");
      }
    }
    if (const toml::node* node = table.get("disk-id")) manifest_.diskId = Bool(*node, "[library] disk-id");
    if (const toml::node* node = table.get("require-fixed-drive")) {
      manifest_.requireFixedDrive = Bool(*node, "[library] require-fixed-drive");
    }
  }

  void ReadDefaults(const toml::table& table) {
    CheckKeys(table, "[defaults]", {"packing", "literals", "dictionary", "level", "attributes", "queue-flags"});
    ReadPacking(table, "[defaults]", defaultPacking_);
    if (const toml::node* node = table.get("attributes")) defaultAttributes_ = Attributes(*node, "[defaults] attributes");
    if (const toml::node* node = table.get("queue-flags")) {
      defaultQueueFlags_ = static_cast<std::uint8_t>(Integer(*node, "[defaults] queue-flags", 1, 255));
    }
  }

  void ReadDestination(const toml::table& table) {
    CheckKeys(table, "[[destination]]", {"id", "path"});
    const toml::node* id = table.get("id");
    const toml::node* path = table.get("path");
    if (!id || !path) Fail(table.source(), "[[destination]] needs an id (how members name it) and a path");
    std::string idText = String(*id, "[[destination]] id");
    if (idText.empty() || idText == "installation") {
      Fail(id->source(), "[[destination]] id: " + Quoted(idText) + " is reserved for the installation directory");
    }
    // Destinations are numbered from 1 in manifest order, because 0 in a member means the
    // installation directory. The number is the size before the push_back below plus one, so the
    // two steps must stay paired: the entry at index 0 gets number 1.
    if (!destinationIds_.emplace(idText, manifest_.destinations.size() + 1).second) {
      Fail(id->source(), "[[destination]] id " + Quoted(idText) + " is given twice");
    }
    // Lets the numbers run up to 32767 at most, so that they fit the 16-bit destination field of a
    // member.
    if (manifest_.destinations.size() >= 0x7FFF) Fail(table.source(), "too many destinations");
    std::string text = DosText(*path, "[[destination]] path", 79);
    if (text.empty()) Fail(path->source(), "[[destination]] path: empty");
    manifest_.destinations.push_back(text);
  }

  void ReadVolume(const toml::table& table) {
    CheckKeys(table, "[[volume]]", {"disk-name", "label", "size", "reserve", "cluster"});
    ManifestVolume volume;
    volume.line = static_cast<int>(table.source().begin.line);
    if (manifest_.volumes.size() >= 255) Fail(table.source(), "at most 255 volumes fit in the volume table");
    if (const toml::node* node = table.get("disk-name")) volume.diskName = DosText(*node, "[[volume]] disk-name", kDiskNameLimit);
    if (const toml::node* node = table.get("label")) {
      volume.label = Upper(DosText(*node, "[[volume]] label", 11));
      for (unsigned char c : volume.label) {
        // strchr also finds the terminating zero of its list, but a zero byte cannot come this
        // far: DosText refuses control characters.
        if (std::strchr("*?/\\|.,;:+=<>[]\"", c) != nullptr) {
          Fail(node->source(), "[[volume]] label: " + Quoted(volume.label) + " holds characters a volume label cannot have");
        }
      }
    }
    if (const toml::node* node = table.get("size")) {
      // Text means a preset name, which sets both size and cluster. Other values go to Integer,
      // which refuses whatever is not a whole number.
      if (auto text = node->value_exact<std::string>()) {
        const DiskPreset* preset = nullptr;
        for (const DiskPreset& p : kDiskPresets) {
          if (Upper(*text) == p.name) preset = &p;
        }
        if (!preset) Fail(node->source(), "[[volume]] size: " + Quoted(*text) + ": give a byte count or one of 360K, 720K, 1.2M, 1.44M, 2.88M");
        volume.size = preset->bytes;
        volume.cluster = preset->cluster;
      } else {
        // A plain byte count leaves the cluster at its default of 512 unless the cluster key is
        // given as well.
        volume.size = static_cast<std::uint64_t>(Integer(*node, "[[volume]] size", 1, 0x7FFFFFFF));
      }
    }
    if (const toml::node* node = table.get("reserve")) {
      volume.reserve = static_cast<std::uint64_t>(Integer(*node, "[[volume]] reserve", 0, 0x7FFFFFFF));
    }
    // Read after size so that an explicit cluster replaces the one a preset brought along.
    if (const toml::node* node = table.get("cluster")) {
      std::int64_t cluster = Integer(*node, "[[volume]] cluster", 1, 65536);
      // A power of 2 has a single bit set, so it shares none with the number below it: 512 & 511
      // is 0, but 768 & 767 is 512. Zero would pass this test; the lower bound of 1 keeps it out.
      if ((cluster & (cluster - 1)) != 0) Fail(node->source(), "[[volume]] cluster: " + std::to_string(cluster) + " is not a power of 2");
      volume.cluster = static_cast<std::uint64_t>(cluster);
    }
    manifest_.volumes.push_back(std::move(volume));
  }

  // The files a source names: one file, or every file in its folder whose
  // name matches the wildcards ("files/*.TXT"), in name order.
  std::vector<fs::path> SourceFiles(const toml::node& source, const std::string& text) const {
    // A relative source is taken from the manifest's directory; an absolute one replaces base_
    // altogether, as the path operator defines it.
    fs::path path = base_ / fs::path(text);
    std::string pattern = path.filename().string();
    std::error_code error;
    // Wildcards count only in the last part of the path. In a directory name they are taken
    // literally, because the search below lists just the parent directory.
    if (pattern.find_first_of("*?[") == std::string::npos) {
      if (!fs::is_regular_file(path, error)) Fail(source.source(), "[[member]] source: " + path.string() + ": no such file");
      return {path};
    }
    std::vector<fs::path> files;
    // With the error code, a directory that cannot be opened yields no entries instead of an
    // exception, and ends in the "no file matches" message.
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), error)) {
      if (entry.is_regular_file(error) && ::fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0) {
        files.push_back(entry.path());
      }
    }
    // Directory iteration has no defined order; sorting makes the member order the same on each
    // run.
    std::sort(files.begin(), files.end());
    if (files.empty()) Fail(source.source(), "[[member]] source: no file matches " + path.string());
    return files;
  }

  void ReadMember(const toml::table& table) {
    CheckKeys(table, "[[member]]", {"source", "name", "groups", "queue-together", "destination", "attributes", "date", "time",
                                    "packing", "literals", "dictionary", "level", "queue-flags"});
    ManifestMember member;
    member.line = static_cast<int>(table.source().begin.line);
    const toml::node* source = table.get("source");
    if (!source) Fail(table.source(), "[[member]] needs a source: the file to pack");
    // A source with wildcards turns one [[member]] table into several members. The settings read
    // below are shared by all of them; only source and name differ from file to file.
    std::vector<fs::path> files = SourceFiles(*source, String(*source, "[[member]] source"));
    const toml::node* name = table.get("name");
    if (name && files.size() > 1) Fail(name->source(), "[[member]] name: a source with wildcards names each member after its file");
    if (const toml::node* node = table.get("groups")) member.groups = GroupList(*node, "[[member]] groups");
    if (const toml::node* node = table.get("queue-together")) member.queueTogether = GroupList(*node, "[[member]] queue-together");
    if (const toml::node* node = table.get("destination")) {
      std::string id = String(*node, "[[member]] destination");
      if (id != "installation") {
        auto found = destinationIds_.find(id);
        // Reserving "installation" in ReadDestination means this id cannot be shadowed: it skips
        // the lookup and leaves the destination at 0, just as when the key is absent.
        if (found == destinationIds_.end()) {
          Fail(node->source(), "[[member]] destination: no [[destination]] has the id " + Quoted(id));
        }
        member.destination = static_cast<std::uint16_t>(found->second);
      }
    }
    member.attributes = defaultAttributes_;
    // Replaces the default attributes instead of adding to them: with "R" the member gets 0x01 and
    // loses a default 0x20.
    if (const toml::node* node = table.get("attributes")) member.attributes = Attributes(*node, "[[member]] attributes");
    member.queueFlags = defaultQueueFlags_;
    if (const toml::node* node = table.get("queue-flags")) {
      member.queueFlags = static_cast<std::uint8_t>(Integer(*node, "[[member]] queue-flags", 1, 255));
    }
    member.packing = defaultPacking_;
    ReadPacking(table, "[[member]]", member.packing);
    ReadStamp(table, member);

    // The same member object is refilled on each round and copied into the manifest, so source and
    // name must both be set before the push_back.
    for (const fs::path& file : files) {
      member.source = file;
      if (name) {
        member.name = Upper(DosText(*name, "[[member]] name", 12));
        if (!IsDosMemberName(member.name)) {
          Fail(name->source(), "[[member]] name: " + Quoted(member.name) + " is not an 8.3 name");
        }
      } else {
        // The name is made upper case before the conversion result is checked; a failed conversion
        // is still caught by ok() in the condition below.
        Utf8ToCp437Result converted = Utf8ToCp437(file.filename().string());
        member.name = Upper(converted.text);
        if (!converted.ok() || !IsDosMemberName(member.name)) {
          Fail(source->source(), "[[member]] source: the file name " + Quoted(file.filename().string()) +
                                     " is not an 8.3 name; give the member's name with name = \"...\"");
        }
      }
      // Names are compared in upper case, so "a.txt" and "A.TXT" clash even if a wildcard found
      // both in one folder. In that case the message names this table's own line as the earlier
      // use.
      auto [at, added] = names_.emplace(member.name, member.line);
      if (!added) {
        Fail(table.source(), "[[member]] name " + Quoted(member.name) + " is already used by the member on line " +
                                 std::to_string(at->second));
      }
      manifest_.members.push_back(member);
      if (manifest_.members.size() > 65535) Fail(table.source(), "too many members: at most 65535");
    }
  }

  // Sets date and time together or neither. Without a date key both stay empty; a date without a
  // time stands for midnight.
  void ReadStamp(const toml::table& table, ManifestMember& member) const {
    const toml::node* date = table.get("date");
    const toml::node* time = table.get("time");
    if (time && !date) Fail(time->source(), "[[member]] time: give a date as well");
    if (!date) return;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A TOML date and a TOML date-time are different types, so each is tried in turn. A date-time
    // with an offset is refused, as a DOS stamp has no place for a time zone.
    if (auto d = date->value_exact<toml::date>()) {
      year = d->year, month = d->month, day = d->day;
    } else if (auto dt = date->value_exact<toml::date_time>(); dt && !dt->offset) {
      year = dt->date.year, month = dt->date.month, day = dt->date.day;
      hour = dt->time.hour, minute = dt->time.minute, second = dt->time.second;
      if (time) Fail(time->source(), "[[member]] time: the date already gives the time");
    } else {
      Fail(date->source(), "[[member]] date: expected a date (1994-03-15) or a date and time (1994-03-15T12:30:00) without time zone");
    }
    if (time) {
      auto t = time->value_exact<toml::time>();
      if (!t) Fail(time->source(), "[[member]] time: expected a time of day (12:30:00)");
      hour = t->hour, minute = t->minute, second = t->second;
    }
    // DOS times count seconds in steps of two; an odd second is rounded down.
    std::optional<DosDateTime> packed = PackDosDateTime(year, month, day, hour, minute, second & ~1);
    if (!packed) Fail(date->source(), "[[member]] date: DOS file dates run from 1980 to 2107");
    member.date = packed->date;
    member.time = packed->time;
  }

  void Finish(const toml::table& library) {
    manifest_.volumeFiles = manifest_.volumes.size() > 0;
    if (const toml::node* form = library.get("form")) {
      std::string value = String(*form, "[library] form");
      if (value == "pvl") {
        if (manifest_.volumes.size() > 1) Fail(form->source(), "[library] form \"pvl\" holds one volume, the manifest has " + std::to_string(manifest_.volumes.size()));
        manifest_.volumeFiles = false;
      } else if (value == "volumes") {
        // Allowed without any [[volume]] table too; the library then goes into one volume with
        // default settings.
        manifest_.volumeFiles = true;
      } else {
        Fail(form->source(), "[library] form: " + Quoted(value) + ": use \"pvl\" or \"volumes\"");
      }
    }
    if (manifest_.volumes.empty()) {
      if (manifest_.diskId) Fail(library.source(), "[library] disk-id needs [[volume]] entries: DISK.ID names each disk");
      // Guarantees at least one volume to whoever uses the manifest. This one has no size and
      // therefore no limit.
      manifest_.volumes.push_back(ManifestVolume{});
    }
  }

  fs::path base_;
  LibraryManifest manifest_;
  PackingRequest defaultPacking_;
  std::uint8_t defaultAttributes_ = 0x20;
  std::uint8_t defaultQueueFlags_ = 0x82;
  // From the id to the 1-based destination number that is stored in members.
  std::map<std::string, std::size_t> destinationIds_;
  // From the upper-case member name to the line of the table that first used it, for the duplicate
  // message.
  std::map<std::string, int> names_;
};

}  // namespace

LibraryManifest ReadLibraryManifest(const fs::path& manifest) {
  std::string file = manifest.string();
  std::ifstream in(manifest, std::ios::binary);
  if (!in) throw ToolError(file + ": cannot open: " + std::strerror(errno));
  std::ostringstream text;
  // An empty manifest gives an empty text, which parses to an empty table; the reader then reports
  // the missing [library] table.
  text << in.rdbuf();
  toml::table root;
  try {
    root = toml::parse(text.str(), file);
  } catch (const toml::parse_error& error) {
    // Gives syntax errors the same "file:line: message" form as the errors of ManifestReader.
    throw ToolError(file + ":" + std::to_string(error.source().begin.line) + ": " + std::string(error.description()));
  }
  // The parent path becomes the base for member sources, so the result does not depend on the
  // directory the tool was started in.
  ManifestReader reader(file, manifest.parent_path());
  return reader.Read(root);
}

}  // namespace qm::tool
