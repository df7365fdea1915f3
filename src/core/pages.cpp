#include "core/pages.h"

#if defined(__linux__)

#include <sys/mman.h>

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
  if (!InnerPages(begin, bytes, &first, &length)) return true;
  return madvise(first, length, MADV_POPULATE_WRITE) == 0;
}

bool DiscardPages(void* begin, std::size_t bytes) {
  void* first = nullptr;
  std::size_t length = 0;
  if (!InnerPages(begin, bytes, &first, &length)) return true;
  return madvise(first, length, MADV_DONTNEED) == 0;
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
void AdviseHugePages(void*, std::size_t) {}

}  // namespace pullfile

#endif
