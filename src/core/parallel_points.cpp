#include "core/parallel_points.h"

#include <cstddef>
#include <cstring>

#include "core/memory.h"
#include "core/text_file.h"

namespace pullfile {
namespace {

// Whether two points hold the same bits in every field.  The bytes
// between the int16 fields and the coefficients are padding.
bool SameFields(const MeasuredPoint& a, const MeasuredPoint& b) {
  const auto sameBytes = [](const void* x, const void* y, std::size_t bytes) {
    return std::memcmp(x, y, bytes) == 0;
  };
  constexpr std::size_t kValues =
      offsetof(MeasuredPoint, lsna) - offsetof(MeasuredPoint, sourceGamma);
  const LsnaData& x = a.lsna;
  const LsnaData& y = b.lsna;
  return a.valid == b.valid && a.sourceGammaCount == b.sourceGammaCount &&
         a.loadGammaCount == b.loadGammaCount && sameBytes(a.sourceGamma, b.sourceGamma, kValues) &&
         sameBytes(&x.frequency, &y.frequency, sizeof x.frequency) &&
         sameBytes(&x.realParam, &y.realParam, sizeof x.realParam) && x.pairCount == y.pairCount &&
         x.harmonicCount == y.harmonicCount && x.sidebandCount == y.sidebandCount &&
         x.waves == y.waves && sameBytes(a.reserved2, b.reserved2, sizeof a.reserved2);
}

}  // namespace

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
  // Where points carry over: the batch's place in the file, its block's
  // serial, whether it is the block's first, whether it starts from the
  // true point before it, whether its lines are parsed, and the point
  // after its last line.
  std::uint64_t sequence;
  std::uint64_t blockSerial;
  bool blockStart;
  bool exactStart;
  bool parsed;
  MeasuredPoint end;
};

// The pool's memory: one block from the library's allocator.
struct ParallelPointLines::Shared {
  Batch batches[kBatches];
  BlockColumns columns[kBlocks];
};

ParallelPointLines::~ParallelPointLines() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    readyHint_.store(1, std::memory_order_relaxed);  // ends every look for work
  }
  workReady_.notify_all();
  for (int i = 0; i < helperCount_; ++i) helpers_[i].Join();
  ReleaseBlock(shared_);
}

bool ParallelPointLines::Start(int threads, AllocationBudget& budget) {
  if (threads < 2 || shared_ != nullptr) return false;
  shared_ = AllocateArray<Shared>(budget, Charge::kFormatBound, 1);
  if (shared_ == nullptr) return false;  // no memory for the pool: read alone
  for (int b = 0; b < kBatches; ++b) freeBatches_[freeCount_++] = b;
  block_ = kBlocks - 1;
  const auto work = [](void* pool) { static_cast<ParallelPointLines*>(pool)->Work(); };
  // With fewer helpers the calling thread parses what they leave.
  while (helperCount_ < threads - 1 && helpers_[helperCount_].Start(work, this)) ++helperCount_;
  return true;
}

BlockColumns& ParallelPointLines::BeginBlock() {
  if (current_ >= 0) Submit();
  const int next = (block_ + 1) % kBlocks;
  std::unique_lock<std::mutex> lock(mutex_);
  // The columns are reused only when no line of their last block waits.
  while (pending_[next] != 0) {
    if (!ParseOneReady(lock)) batchDone_.wait(lock);
  }
  block_ = next;
  ++blockSerial_;
  blockBegins_ = true;
  return shared_->columns[next];
}

void ParallelPointLines::Add(const char* text, std::size_t length, MeasuredPoint* point) {
  if (current_ >= 0) {
    // A carried line begins a batch: a guess for the point before it then
    // differs from the true one mostly in what the line sets anew.
    const Batch& batch = shared_->batches[current_];
    if (batch.count == Batch::kLines || batch.used + length + 1 > Batch::kTextBytes ||
        point == nullptr) {
      Submit();
    }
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
    if (carried_) {
      batch.sequence = nextSequence_;
      bySequence_[nextSequence_++ % kBatches] = current_;
      batch.blockSerial = blockSerial_;
      batch.blockStart = blockBegins_;
      batch.parsed = false;
      blockBegins_ = false;
    }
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
  while (readyCount_ > 0 || parsing_ > 0 || final_ < nextSequence_) {
    if (!ParseOneReady(lock)) batchDone_.wait(lock);
  }
}

void ParallelPointLines::Submit() {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ready_[(readyFirst_ + readyCount_) % kBatches] = current_;
    ++readyCount_;
    readyHint_.store(readyCount_, std::memory_order_relaxed);
    // Each helper looking for work takes a batch at once, without being
    // woken; only a batch beyond them wakes a sleeping one.
    wake = readyCount_ > looking_;
  }
  current_ = -1;
  if (wake) workReady_.notify_one();
}

bool ParallelPointLines::TakeReady(int* batch) {
  if (readyCount_ == 0) return false;
  *batch = ready_[readyFirst_];
  readyFirst_ = (readyFirst_ + 1) % kBatches;
  --readyCount_;
  readyHint_.store(readyCount_, std::memory_order_relaxed);
  if (carried_) ChooseStart(*batch);
  return true;
}

bool ParallelPointLines::ParseOneReady(std::unique_lock<std::mutex>& lock) {
  int ready = 0;
  if (!TakeReady(&ready)) return false;
  lock.unlock();
  ParseBatch(ready, callerConversions_, callerCarry_);
  lock.lock();
  Parsed(ready, lock, callerConversions_);
  return true;
}

void ParallelPointLines::ParseBatch(int b, Conversions& conversions, Carry& carry) {
  if (carried_) {
    ParseCarried(b, conversions, carry);
    return;
  }
  const Batch& batch = shared_->batches[b];
  const BlockColumns& columns = shared_->columns[batch.block];
  for (int i = 0; i < batch.count; ++i) {
    parser_.ParsePointLine(batch.text + batch.offsets[i], columns, *batch.points[i], conversions);
  }
}

// A block's first batch starts from the block's start point, a batch
// whose predecessors are all final from the point they end with.
void ParallelPointLines::ChooseStart(int b) {
  Batch& batch = shared_->batches[b];
  batch.exactStart = batch.blockStart || final_ == batch.sequence;
  if (batch.blockStart) {
    batch.end = shared_->columns[batch.block].start;
  } else if (batch.exactStart) {
    batch.end = finalEnd_;
  }
}

// The lines in order, each from the point the line before left.
void ParallelPointLines::ParseCarried(int b, Conversions& conversions, Carry& carry) {
  Batch& batch = shared_->batches[b];
  const BlockColumns& columns = shared_->columns[batch.block];
  MeasuredPoint& working = batch.end;
  if (!batch.exactStart) working = carry.block == batch.blockSerial ? carry.end : columns.start;
  for (int i = 0; i < batch.count; ++i) {
    const char* line = batch.text + batch.offsets[i];
    if (MeasuredPoint* point = batch.points[i]) {
      parser_.ParsePointLine(line, columns, working, conversions);
      *point = working;
    } else {
      parser_.ParseCarriedLine(line, working);
    }
  }
  carry.end = working;
  carry.block = batch.blockSerial;
}

void ParallelPointLines::Parsed(int b, std::unique_lock<std::mutex>& lock,
                                Conversions& conversions) {
  if (!carried_) {
    BatchDone(b);
    return;
  }
  shared_->batches[b].parsed = true;
  SettleInOrder(lock, conversions);
}

void ParallelPointLines::SettleInOrder(std::unique_lock<std::mutex>& lock,
                                       Conversions& conversions) {
  while (!settling_ && final_ < nextSequence_) {
    const int b = bySequence_[final_ % kBatches];
    if (!shared_->batches[b].parsed) return;
    settling_ = true;
    lock.unlock();
    Settle(b, conversions);
    lock.lock();
    settling_ = false;
    ++final_;
    BatchDone(b);
    batchDone_.notify_all();
  }
}

// A batch parsed from a guess: its lines again from the true point before
// it, until a point comes out as the guess gave it.  From there on the
// guess gave every point, and the end, as they are.
void ParallelPointLines::Settle(int b, Conversions& conversions) {
  Batch& batch = shared_->batches[b];
  if (!batch.exactStart) {
    const BlockColumns& columns = shared_->columns[batch.block];
    MeasuredPoint working = finalEnd_;
    int i = 0;
    for (; i < batch.count; ++i) {
      const char* line = batch.text + batch.offsets[i];
      MeasuredPoint* point = batch.points[i];
      if (point == nullptr) {
        parser_.ParseCarriedLine(line, working);
        continue;
      }
      parser_.ParsePointLine(line, columns, working, conversions);
      if (SameFields(*point, working)) break;
      *point = working;
    }
    if (i == batch.count) batch.end = working;
  }
  finalEnd_ = batch.end;
}

void ParallelPointLines::BatchDone(int b) {
  --pending_[shared_->batches[b].block];
  freeBatches_[freeCount_++] = b;
}

void ParallelPointLines::Work() {
  Conversions conversions;
  Carry carry;
  std::unique_lock<std::mutex> lock(mutex_);
  auto lookUntil = Clock::now() + kLookBeforeSleeping;
  for (;;) {
    int ready = 0;
    if (TakeReady(&ready)) {
      ++parsing_;
      lock.unlock();
      ParseBatch(ready, conversions, carry);
      lookUntil = Clock::now() + kLookBeforeSleeping;
      lock.lock();
      --parsing_;
      Parsed(ready, lock, conversions);
      batchDone_.notify_all();
    } else if (stopping_) {
      return;
    } else if (Clock::now() < lookUntil) {
      LookForWork(lock, lookUntil);
    } else {
      workReady_.wait(lock);
      lookUntil = Clock::now() + kLookBeforeSleeping;
    }
  }
}

void ParallelPointLines::LookForWork(std::unique_lock<std::mutex>& lock, Clock::time_point until) {
  ++looking_;
  lock.unlock();
  while (readyHint_.load(std::memory_order_relaxed) == 0 && Clock::now() < until) {
  }
  lock.lock();
  --looking_;
}

}  // namespace pullfile
