// Point lines of a large file parsed by several threads.  The reading
// thread reads every line as before (so line splitting, the end of the
// file and every structural error are found in file order, as a single
// thread finds them) and hands each point line, copied, to a pool that
// parses it into its point.  The pool keeps a copy of a block's columns
// for as long as lines of that block wait.
//
// In some layouts a point depends only on its line and its block's
// columns.  In others a point is the point before it with what its line
// supplies written over it (a value that does not scan leaves the one
// before), so the lines of a block are parsed in order from the block's
// start point.  A batch that continues a block while the batch before it
// is not yet final starts from a guess: the last point its thread parsed
// in that block, or the block's start point.  Once the batch before is
// final the batch's lines are parsed again from its true end, in file
// order, until a point comes out as the guess gave it; every later point
// then is as one thread gives it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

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
  // Layouts whose point carries over from line to line: the point the
  // block's first line starts from, and the frequency of its points.
  MeasuredPoint start{};
  double frequency = 0.0;
};

// Parses one point line into its point; called from several threads at
// once, each with conversions of its own.  The point is still zero, or,
// where points carry over, the point of the line before.
class PointLineParser {
 public:
  virtual void ParsePointLine(const char* line, const BlockColumns& columns, MeasuredPoint& point,
                              Conversions& conversions) const = 0;
  // A line without a point of its own that changes the point carried to
  // the next line (a coefficients line that begins a new sweep).
  virtual void ParseCarriedLine(const char* line, MeasuredPoint& point) const {
    (void)line;
    (void)point;
  }

 protected:
  ~PointLineParser() = default;
};

class ParallelPointLines {
 public:
  // Whether a file's points are worth the helpers: a few thousand point
  // lines, and a quarter of a megabyte of file to parse.  Below that,
  // starting the helpers costs more than they save; above, a read of
  // 10,000 points takes half the time it takes one thread.
  static constexpr std::uint64_t kParallelFrom = 2000;
  static constexpr std::uint64_t kParallelFileBytes = 256 << 10;
  static bool Pays(std::uint64_t points, std::uint64_t fileBytes) {
    return points >= kParallelFrom && fileBytes >= kParallelFileBytes;
  }

  // Whether a point depends on the point of the line before.
  enum class Points : std::uint8_t { kOwnLine, kCarried };

  explicit ParallelPointLines(const PointLineParser& parser, Points points = Points::kOwnLine)
      : parser_(parser), carried_(points == Points::kCarried) {}
  ParallelPointLines(const ParallelPointLines&) = delete;
  ParallelPointLines& operator=(const ParallelPointLines&) = delete;
  // Waits for the helpers to end.
  ~ParallelPointLines();

  // Takes the pool's memory (of a fixed size) and starts helpers when the
  // read may use threads; false (the caller parses the lines itself)
  // otherwise.
  bool Start(int threads, AllocationBudget& budget);

  // The columns for the lines of the next block, for the caller to fill
  // before the block's first Add.  Where points carry over, the block's
  // first line starts from the columns' start point, and every later line
  // from the point of the line before, whatever blocks are begun.
  BlockColumns& BeginBlock();
  // Queues one point line (text of length bytes) for its point; where
  // points carry over, a null point queues a carried line.
  void Add(const char* text, std::size_t length, MeasuredPoint* point);
  // Returns when every queued line is parsed; the calling thread helps.
  void Finish();

 private:
  struct Batch;
  struct Shared;
  // What one thread last parsed where points carry over: its guess for a
  // batch that continues the same block.
  struct Carry {
    MeasuredPoint end{};
    std::uint64_t block = 0;  // 0: nothing parsed yet
  };
  static constexpr int kBatches = 4 * kMaxReadThreads;
  // Blocks whose lines may wait at once: as many as batches, since a block
  // may fill no more than one (short power sweeps, a few points a
  // frequency).
  static constexpr int kBlocks = kBatches;

  void Submit();
  bool TakeReady(int* batch);  // with mutex_ held
  // Parses a ready batch in this thread; false when none is ready.
  bool ParseOneReady(std::unique_lock<std::mutex>& lock);
  void ParseBatch(int batch, Conversions& conversions, Carry& carry);
  void ParseCarried(int batch, Conversions& conversions, Carry& carry);
  // With mutex_ held: a batch's lines are parsed.
  void Parsed(int batch, std::unique_lock<std::mutex>& lock, Conversions& conversions);
  // With mutex_ held: where points carry over, chooses where a batch just
  // taken starts.
  void ChooseStart(int batch);
  // With mutex_ held, where points carry over: makes the parsed batches
  // that follow the final ones final, in file order, one thread at a time.
  void SettleInOrder(std::unique_lock<std::mutex>& lock, Conversions& conversions);
  void Settle(int batch, Conversions& conversions);
  void BatchDone(int batch);  // with mutex_ held
  void Work();
  // While lines arrive the reading thread queues a batch every few
  // microseconds.  A helper that slept in between would cost it a wake-up
  // call for nearly every batch, which on a virtual machine takes longer
  // than the batch's lines take to read; so a helper looks for work a
  // while before it sleeps, and a batch that a looking helper will take
  // wakes no one.
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kLookBeforeSleeping{50};
  // With mutex_ held: returns once a batch may be ready, or at until.
  void LookForWork(std::unique_lock<std::mutex>& lock, Clock::time_point until);

  const PointLineParser& parser_;
  const bool carried_;
  Conversions callerConversions_;  // for the batches the calling thread parses
  Carry callerCarry_;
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
  // readyCount_ as last stored, read by helpers without the mutex; the
  // helpers looking for work.
  std::atomic<int> readyHint_{0};
  int looking_ = 0;
  int parsing_ = 0;
  int pending_[kBlocks] = {};
  // Where points carry over: the blocks begun (the serial of the last),
  // whether the next batch is its block's first, batches by their place
  // in the file (the first not final at final_), the point the final
  // ones end with, and whether a thread is settling batches.
  std::uint64_t blockSerial_ = 0;
  bool blockBegins_ = false;
  std::uint64_t nextSequence_ = 0;
  std::uint64_t final_ = 0;
  int bySequence_[kBatches] = {};
  MeasuredPoint finalEnd_{};
  bool settling_ = false;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable batchDone_;
  HelperThread helpers_[kMaxReadThreads - 1];
  int helperCount_ = 0;
};

}  // namespace pullfile
