/*
 * Runs queued work on a fixed set of threads, with one mutex guarding both queues, the stop flag
 * and the progress of each group. ParallelFor queues tasks that point at a group on its own stack,
 * then helps to run segments until that group's count reaches zero. Jobs themselves run with the
 * mutex released.
 */
#include "library/codec/work_pool.h"

#include <exception>

namespace qm::codec {

struct WorkPool::Group {
  const std::function<void(std::size_t)>* job;
  std::size_t unfinished;
  std::exception_ptr error;
};

WorkPool::WorkPool(unsigned workers) {
  if (workers == 0) workers = 1;
  threads_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Workers test the stop flag only when both queues are empty, so jobs already queued still run
  // before the joins return.
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkPool::Submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    members_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkPool::RunTask(const Task& task) {
  std::exception_ptr error;
  try {
    (*task.group->job)(task.index);
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard lock(mutex_);
    // Only the first exception of a group is kept; later ones are dropped.
    if (error && !task.group->error) task.group->error = error;
    --task.group->unfinished;
  }
  // The group may be gone once the lock is released, so only the pool's own condition is touched
  // here. Several callers may be waiting on it for different groups, hence notify_all.
  done_.notify_all();
}

void WorkPool::ParallelFor(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count == 0) return;
  Group group{&job, count, nullptr};
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 1; i < count; ++i) segments_.push_back(Task{&group, i});
  }
  if (count > 1) wake_.notify_all();
  RunTask(Task{&group, 0});
  std::unique_lock lock(mutex_);
  while (group.unfinished > 0) {
    if (!RunWaitingSegment(lock)) done_.wait(lock);
  }
  if (group.error) std::rethrow_exception(group.error);
}

bool WorkPool::RunWaitingSegment(std::unique_lock<std::mutex>& lock) {
  if (segments_.empty()) return false;
  const Task task = segments_.front();
  segments_.pop_front();
  lock.unlock();
  RunTask(task);
  lock.lock();
  return true;
}

void WorkPool::WorkerLoop() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (RunWaitingSegment(lock)) continue;
    if (!members_.empty()) {
      std::function<void()> job = std::move(members_.front());
      members_.pop_front();
      lock.unlock();
      job();  // member jobs report their own failures
      lock.lock();
    } else if (stopping_) {
      return;
    } else {
      wake_.wait(lock);
    }
  }
}

}  // namespace qm::codec
