#include "sweep_plan/parallel_points.h"

#include <cstring>
#include <system_error>

#include "core/memory.h"
#include "core/text_file.h"

namespace pullfile {

// Up to kLines point lines, their texts one after another.  Every line fits
// an empty batch.
struct ParallelPointLines::Batch {
  static constexpr int kLines = 64;
  static constexpr std::size_t kTextBytes = 4 * LineBuffer::kCapacity;
  char text[kTextBytes];
  std::uint32_t offsets[kLines];
  MeasuredPoint* points[kLines];
  int count;
  std::size_t used;
};

ParallelPointLines::~ParallelPointLines() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (int i = 0; i < helperCount_; ++i) helpers_[i].join();
  ReleaseBlock(batches_);
}

bool ParallelPointLines::Start(int threads, AllocationBudget& budget) {
  if (threads < 2 || batches_ != nullptr) return false;
  batchCount_ = 4 * threads;
  batches_ = AllocateArray<Batch>(budget, Charge::kFormatBound, std::size_t(batchCount_));
  if (batches_ == nullptr) return false;  // memory for the pool: read alone
  for (int b = 0; b < batchCount_; ++b) freeBatches_[freeCount_++] = b;
  for (; helperCount_ < threads - 1; ++helperCount_) {
    try {
      helpers_[helperCount_] = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer helpers; the calling thread parses what they leave
    }
  }
  return true;
}

void ParallelPointLines::Add(const char* text, std::size_t length, MeasuredPoint* point) {
  if (current_ >= 0) {
    const Batch& batch = batches_[current_];
    if (batch.count == Batch::kLines || batch.used + length + 1 > Batch::kTextBytes) Submit();
  }
  if (current_ < 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    // No free batch: parse a ready one here, or wait for a helper's.
    while (freeCount_ == 0) {
      int ready = 0;
      if (TakeReady(&ready)) {
        lock.unlock();
        ParseBatch(ready);
        lock.lock();
        freeBatches_[freeCount_++] = ready;
      } else {
        batchDone_.wait(lock);
      }
    }
    current_ = freeBatches_[--freeCount_];
    batches_[current_].count = 0;
    batches_[current_].used = 0;
  }
  Batch& batch = batches_[current_];
  std::memcpy(batch.text + batch.used, text, length);
  batch.text[batch.used + length] = '\0';
  batch.offsets[batch.count] = std::uint32_t(batch.used);
  batch.points[batch.count] = point;
  ++batch.count;
  batch.used += length + 1;
}

void ParallelPointLines::Finish() {
  if (current_ >= 0) Submit();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    int ready = 0;
    if (TakeReady(&ready)) {
      lock.unlock();
      ParseBatch(ready);
      lock.lock();
      freeBatches_[freeCount_++] = ready;
    } else if (parsing_ == 0) {
      return;
    } else {
      batchDone_.wait(lock);
    }
  }
}

void ParallelPointLines::Submit() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ready_[(readyFirst_ + readyCount_) % batchCount_] = current_;
    ++readyCount_;
  }
  current_ = -1;
  workReady_.notify_one();
}

bool ParallelPointLines::TakeReady(int* batch) {
  if (readyCount_ == 0) return false;
  *batch = ready_[readyFirst_];
  readyFirst_ = (readyFirst_ + 1) % batchCount_;
  --readyCount_;
  return true;
}

void ParallelPointLines::ParseBatch(int b) {
  const Batch& batch = batches_[b];
  for (int i = 0; i < batch.count; ++i) {
    parser_.ParsePointLine(batch.text + batch.offsets[i], *batch.points[i]);
  }
}

void ParallelPointLines::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    int ready = 0;
    if (TakeReady(&ready)) {
      ++parsing_;
      lock.unlock();
      ParseBatch(ready);
      lock.lock();
      --parsing_;
      freeBatches_[freeCount_++] = ready;
      batchDone_.notify_all();
    } else if (stopping_) {
      return;
    } else {
      workReady_.wait(lock);
    }
  }
}

}  // namespace pullfile
