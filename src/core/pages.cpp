/*
 * Turns a byte range into page-aligned madvise and mincore requests on Linux; elsewhere the same
 * four functions are stubs that report failure or do nothing. The calls that change or advise
 * pages shrink the range to its whole pages through InnerPages, while the residency query widens
 * it to every page touched. No state is kept between calls.
 */
#include "core/pages.h"

#if defined(__linux__)

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

// Headers older than the kernels that have it lack the name; such kernels
// answer EINVAL.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace pullfile {
namespace {

constexpr std::uintptr_t kPage = 4096;

// The whole pages of the range: false when it holds none.
bool InnerPages(void* begin, std::size_t bytes, void** first, std::size_t* length) {
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // Rounding the start up and the end down spares edge pages shared with neighbouring data, which
  // DiscardPages would otherwise zero: start 5000 with 10000 bytes gives 8192 to 12288, one page.
  const std::uintptr_t low = (start + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t high = (start + bytes) & ~(kPage - 1);
  if (high <= low) return false;
  *first = reinterpret_cast<void*>(low);
  *length = high - low;
  return true;
}

}  // namespace

bool PopulatePages(void* begin, std::size_t bytes) {
  void* first = nullptr;
  std::size_t length = 0;
  // A range without a whole page counts as success, since nothing needs asking.
  if (!InnerPages(begin, bytes, &first, &length)) return true;
  return madvise(first, length, MADV_POPULATE_WRITE) == 0;
}

bool DiscardPages(void* begin, std::size_t bytes) {
  void* first = nullptr;
  std::size_t length = 0;
  if (!InnerPages(begin, bytes, &first, &length)) return true;
  return madvise(first, length, MADV_DONTNEED) == 0;
}

bool PagesResident(const void* begin, std::size_t bytes) {
  // Asked 16 MB at a time: a fresh block answers with its first request.
  constexpr std::size_t kPagesAsked = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t end = start + bytes;
  unsigned char held[kPagesAsked];
  for (std::uintptr_t low = start & ~(kPage - 1); low < end; low += kPagesAsked * kPage) {
    const std::size_t length = std::min<std::uintptr_t>(end - low, kPagesAsked * kPage);
    if (mincore(reinterpret_cast<void*>(low), length, held) != 0) return false;
    // Rounds up because mincore also fills an entry for a partial last page: length 5000 gives
    // two.
    const std::size_t pages = (length + kPage - 1) / kPage;
    for (std::size_t i = 0; i < pages; ++i) {
      // Only the lowest bit of each entry is defined.
      if ((held[i] & 1) == 0) return false;
    }
  }
  return true;
}

void AdviseHugePages(void* begin, std::size_t bytes) {
  void* first = nullptr;
  std::size_t length = 0;
  if (InnerPages(begin, bytes, &first, &length)) madvise(first, length, MADV_HUGEPAGE);
}

}  // namespace pullfile

#else

namespace pullfile {

bool PopulatePages(void*, std::size_t) { return false; }
bool DiscardPages(void*, std::size_t) { return false; }
bool PagesResident(const void*, std::size_t) { return false; }
void AdviseHugePages(void*, std::size_t) {}

}  // namespace pullfile

#endif
