// Pages of a large block provided ahead of the reader.  A record of a
// large file is hundreds of megabytes whose pages the system provides on
// first write, one fault per 4 KB page: a third of a read's time in a
// fresh process.  Asked for in bulk, and by a few helper threads while the
// reader parses, they cost a fraction of that.  The helpers never write
// the block (the system provides its pages with the content unchanged), so
// they race with nothing the reader does.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/threads.h"

namespace pullfile {

// A block cut into chunks that end on the given boundaries (a multiple of
// 2 MB), the first and last chunk clipped to the block.
class ChunkedBlock {
 public:
  ChunkedBlock() = default;
  ChunkedBlock(char* block, std::size_t bytes, std::size_t chunk)
      : block_(block), bytes_(bytes), chunk_(chunk) {}
  // The index-th chunk; false past the last one.
  bool Chunk(std::size_t index, char** begin, std::size_t* bytes) const;

 private:
  char* block_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t chunk_ = 1;
};

class PageProvider {
 public:
  // Blocks below this size take their pages as they are written.
  static constexpr std::size_t kLargeBlock = std::size_t(4) << 20;

  PageProvider() = default;
  PageProvider(const PageProvider&) = delete;
  PageProvider& operator=(const PageProvider&) = delete;
  ~PageProvider() { Stop(); }

  // Starts providing the pages of a block the caller is about to fill:
  // with helper threads when the read may use them, in the calling thread
  // otherwise, and not at all when the block holds every page already.
  // At most one block at a time.
  void Start(void* block, std::size_t bytes);
  // Stops the helpers and waits for them; before the block is released,
  // and at the latest when the read returns.
  void Stop();

 private:
  // The chunks not yet taken, each asked for in pieces: a stop waits for
  // one piece, not for a whole chunk that the reader's own writes may have
  // provided meanwhile.
  void ProvideChunks();

  HelperThread helpers_[kMaxReadThreads - 1];
  int helperCount_ = 0;
  ChunkedBlock chunks_;
  std::atomic<std::size_t> nextChunk_{0};
  std::atomic<bool> stopped_{false};
  // Set once every helper is running: a thread's stack is mapped into the
  // process as the thread is made, and that waits while a request for
  // pages holds the process's map.
  std::atomic<bool> started_{false};
};

// Before a large block is freed: its pages given back to the system by the
// threads a read may use, joined before the call returns.  Freeing a block
// of hundreds of megabytes costs a single thread about as much as reading
// the file; shared out, a fraction of it.  Does nothing to blocks below
// 32 MB, or with one thread.
void DiscardBeforeRelease(void* block, std::size_t bytes);

}  // namespace pullfile
