// Heap memory of the library.  Every block that the readers hang from a
// record, and every scratch block they take, comes from AllocateZeroed and
// goes back through ReleaseBlock: one seam that a test build can make fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pullfile {

// Zero-filled block of count elements of size bytes; null when the size
// overflows or memory runs out.  A count of 0 gives a valid 1-byte block.
void* AllocateZeroed(std::size_t count, std::size_t size);
void ReleaseBlock(void* block);

template <class T>
T* AllocateArray(std::size_t count) {
  return static_cast<T*>(AllocateZeroed(count, sizeof(T)));
}

// Frees *block (when not null) and empties the pointer.
template <class T>
void ReleaseArray(T*& block) {
  ReleaseBlock(block);
  block = nullptr;
}

// How much a file may make the library allocate beyond the fixed records:
// a small multiple of its own size, so that a few hundred hostile bytes that
// announce huge counts are refused instead of exhausting the machine.
class ContentBudget {
 public:
  static constexpr std::uint64_t kBytesPerFileByte = 32;
  static constexpr std::uint64_t kSlack = 1u << 20;

  explicit ContentBudget(std::uint64_t fileBytes)
      : remaining_(fileBytes > (UINT64_MAX - kSlack) / kBytesPerFileByte
                       ? UINT64_MAX
                       : fileBytes * kBytesPerFileByte + kSlack) {}

  // Takes bytes from the budget; false (and nothing taken) when they exceed
  // what is left.
  bool Take(std::uint64_t bytes) {
    if (bytes > remaining_) return false;
    remaining_ -= bytes;
    return true;
  }

 private:
  std::uint64_t remaining_;
};

// Overflow-checked size arithmetic for counts read from files.
inline bool MultiplyChecked(std::uint64_t a, std::uint64_t b, std::uint64_t* product) {
  if (a != 0 && b > UINT64_MAX / a) return false;
  *product = a * b;
  return true;
}

inline bool AddChecked(std::uint64_t a, std::uint64_t b, std::uint64_t* sum) {
  if (b > UINT64_MAX - a) return false;
  *sum = a + b;
  return true;
}

#ifdef PULLFILE_FAULT_INJECTION
// Test builds only: the n-th allocation from now on (1-based) and every one
// after it fail; 0 switches failures off.  Counts per thread.
void FailAllocationsFrom(long n);
long AllocationsMade();
// Bytes requested since the last FailAllocationsFrom, on this thread (an
// upper bound of what was held at any one time).
std::uint64_t BytesRequested();
// Blocks allocated and not yet released on this thread; never reset, so a
// test compares it before and after a read and its release.
long BlocksHeld();
#endif

}  // namespace pullfile
