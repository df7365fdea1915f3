#include "core/page_provider.h"

#include <algorithm>
#include <cstdint>

#include "core/pages.h"

namespace pullfile {
namespace {

// Helpers take the block in chunks, front to back, the way the reader
// fills it; one helper per this many bytes of block.  Chunks end on 2 MB
// boundaries: the system keeps the page table of each 2 MB under a lock of
// its own, and threads working in the same 2 MB wait on each other.
constexpr std::uintptr_t kTableSpan = std::uintptr_t(2) << 20;
constexpr std::size_t kProvideChunk = kTableSpan;
constexpr std::size_t kProvidePiece = kProvideChunk / 8;
constexpr std::size_t kDiscardChunk = 4 * kTableSpan;
constexpr std::size_t kBytesPerHelper = std::size_t(4) << 20;
constexpr std::size_t kMostHelpers = 3;
// Smaller blocks may stay with the C library for its next allocation, with
// their pages: giving those back would only make the next read fault them
// in again.  Blocks above this size it maps on their own, and unmaps when
// they are freed.
constexpr std::size_t kDiscardFrom = std::size_t(32) << 20;

}  // namespace

bool ChunkedBlock::Chunk(std::size_t index, char** begin, std::size_t* bytes) const {
  const auto start = reinterpret_cast<std::uintptr_t>(block_);
  const std::uintptr_t base = start & ~(kTableSpan - 1);
  const std::uintptr_t end = start + bytes_;
  if (index > (end - base) / chunk_) return false;
  const std::uintptr_t low = std::max(start, base + index * chunk_);
  const std::uintptr_t high = std::min(end, base + (index + 1) * chunk_);
  if (high <= low) return false;
  *begin = reinterpret_cast<char*>(low);
  *bytes = high - low;
  return true;
}

void PageProvider::Start(void* block, std::size_t bytes) {
  Stop();
  if (block == nullptr || bytes < kLargeBlock) return;
  // A block the C library kept from an earlier read has its pages already:
  // helpers would only start and walk its page tables beside the reader.
  if (PagesResident(block, bytes)) return;
  if (HugePagesAsked()) AdviseHugePages(block, bytes);
  // Three helpers outrun any reader; more only contend for the system's
  // page allocator with the threads that parse.
  const int helpers = int(std::min<std::size_t>(
      {std::size_t(ReadThreads() - 1), kMostHelpers, bytes / kBytesPerHelper}));
  if (helpers <= 0) {
    PopulatePages(block, bytes);
    return;
  }
  chunks_ = ChunkedBlock(static_cast<char*>(block), bytes, kProvideChunk);
  nextChunk_ = 0;
  stopped_ = false;
  started_ = false;
  const auto provide = [](void* provider) {
    static_cast<PageProvider*>(provider)->ProvideChunks();
  };
  // Without more threads the pages come as they are written.
  while (helperCount_ < helpers && helpers_[helperCount_].Start(provide, this)) ++helperCount_;
  started_ = true;
  started_.notify_all();
}

void PageProvider::Stop() {
  stopped_ = true;
  started_ = true;
  started_.notify_all();
  for (int i = 0; i < helperCount_; ++i) helpers_[i].Join();
  helperCount_ = 0;
}

void PageProvider::ProvideChunks() {
  started_.wait(false);
  char* begin = nullptr;
  std::size_t bytes = 0;
  while (!stopped_ && chunks_.Chunk(nextChunk_.fetch_add(1), &begin, &bytes)) {
    for (std::size_t done = 0; done < bytes && !stopped_; done += kProvidePiece) {
      if (!PopulatePages(begin + done, std::min(kProvidePiece, bytes - done))) {
        stopped_ = true;  // the system cannot: the reader's writes bring them
        return;
      }
    }
  }
}

void DiscardBeforeRelease(void* block, std::size_t bytes) {
  if (block == nullptr || bytes < kDiscardFrom) return;
  const int threads = ReadThreads();
  if (threads < 2) return;  // one thread: freeing alone costs as much
  const ChunkedBlock chunks(static_cast<char*>(block), bytes, kDiscardChunk);
  std::atomic<std::size_t> next{0};
  auto discard = [&] {
    char* begin = nullptr;
    std::size_t length = 0;
    while (chunks.Chunk(next.fetch_add(1), &begin, &length)) {
      if (!DiscardPages(begin, length)) return;  // freeing gives them back
    }
  };
  const auto run = [](void* work) { (*static_cast<decltype(discard)*>(work))(); };
  HelperThread helpers[kMaxReadThreads - 1];
  for (int i = 0; i < threads - 1; ++i) {
    if (!helpers[i].Start(run, &discard)) break;
  }
  discard();
  for (HelperThread& helper : helpers) helper.Join();
}

}  // namespace pullfile
