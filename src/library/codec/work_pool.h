// A fixed set of worker threads shared by every encode of one run (the maker
// tool packs many members at once, each split into segments). Work comes in
// two kinds: segment jobs, which never wait for other work, and member jobs,
// which may run segment jobs in parallel through ParallelFor. A thread that
// waits in ParallelFor runs queued segment jobs meanwhile, never member
// jobs, so waits cannot nest or deadlock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::codec {

class WorkPool {
 public:
  // workers: the threads the pool starts (at least 1).
  explicit WorkPool(unsigned workers);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  unsigned Workers() const { return static_cast<unsigned>(threads_.size()); }

  // Queues a member job; it runs on a worker after the segment jobs queued.
  void Submit(std::function<void()> job);

  // Runs job(0) .. job(count - 1) as segment jobs and returns when all are
  // done; the calling thread takes part. An exception from a job is thrown
  // here after the others have finished.
  void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job);

 private:
  struct Group;
  struct Task {
    Group* group;
    std::size_t index;
  };

  void WorkerLoop();
  void RunTask(const Task& task);  // called without the lock
  // Runs the first waiting segment with the lock let go meanwhile; false
  // when none waits.
  bool RunWaitingSegment(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable wake_;  // a task was queued, or the pool stops
  std::condition_variable done_;  // a segment job finished
  std::deque<Task> segments_;
  std::deque<std::function<void()>> members_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qm::codec
