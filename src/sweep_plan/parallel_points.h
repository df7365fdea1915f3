// Point lines of a large plan parsed by several threads.  The reading
// thread reads every line as before (so line splitting, the end of the
// file and every structural error are found in file order, as a single
// thread finds them) and hands each point line, copied, to a pool that
// parses it into its point.  Parsing a point line depends only on the
// line and on its block's columns, of which the pool keeps a copy for as
// long as lines of that block wait, and writes only its own point.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/data_line.h"
#include "core/header_map.h"
#include "core/memory.h"
#include "core/threads.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// What the point lines of one block are parsed by.
struct BlockColumns {
  ParameterCatalog catalog;
  ColumnMap map;
  int16_t sourcePairs = 0;
  int16_t loadPairs = 0;
};

// Parses one point line into its point; called from several threads at
// once, each with conversions of its own.
class PointLineParser {
 public:
  virtual void ParsePointLine(const char* line, const BlockColumns& columns, MeasuredPoint& point,
                              Conversions& conversions) const = 0;

 protected:
  ~PointLineParser() = default;
};

class ParallelPointLines {
 public:
  // Whether a plan's points are worth the helpers: a few thousand point
  // lines, and a quarter of a megabyte of file to parse.  Below that,
  // starting the helpers costs more than they save; above, a read of
  // 10,000 points takes half the time it takes one thread.
  static constexpr std::uint64_t kParallelFrom = 2000;
  static constexpr std::uint64_t kParallelFileBytes = 256 << 10;
  static bool Pays(std::uint64_t points, std::uint64_t fileBytes) {
    return points >= kParallelFrom && fileBytes >= kParallelFileBytes;
  }

  explicit ParallelPointLines(const PointLineParser& parser) : parser_(parser) {}
  ParallelPointLines(const ParallelPointLines&) = delete;
  ParallelPointLines& operator=(const ParallelPointLines&) = delete;
  // Waits for the helpers to end.
  ~ParallelPointLines();

  // Takes the pool's memory (of a fixed size) and starts helpers when the
  // read may use threads; false (the caller parses the lines itself)
  // otherwise.
  bool Start(int threads, AllocationBudget& budget);

  // The columns for the lines of the next block, for the caller to fill
  // before the block's first Add.
  BlockColumns& BeginBlock();
  // Queues one point line (text of length bytes) for its point.
  void Add(const char* text, std::size_t length, MeasuredPoint* point);
  // Returns when every queued line is parsed; the calling thread helps.
  void Finish();

 private:
  struct Batch;
  struct Shared;
  static constexpr int kBatches = 4 * kMaxReadThreads;
  static constexpr int kBlocks = 16;  // blocks whose lines may wait at once

  void Submit();
  bool TakeReady(int* batch);  // with mutex_ held
  // Parses a ready batch in this thread; false when none is ready.
  bool ParseOneReady(std::unique_lock<std::mutex>& lock);
  void ParseBatch(int batch, Conversions& conversions);
  void BatchDone(int batch);  // with mutex_ held
  void Work();

  const PointLineParser& parser_;
  Conversions callerConversions_;  // for the batches the calling thread parses
  Shared* shared_ = nullptr;
  int current_ = -1;  // the batch being filled, or -1
  int block_ = 0;     // the columns of the lines being added
  // Free batches as a stack, ready ones as a ring, by index; the batches
  // of each block's columns not yet parsed.
  int freeBatches_[kBatches] = {};
  int freeCount_ = 0;
  int ready_[kBatches] = {};
  int readyFirst_ = 0;
  int readyCount_ = 0;
  int parsing_ = 0;
  int pending_[kBlocks] = {};
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable batchDone_;
  std::thread helpers_[kMaxReadThreads - 1];
  int helperCount_ = 0;
};

}  // namespace pullfile
