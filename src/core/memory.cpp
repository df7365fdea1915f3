#include "core/memory.h"

#include <cstdlib>

namespace pullfile {

#ifdef PULLFILE_FAULT_INJECTION
namespace {
thread_local long failFrom = 0;
thread_local long made = 0;
thread_local std::uint64_t requested = 0;
thread_local long held = 0;
}  // namespace

void FailAllocationsFrom(long n) {
  failFrom = n;
  made = 0;
  requested = 0;
}

long AllocationsMade() { return made; }
std::uint64_t BytesRequested() { return requested; }
long BlocksHeld() { return held; }
#endif

void* AllocateZeroed(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
#ifdef PULLFILE_FAULT_INJECTION
  ++made;
  if (failFrom > 0 && made >= failFrom) return nullptr;
  requested += count * size;
#endif
  void* block = count == 0 || size == 0 ? std::calloc(1, 1) : std::calloc(count, size);
#ifdef PULLFILE_FAULT_INJECTION
  if (block != nullptr) ++held;
#endif
  return block;
}

void ReleaseBlock(void* block) {
#ifdef PULLFILE_FAULT_INJECTION
  if (block != nullptr) --held;
#endif
  std::free(block);
}

}  // namespace pullfile
