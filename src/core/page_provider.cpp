#include "core/page_provider.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "core/pages.h"

namespace pullfile {
namespace {

// Helpers take the block in chunks, front to back, the way the reader
// fills it; one helper per this many bytes of block.
constexpr std::size_t kChunk = std::size_t(1) << 20;
constexpr std::size_t kBytesPerHelper = std::size_t(16) << 20;
constexpr std::size_t kMostHelpers = 2;
constexpr std::uintptr_t kPage = 4096;

}  // namespace

void PageProvider::Start(void* block, std::size_t bytes) {
  Stop();
  if (block == nullptr || bytes < kLargeBlock) return;
  if (HugePagesAsked()) AdviseHugePages(block, bytes);
  // A few helpers outrun any reader; more only contend for the system's
  // page allocator with the threads that parse.
  const int helpers = int(std::min<std::size_t>(
      {std::size_t(ReadThreads() - 1), kMostHelpers, bytes / kBytesPerHelper}));
  if (helpers <= 0) {
    PopulatePages(block, bytes);
    return;
  }
  // Chunks start at page boundaries, so that no page falls between two.
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t aligned = (start + kPage - 1) & ~(kPage - 1);
  block_ = reinterpret_cast<char*>(aligned);
  bytes_ = bytes - (aligned - start);
  nextChunk_ = 0;
  stopped_ = false;
  for (; helperCount_ < helpers; ++helperCount_) {
    try {
      helpers_[helperCount_] = std::thread([this] { ProvideChunks(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the pages come as they are written
    }
  }
}

void PageProvider::Stop() {
  stopped_ = true;
  for (int i = 0; i < helperCount_; ++i) helpers_[i].join();
  helperCount_ = 0;
  block_ = nullptr;
}

void PageProvider::ProvideChunks() {
  for (;;) {
    const std::size_t offset = nextChunk_.fetch_add(1) * kChunk;
    if (stopped_ || offset >= bytes_) return;
    if (!PopulatePages(block_ + offset, std::min(kChunk, bytes_ - offset))) {
      stopped_ = true;  // the system cannot: the reader's writes bring them
      return;
    }
  }
}

}  // namespace pullfile
