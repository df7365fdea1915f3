#include "core/memory.h"

#include <cstdlib>

namespace pullfile {

#ifdef PULLFILE_FAULT_INJECTION
namespace {
thread_local long failFrom = 0;
thread_local long made = 0;
}  // namespace

void FailAllocationsFrom(long n) {
  failFrom = n;
  made = 0;
}

long AllocationsMade() { return made; }
#endif

void* AllocateZeroed(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
#ifdef PULLFILE_FAULT_INJECTION
  ++made;
  if (failFrom > 0 && made >= failFrom) return nullptr;
#endif
  if (count == 0 || size == 0) return std::calloc(1, 1);
  return std::calloc(count, size);
}

void ReleaseBlock(void* block) { std::free(block); }

}  // namespace pullfile
