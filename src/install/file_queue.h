// The file queue: which members of the product library are to be installed,
// with which replacement flags and "to" directories. The queue is the queue
// state byte of every member record with the figures of FileQueueState; the
// queue size is the system value QUESIZE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/install_context.h"
#include "install/product_library.h"

namespace qm {

// Replacement flags (queue state bits) the copy engine reads.
namespace queue_flag {
inline constexpr std::uint8_t kIfNewer = 0x01;
inline constexpr std::uint8_t kAlways = 0x02;
inline constexpr std::uint8_t kNoReplace = 0x04;
inline constexpr std::uint8_t kInquire = 0x80;
inline constexpr std::uint8_t kMeasured = 0xFF;  // a measuring run: replace without a test or question
}  // namespace queue_flag

namespace queue_error {
inline constexpr int kBadArgument = 11;    // a missing or bad group number, "to" without a directory
inline constexpr int kTooManyTo = 201;     // more than 512 "to" directories before a copy run
}  // namespace queue_error

inline constexpr int kNoFilesMatchMessage = 80;
inline constexpr std::size_t kToDirectoryLimit = 512;
inline constexpr std::uint16_t kToDestination = 0x8000;

// The option words of a queue statement, applied in order.
struct QueueOptions {
  std::uint8_t flags = 0;
  bool given = false;                // an option word occurred (QueFiles and QueAllFiles)
  std::optional<std::string> to;     // the text after "to" and its blanks
  int error = 0;                     // 11: "to" without a directory
};

enum class QueueStatementKind { kFiles, kGroup };
// words: the statement's arguments from the first option word on.
QueueOptions ReadQueueOptions(const std::vector<std::string_view>& words, QueueStatementKind kind);

// A member's unpacked size rounded up to a multiple of 2048 bytes.
std::int64_t RoundedSize(std::uint32_t bytes);

class FileQueue {
 public:
  FileQueue(InstallContext& context, ProductLibrary& library) : context_(context), library_(library) {}

  // QueFiles: the patterns of the block. False after a reported error the
  // reporter returned from.
  bool QueuePatterns(const std::vector<std::string>& patterns, const QueueOptions& options);
  // QueFileGroup: the groups and their closure.
  bool QueueGroups(const std::vector<std::uint16_t>& groups, const QueueOptions& options);
  // QueAllFiles.
  bool QueueAll(const QueueOptions& options);
  void UnqueuePatterns(const std::vector<std::string>& patterns);
  void UnqueueGroup(std::uint16_t group);
  void UnqueueAll();
  // The sum of the rounded sizes of all queued members, plus
  // [AdditionalSpaceRequired] when the sum is not 0.
  std::int64_t QueueSize();
  // SIZEOFGROUP: each member counts once for each listed group it is in.
  std::int64_t SizeOfGroups(const std::vector<int>& groups);
  // After a copy run: every state 0, destinations back, count 0.
  void End();

 private:
  // The "to" directory's number for the members of this statement, or 0.
  std::optional<std::uint16_t> EnterTo(const QueueOptions& options);
  void Queue(std::size_t r, std::uint8_t flags, std::optional<std::uint16_t> destination);
  void CloseGroups(std::vector<bool>& groups, std::uint8_t flags, std::optional<std::uint16_t> destination);
  void UnqueueByGroups(const std::vector<std::uint16_t>& groups);

  InstallContext& context_;
  ProductLibrary& library_;
};

}  // namespace qm
