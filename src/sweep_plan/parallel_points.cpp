/*
 * Spreads the parsing of data lines over several threads while one calling thread reads them.
 * Lines are copied into batches, each for a single block; a submitted batch joins a ring, a thread
 * takes it, parses each line into that line's point and returns the batch to the free list. Start
 * comes first, then BeginBlock before a block's lines, Add for each line, and Finish before the
 * points are used. The mutex guards the ring, free list and counters; the batch being filled
 * belongs to the calling thread.
 */
#include "sweep_plan/parallel_points.h"

#include <cstring>
#include <system_error>

#include "core/memory.h"
#include "core/text_file.h"

namespace pullfile {

// Up to kLines point lines of one block, their texts one after another.
// Every line fits an empty batch.
struct ParallelPointLines::Batch {
  static constexpr int kLines = 64;
  static constexpr std::size_t kTextBytes = 4 * LineBuffer::kCapacity;
  char text[kTextBytes];
  std::uint32_t offsets[kLines];
  MeasuredPoint* points[kLines];
  int count;
  int block;
  std::size_t used;
};

// The pool's memory: one block from the library's allocator.
struct ParallelPointLines::Shared {
  Batch batches[kBatches];
  BlockColumns columns[kBlocks];
};

ParallelPointLines::~ParallelPointLines() {
  {
    // Set under the mutex, so that a helper between its check of stopping_ and its wait can't miss
    // the wake-up.
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  workReady_.notify_all();
  for (int i = 0; i < helperCount_; ++i) helpers_[i].join();
  ReleaseBlock(shared_);
}

bool ParallelPointLines::Start(int threads, AllocationBudget& budget) {
  if (threads < 2 || shared_ != nullptr) return false;
  shared_ = AllocateArray<Shared>(budget, Charge::kFormatBound, 1);
  if (shared_ == nullptr) return false;  // no memory for the pool: read alone
  for (int b = 0; b < kBatches; ++b) freeBatches_[freeCount_++] = b;
  // The first BeginBlock steps on from here to slot 0.
  block_ = kBlocks - 1;
  for (; helperCount_ < threads - 1; ++helperCount_) {
    try {
      helpers_[helperCount_] = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer helpers; the calling thread parses what they leave
    }
  }
  // True even when no helper started: the calling thread then parses the batches itself, while it
  // waits and in Finish.
  return true;
}

BlockColumns& ParallelPointLines::BeginBlock() {
  // A batch refers to one block's columns, so two blocks can't share it.
  if (current_ >= 0) Submit();
  const int next = (block_ + 1) % kBlocks;
  std::unique_lock<std::mutex> lock(mutex_);
  // The columns are reused only when no line of their last block waits.
  while (pending_[next] != 0) {
    if (!ParseOneReady(lock)) batchDone_.wait(lock);
  }
  block_ = next;
  return shared_->columns[next];
}

void ParallelPointLines::Add(const char* text, std::size_t length, MeasuredPoint* point) {
  if (current_ >= 0) {
    const Batch& batch = shared_->batches[current_];
    // The 1 is the terminating null. A 65th line, or one whose text doesn't fit, starts another
    // batch.
    if (batch.count == Batch::kLines || batch.used + length + 1 > Batch::kTextBytes) Submit();
  }
  if (current_ < 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (freeCount_ == 0) {
      if (!ParseOneReady(lock)) batchDone_.wait(lock);
    }
    current_ = freeBatches_[--freeCount_];
    ++pending_[block_];
    Batch& batch = shared_->batches[current_];
    batch.count = 0;
    batch.used = 0;
    batch.block = block_;
  }
  Batch& batch = shared_->batches[current_];
  std::memcpy(batch.text + batch.used, text, length);
  batch.text[batch.used + length] = '\0';
  batch.offsets[batch.count] = std::uint32_t(batch.used);
  batch.points[batch.count] = point;
  ++batch.count;
  batch.used += length + 1;
}

void ParallelPointLines::Finish() {
  if (shared_ == nullptr) return;
  if (current_ >= 0) Submit();
  std::unique_lock<std::mutex> lock(mutex_);
  // parsing_ counts only the helpers' batches; the caller's own are done when ParseOneReady
  // returns.
  while (readyCount_ > 0 || parsing_ > 0) {
    if (!ParseOneReady(lock)) batchDone_.wait(lock);
  }
}

void ParallelPointLines::Submit() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ready_[(readyFirst_ + readyCount_) % kBatches] = current_;
    ++readyCount_;
  }
  current_ = -1;
  workReady_.notify_one();
}

bool ParallelPointLines::TakeReady(int* batch) {
  if (readyCount_ == 0) return false;
  *batch = ready_[readyFirst_];
  readyFirst_ = (readyFirst_ + 1) % kBatches;
  --readyCount_;
  return true;
}

// Entered and left with the lock held, which is given up only while parsing. It notifies nobody,
// as only the calling thread waits on batchDone_.
bool ParallelPointLines::ParseOneReady(std::unique_lock<std::mutex>& lock) {
  int ready = 0;
  if (!TakeReady(&ready)) return false;
  lock.unlock();
  ParseBatch(ready, callerConversions_);
  lock.lock();
  BatchDone(ready);
  return true;
}

// Runs without the mutex: a taken batch has one owner, and pending_ keeps its columns from reuse
// until BatchDone.
void ParallelPointLines::ParseBatch(int b, Conversions& conversions) {
  const Batch& batch = shared_->batches[b];
  const BlockColumns& columns = shared_->columns[batch.block];
  for (int i = 0; i < batch.count; ++i) {
    parser_.ParsePointLine(batch.text + batch.offsets[i], columns, *batch.points[i], conversions);
  }
}

void ParallelPointLines::BatchDone(int b) {
  --pending_[shared_->batches[b].block];
  freeBatches_[freeCount_++] = b;
}

void ParallelPointLines::Work() {
  Conversions conversions;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    int ready = 0;
    // The ring is tried before stopping_, so helpers empty it before they leave.
    if (TakeReady(&ready)) {
      ++parsing_;
      lock.unlock();
      ParseBatch(ready, conversions);
      lock.lock();
      --parsing_;
      BatchDone(ready);
      batchDone_.notify_all();
    } else if (stopping_) {
      return;
    } else {
      workReady_.wait(lock);
    }
  }
}

}  // namespace pullfile
