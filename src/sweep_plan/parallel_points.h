// Point lines of a large plan parsed by several threads.  The reading
// thread reads every line as before (so line splitting, the end of the
// file and every structural error are found in file order, as a single
// thread finds them) and hands each point line, copied, to a pool that
// parses it into its point.  Parsing a point line depends only on the
// line and on the block's column map, which stays unchanged until the
// block's lines are all parsed (Finish), and writes only its own point.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/memory.h"
#include "core/threads.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// What parses one point line into its point; called from several threads
// at once, so it must read nothing that changes meanwhile.
class PointLineParser {
 public:
  virtual void ParsePointLine(const char* text, MeasuredPoint& point) const = 0;

 protected:
  ~PointLineParser() = default;
};

class ParallelPointLines {
 public:
  // Plans of fewer points are read by the calling thread alone.
  static constexpr std::uint64_t kParallelFrom = 50000;

  explicit ParallelPointLines(const PointLineParser& parser) : parser_(parser) {}
  ParallelPointLines(const ParallelPointLines&) = delete;
  ParallelPointLines& operator=(const ParallelPointLines&) = delete;
  ~ParallelPointLines();

  // Takes the pool's memory (of a fixed size) and starts helpers when the
  // read may use threads; false (the caller parses the lines itself)
  // otherwise.
  bool Start(int threads, AllocationBudget& budget);

  // Queues one point line (text of length bytes) for its point.
  void Add(const char* text, std::size_t length, MeasuredPoint* point);
  // Returns when every queued line is parsed; the caller's thread helps.
  void Finish();

 private:
  struct Batch;
  void Submit();
  void ParseBatch(int batch);
  bool TakeReady(int* batch);  // with mutex_ held
  void Work();

  const PointLineParser& parser_;
  Batch* batches_ = nullptr;
  int batchCount_ = 0;
  int current_ = -1;  // the batch being filled, or -1
  // Free and ready batches, as stacks and a ring of batch indexes.
  int freeBatches_[4 * kMaxReadThreads] = {};
  int freeCount_ = 0;
  int ready_[4 * kMaxReadThreads] = {};
  int readyFirst_ = 0;
  int readyCount_ = 0;
  int parsing_ = 0;  // batches taken by helpers and not yet done
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable batchDone_;
  std::thread helpers_[kMaxReadThreads - 1];
  int helperCount_ = 0;
};

}  // namespace pullfile
