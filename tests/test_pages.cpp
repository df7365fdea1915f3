// Large blocks are handed to the system in chunks on several threads: the
// chunks must cover the block exactly, and giving pages back before a
// release must never reach a byte outside the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/page_provider.h"
#include "core/pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pullfile {
namespace {

constexpr std::uintptr_t kTwoMiB = std::uintptr_t(2) << 20;

char* At(std::uintptr_t address) { return reinterpret_cast<char*>(address); }

TEST(ChunkedBlock, ChunksCoverTheBlockAndEndOnTableBoundaries) {
  struct Case {
    std::uintptr_t start;
    std::size_t bytes;
    std::size_t chunk;
  };
  const std::uintptr_t base = 64 * kTwoMiB;
  const Case cases[] = {
      {base, 4 * kTwoMiB, kTwoMiB},                     // aligned, whole chunks
      {base + 16, 4 * kTwoMiB, kTwoMiB},                // a heap block's start
      {base + kTwoMiB - 16, 100, kTwoMiB},              // straddles one boundary
      {base + 4096, 3 * kTwoMiB + 12345, 4 * kTwoMiB},  // one clipped chunk
      {base + 777, 41 * kTwoMiB + 3, 4 * kTwoMiB},      // many, clipped at both ends
      {base + 5, 1, kTwoMiB},                           // one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start +" << (c.start - base) << ", " << c.bytes
                                    << " bytes, chunk " << c.chunk);
    const ChunkedBlock chunks(At(c.start), c.bytes, c.chunk);
    std::uintptr_t expected = c.start;
    char* begin = nullptr;
    std::size_t bytes = 0;
    std::size_t index = 0;
    for (; chunks.Chunk(index, &begin, &bytes); ++index) {
      const auto low = reinterpret_cast<std::uintptr_t>(begin);
      ASSERT_EQ(low, expected) << "chunk " << index;
      ASSERT_GT(bytes, 0u);
      ASSERT_LE(bytes, c.chunk);
      expected = low + bytes;
      if (expected != c.start + c.bytes) {
        EXPECT_EQ(expected % kTwoMiB, 0u) << "chunk " << index;
      }
    }
    EXPECT_EQ(expected, c.start + c.bytes);
    EXPECT_FALSE(chunks.Chunk(index + 1, &begin, &bytes));
    EXPECT_FALSE(chunks.Chunk(SIZE_MAX, &begin, &bytes));
  }
}

TEST(DiscardBeforeRelease, LeavesEveryByteOutsideTheBlockAlone) {
  // A block large enough to be given back, starting and ending inside pages
  // of its neighbours.
  constexpr std::size_t kArena = std::size_t(40) << 20;
  constexpr std::size_t kLead = 4096 * 3 + 100;
  constexpr std::size_t kBlock = (std::size_t(33) << 20) + 4000;
  constexpr unsigned char kFill = 0xA5;
  auto arena = std::make_unique<unsigned char[]>(kArena);
  std::memset(arena.get(), kFill, kArena);
  DiscardBeforeRelease(arena.get() + kLead, kBlock);
  const unsigned char* begin = arena.get();
  const unsigned char* end = begin + kArena;
  const auto changed = [](unsigned char byte) { return byte != kFill; };
  EXPECT_EQ(std::find_if(begin, begin + kLead, changed) - begin, std::ptrdiff_t(kLead));
  EXPECT_EQ(std::find_if(begin + kLead + kBlock, end, changed) - begin, std::ptrdiff_t(kArena));
  // Inside, a byte is either kept or given back (zero), never anything else.
  const auto neither = [](unsigned char byte) { return byte != kFill && byte != 0; };
  EXPECT_EQ(std::find_if(begin + kLead, begin + kLead + kBlock, neither) - begin,
            std::ptrdiff_t(kLead + kBlock));
}

#if defined(__linux__)
// A fresh mapping of the system's, as the C library hands out large blocks.
class FreshMapping {
 public:
  explicit FreshMapping(std::size_t bytes) : bytes_(bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    begin_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~FreshMapping() {
    if (begin_ != nullptr) munmap(begin_, bytes_);
  }
  FreshMapping(const FreshMapping&) = delete;
  FreshMapping& operator=(const FreshMapping&) = delete;
  char* begin() const { return begin_; }

 private:
  char* begin_ = nullptr;
  std::size_t bytes_ = 0;
};

// A block whose pages are all held already starts no helpers, so the
// answer must cover every page the block touches: its first and last, each
// shared with a neighbour, included.
TEST(PagesResident, HoldsOnlyWhenEveryPageOfTheBlockIsHeld) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kBytes = std::size_t(20) << 20;
  const std::size_t lead = 16, bytes = kBytes - 2 * kPage;  // ends inside a page
  struct Case {
    const char* name;
    std::size_t writtenFrom, writtenTo;  // offsets into the mapping
    std::size_t givenBack;               // a page given back after, or 0
    bool held;
  };
  const Case cases[] = {
      {"fresh", 0, 0, 0, false},
      {"every page written", 0, kBytes, 0, true},
      {"all but the first page", kPage, kBytes, 0, false},
      {"all but the last page", 0, lead + bytes - 1 - kPage, 0, false},
      {"one page given back in the middle", 0, kBytes, kBytes / 2, false},
      {"one page given back beyond 16 MB", 0, kBytes, (std::size_t(17) << 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FreshMapping mapping(kBytes);
    ASSERT_NE(mapping.begin(), nullptr);
    for (std::size_t at = c.writtenFrom; at < c.writtenTo; at += kPage) mapping.begin()[at] = 1;
    if (c.givenBack != 0) {
      ASSERT_TRUE(DiscardPages(mapping.begin() + c.givenBack, kPage));
    }
    EXPECT_EQ(PagesResident(mapping.begin() + lead, bytes), c.held);
  }
}

// Pages asked for in pieces by helpers, stopped at any moment, over a
// block whose first chunks the program already wrote: whatever was written
// stays, the rest reads as zero.
TEST(PageProvider, LeavesABlockAsWrittenWhenStoppedEarlyOrLate) {
  constexpr std::size_t kBytes = std::size_t(12) << 20;
  constexpr std::size_t kStride = 3 * 4096 + 7;
  struct Case {
    bool stopAtOnce;
    std::size_t writtenBefore;
  };
  for (const Case c : {Case{true, 0}, Case{false, 0}, Case{false, std::size_t(5) << 20},
                       Case{false, kBytes - 32}}) {
    SCOPED_TRACE(testing::Message() << (c.stopAtOnce ? "stopped at once" : "left to finish") << ", "
                                    << c.writtenBefore << " bytes written before");
    const FreshMapping mapping(kBytes);
    ASSERT_NE(mapping.begin(), nullptr);
    char* const begin = mapping.begin() + 16;
    const std::size_t bytes = kBytes - 32;
    const auto pattern = [](std::size_t at) { return char(at % 251 + 1); };
    for (std::size_t at = 0; at < c.writtenBefore; ++at) begin[at] = pattern(at);
    {
      PageProvider pages;
      pages.Start(begin, bytes);
      if (c.stopAtOnce) pages.Stop();
      for (std::size_t at = 0; at < bytes; at += kStride) begin[at] = pattern(at);
    }
    std::size_t wrong = 0;
    for (std::size_t at = 0; at < bytes; ++at) {
      const bool written = at < c.writtenBefore || at % kStride == 0;
      wrong += begin[at] != (written ? pattern(at) : '\0');
    }
    EXPECT_EQ(wrong, 0u);
  }
}
#endif

}  // namespace
}  // namespace pullfile
