/*
 * Marks library members for installation and takes the marks off again, by name pattern, by group
 * or for the whole library. Option words become a flag byte, a "to" directory becomes a number in
 * a table, and both are stored in the member records. Queuing by pattern or group ends in
 * CloseGroups, which pulls in the groups that queued members ask for; unqueuing by pattern or
 * group ends in UnqueueByGroups. The count and the directory table live in the library's queue
 * state, so they outlast a single statement until End resets them.
 */
#include "install/file_queue.h"

#include <algorithm>

#include "base/ascii_text.h"
#include "library/find_member.h"

namespace qm {
namespace {

// One entry for each value a 16-bit group number can have, so indexing by a group needs no range
// check.
constexpr std::size_t kGroupCount = 65536;
// kInquire and kAlways together; a group statement starts with kAlways alone.
constexpr std::uint8_t kFilesStart = 0x82;
constexpr std::uint8_t kGroupStart = 0x02;

// Words act in order on the flags so far: for files, "noreplace" turns 0x82 into 0x84, and a
// following "always" gives 0x86. For groups each option clears kAlways, which is how QueueGroups
// later sees that an option was given.
void Apply(std::uint8_t& flags, std::string_view word, QueueStatementKind kind) {
  using namespace queue_flag;
  const bool files = kind == QueueStatementKind::kFiles;
  if (StartsWithNoCase(word, "noreplace")) {
    flags = files ? static_cast<std::uint8_t>((flags & ~(kAlways | kNoReplace)) | kNoReplace)
                  : static_cast<std::uint8_t>((flags & ~kAlways) | kNoReplace);
  } else if (StartsWithNoCase(word, "always")) {
    flags = files ? static_cast<std::uint8_t>(flags | kAlways) : static_cast<std::uint8_t>(flags & ~(kAlways | kNoReplace));
  } else if (StartsWithNoCase(word, "ifnewer")) {
    flags = files ? static_cast<std::uint8_t>((flags & ~(kIfNewer | kAlways)) | kIfNewer)
                  : static_cast<std::uint8_t>((flags & ~kAlways) | kIfNewer);
  } else if (StartsWithNoCase(word, "inquire")) {
    flags = files ? static_cast<std::uint8_t>(flags | kInquire) : static_cast<std::uint8_t>((flags & ~kAlways) | kInquire);
  } else if (StartsWithNoCase(word, "noinquiry")) {
    flags = files ? static_cast<std::uint8_t>(flags & ~kInquire) : static_cast<std::uint8_t>(flags & ~(kAlways | kInquire));
  }
}

bool IsOptionWord(std::string_view word) {
  for (std::string_view option : {"noreplace", "always", "ifnewer", "inquire", "noinquiry"}) {
    if (StartsWithNoCase(word, option)) return true;
  }
  return false;
}

}  // namespace

QueueOptions ReadQueueOptions(const std::vector<std::string_view>& words, QueueStatementKind kind) {
  QueueOptions options;
  options.flags = kind == QueueStatementKind::kFiles ? kFilesStart : kGroupStart;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (EqualsNoCase(word, "to")) {
      if (i + 1 >= words.size()) {
        options.error = queue_error::kBadArgument;
        return options;
      }
      // The next word is taken as the directory whatever it says, and skipped, so a directory
      // called "always" is not read as an option.
      options.to = std::string(words[i + 1]);
      ++i;
      continue;
    }
    if (StartsWithNoCase(word, "to") && word.size() > 2 && !IsOptionWord(word)) continue;
    if (IsOptionWord(word)) {
      // A "to" alone does not set this, so members matched by such a statement keep their own
      // default flags.
      options.given = true;
      Apply(options.flags, word, kind);
    }
  }
  return options;
}

// 1 gives 2048, 2048 stays 2048 and 2049 gives 4096. Widening to 64 bits comes before the
// addition, so sizes near the 32-bit limit do not wrap.
std::int64_t RoundedSize(std::uint32_t bytes) { return (std::int64_t{bytes} + 2047) / 2048 * 2048; }

// Numbers are 1-based: with nextTo at 3 the text goes into toTexts[2] and the result is 0x8003.
// nextTo is not advanced here; the caller does that once its members are queued. Callers test
// options.to first, so for them an empty result means the table is full.
std::optional<std::uint16_t> FileQueue::EnterTo(const QueueOptions& options) {
  if (!options.to) return std::nullopt;
  FileQueueState& queue = library_.queue;
  if (static_cast<std::size_t>(queue.nextTo) > kToDirectoryLimit) {
    context_.reporter.ReportError(queue_error::kTooManyTo, context_.line);
    return std::nullopt;
  }
  // Numbers continue from the last one given out, so that members queued
  // earlier keep their directories.
  queue.toTexts.resize(static_cast<std::size_t>(queue.nextTo));
  queue.toTexts[static_cast<std::size_t>(queue.nextTo) - 1] = *options.to;
  return static_cast<std::uint16_t>(kToDestination + queue.nextTo);
}

// A member already queued gets the new flags without being counted again, and without a
// destination it keeps the one it has.
void FileQueue::Queue(std::size_t r, std::uint8_t flags, std::optional<std::uint16_t> destination) {
  MemberRecord& member = library_.EditMember(r);
  if (member.queueState == 0) ++library_.queue.count;
  member.queueState = flags;
  if (destination) member.destination = *destination;
}

// Queues the members of the marked groups and marks the groups those members name in
// queueTogether, until a pass changes nothing. One pass is not enough: if member 0 is in group 7,
// and member 1 is in group 5 and names 7, starting from 5 passes over member 0 and marks 7 at
// member 1, so member 0 is queued in the second pass. Members queued before keep their flags but
// take the destination. Flags of 0 stand for each member's default.
void FileQueue::CloseGroups(std::vector<bool>& groups, std::uint8_t flags, std::optional<std::uint16_t> destination) {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t r = 0; r < library_.Count(); ++r) {
      const MemberRecord& member = library_.Member(r);
      const auto in = std::find_if(member.groups.begin(), member.groups.end(),
                                   [&](std::uint16_t g) { return g != 0 && groups[g]; });
      if (in == member.groups.end()) continue;
      for (std::uint16_t g : member.queueTogether) {
        if (g != 0 && !groups[g]) {
          groups[g] = true;
          changed = true;
        }
      }
      if (destination && member.destination != *destination) library_.EditMember(r).destination = *destination;
      if (library_.Member(r).queueState == 0) {
        Queue(r, flags == 0 ? library_.Member(r).defaultQueueFlags : flags, destination);
        changed = true;
      }
    }
  }
}

bool FileQueue::QueuePatterns(const std::vector<std::string>& patterns, const QueueOptions& options) {
  std::optional<std::uint16_t> destination;
  if (options.to) {
    destination = EnterTo(options);
    if (!destination) return false;
  }
  std::vector<bool> groups(kGroupCount, false);
  for (const std::string& pattern : patterns) {
    bool matched = false;
    for (std::size_t r = 0; r < library_.Count(); ++r) {
      const MemberRecord& member = library_.Member(r);
      if (!MemberNameMatches(pattern, member.name)) continue;
      matched = true;
      const std::uint8_t flags = options.given ? options.flags : member.defaultQueueFlags;
      // The groups this member asks for are marked, not those it belongs to, so its fellow members
      // are not queued merely for sharing a group.
      for (std::uint16_t g : member.queueTogether) {
        if (g != 0) groups[g] = true;
      }
      Queue(r, flags, destination);
    }
    if (!matched) {
      const std::vector<std::string> lines =
          context_.catalog.GetMessageLines(kNoFilesMatchMessage, 70, {pattern});
      if (!context_.prompts.AskYesNo(kCentred, kCentred, "NONE", lines)) context_.reporter.AbortInstallation(false);
    }
  }
  // Without an option word, members pulled in through groups get 0x82, unlike matched members,
  // which get their own defaults.
  CloseGroups(groups, options.given ? options.flags : kFilesStart, destination);
  if (destination) ++library_.queue.nextTo;
  return true;
}

bool FileQueue::QueueGroups(const std::vector<std::uint16_t>& numbers, const QueueOptions& options) {
  std::optional<std::uint16_t> destination;
  if (options.to) {
    destination = EnterTo(options);
    if (!destination) return false;
  }
  std::vector<bool> groups(kGroupCount, false);
  // A 0 in the list has no effect, since CloseGroups passes over group 0.
  for (std::uint16_t g : numbers) groups[g] = true;
  // Bit 0x02 still set: no option counts as given, each member takes its
  // default flags.
  const bool given = (options.flags & queue_flag::kAlways) == 0;
  // Putting kAlways back keeps the byte from being 0, which CloseGroups would take as a request
  // for defaults: "always" turns 0x02 into 0, and this makes it 0x02 again.
  CloseGroups(groups, given ? static_cast<std::uint8_t>(options.flags | queue_flag::kAlways) : 0, destination);
  if (destination) ++library_.queue.nextTo;
  return true;
}

bool FileQueue::QueueAll(const QueueOptions& options) {
  FileQueueState& queue = library_.queue;
  std::optional<std::uint16_t> destination;
  if (options.to) {
    // QueAllFiles takes entry 1; numbers given out later continue after the
    // highest one in use, so that no entry is overwritten.
    if (queue.toTexts.empty()) queue.toTexts.resize(1);
    queue.toTexts[0] = *options.to;
    queue.nextTo = std::max<int>(queue.nextTo, 2);
    destination = static_cast<std::uint16_t>(kToDestination + 1);
  }
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    Queue(r, options.given ? options.flags : library_.Member(r).defaultQueueFlags, destination);
  }
  queue.allQueued = true;
  return true;
}

// Drops the matching members, then the members of the groups they ask for. This goes one step:
// groups named by members dropped in UnqueueByGroups are not followed, as CloseGroups would do
// when queuing.
void FileQueue::UnqueuePatterns(const std::vector<std::string>& patterns) {
  if (library_.queue.count == 0) return;
  std::vector<std::uint16_t> groups;
  for (const std::string& pattern : patterns) {
    for (std::size_t r = 0; r < library_.Count(); ++r) {
      if (!MemberNameMatches(pattern, library_.Member(r).name)) continue;
      MemberRecord& member = library_.EditMember(r);
      if (member.queueState != 0) --library_.queue.count;
      member.queueState = 0;
      for (std::uint16_t g : member.queueTogether) {
        if (g != 0 && std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
      }
    }
  }
  UnqueueByGroups(groups);
  library_.queue.allQueued = false;
}

void FileQueue::UnqueueGroup(std::uint16_t group) {
  if (library_.queue.count == 0) return;
  std::vector<std::uint16_t> groups{group};
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    const MemberRecord& member = library_.Member(r);
    if (std::find(member.groups.begin(), member.groups.end(), group) == member.groups.end()) continue;
    for (std::uint16_t g : member.queueTogether) {
      if (g != 0 && std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
  }
  UnqueueByGroups(groups);
}

void FileQueue::UnqueueByGroups(const std::vector<std::uint16_t>& groups) {
  if (groups.empty()) return;
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    const MemberRecord& member = library_.Member(r);
    const bool listed = std::any_of(member.groups.begin(), member.groups.end(), [&](std::uint16_t g) {
      return g != 0 && std::find(groups.begin(), groups.end(), g) != groups.end();
    });
    if (!listed) continue;
    MemberRecord& edited = library_.EditMember(r);
    // A member may be in a listed group without being queued, so the count falls only for a state
    // other than 0.
    if (edited.queueState != 0) --library_.queue.count;
    edited.queueState = 0;
    library_.queue.allQueued = false;
  }
}

void FileQueue::UnqueueAll() {
  if (library_.queue.count == 0) return;
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    if (library_.Member(r).queueState != 0) library_.EditMember(r).queueState = 0;
  }
  library_.queue.allQueued = false;
  library_.queue.count = 0;
}

std::int64_t FileQueue::QueueSize() {
  std::int64_t sum = 0;
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    const MemberRecord& member = library_.Member(r);
    // Rounding is per member: queued members of 1 and 3000 bytes add 2048 and 4096, together 6144.
    if (member.queueState != 0) sum += RoundedSize(member.unpackedSize);
  }
  return sum == 0 ? 0 : sum + context_.additionalSpaceRequired;
}

std::int64_t FileQueue::SizeOfGroups(const std::vector<int>& groups) {
  std::int64_t sum = 0;
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    const MemberRecord& member = library_.Member(r);
    for (std::uint16_t g : member.groups) {
      for (int listed : groups) {
        // A group number listed twice makes its members count twice.
        if (g != 0 && g == listed) sum += RoundedSize(member.unpackedSize);
      }
    }
  }
  return sum;
}

void FileQueue::End() {
  for (std::size_t r = 0; r < library_.Count(); ++r) {
    const MemberRecord& member = library_.Member(r);
    const std::uint16_t stored = library_.StoredDestination(r);
    // Records that already have their stored values are left unedited.
    if (member.queueState != 0 || member.destination != stored) {
      MemberRecord& edited = library_.EditMember(r);
      edited.queueState = 0;
      edited.destination = stored;
    }
  }
  // This drops the "to" texts as well, which is possible because the destinations that pointed to
  // them have just been put back.
  library_.queue = FileQueueState{};
}

}  // namespace qm
