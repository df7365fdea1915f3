// Heap memory of the library.  Every block that the readers hang from a
// record, and every scratch block they take, comes from Allocate and goes
// back through ReleaseBlock: one seam that charges the call's budget and
// that a test build can make fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pullfile {

// What a block stands for in the file.  Each kind has its own account in
// the budget, a multiple of the file's size, so that a few hundred hostile
// bytes that announce huge counts are refused instead of exhausting the
// machine, while every real file reads.
enum class Charge : std::uint8_t {
  kFormatBound,   // sized by a limit of the format itself (401 frequencies ...)
  kWaveBytes,     // wave data: bytes, 32 per file byte and 1 MiB
  kPullPoints,    // fixed pull points: bytes, one point per file byte and 1 MiB
  kPoints,        // sweep plan points: each stands for a data line
  kEntries,       // counts, pointers and values of an older plan: 16 per byte
  kTreePointers,  // pointer arrays of a current plan's tree: 5 per byte
  kReserved,      // part of a structure whose whole size was taken before
                  // its first block, so that a structure far too large for
                  // the file is refused before anything is allocated
};

// How much one read call may allocate, by kind; derived from the size of
// the file once it is open.
class AllocationBudget {
 public:
  static constexpr std::uint64_t kWaveBytesPerFileByte = 32;
  static constexpr std::uint64_t kSlack = 1u << 20;
  static constexpr std::uint64_t kEntriesPerFileByte = 16;
  static constexpr std::uint64_t kTreePointersPerFileByte = 5;

  // A budget that refuses nothing, for blocks a test builds by hand.
  AllocationBudget();
  explicit AllocationBudget(std::uint64_t fileBytes);

  // Takes amount (bytes or elements, by the kind) from the account of
  // charge; false, with nothing taken, when it exceeds what is left.
  [[nodiscard]] bool Take(Charge charge, std::uint64_t amount);
  // The amount a block of count elements of size bytes is charged.
  static bool AmountOf(Charge charge, std::uint64_t count, std::uint64_t size,
                       std::uint64_t* amount);

 private:
  static constexpr int kAccounts = 7;
  std::uint64_t left_[kAccounts];
};

// Zero-filled block of count elements of size bytes, charged to budget;
// null when the budget refuses it, the size overflows or memory runs out.
// A count of 0 gives a valid 1-byte block.
[[nodiscard]] void* Allocate(AllocationBudget& budget, Charge charge, std::size_t count,
                             std::size_t size);
void ReleaseBlock(void* block);

template <class T>
[[nodiscard]] T* AllocateArray(AllocationBudget& budget, Charge charge, std::size_t count) {
  return static_cast<T*>(Allocate(budget, charge, count, sizeof(T)));
}

// Frees *block (when not null) and empties the pointer.
template <class T>
void ReleaseArray(T*& block) {
  ReleaseBlock(block);
  block = nullptr;
}

// A zero-filled scratch array of one call, released with its owner.
template <class T>
class ScratchArray {
 public:
  ScratchArray() = default;
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;
  ~ScratchArray() { ReleaseBlock(block_); }

  // False, with no array, when the budget or the memory refuses it.
  [[nodiscard]] bool Allocate(AllocationBudget& budget, Charge charge, std::size_t count) {
    ReleaseArray(block_);
    block_ = AllocateArray<T>(budget, charge, count);
    return block_ != nullptr;
  }
  T& operator[](std::size_t index) { return block_[index]; }
  const T& operator[](std::size_t index) const { return block_[index]; }

 private:
  T* block_ = nullptr;
};

// Overflow-checked size arithmetic for counts read from files.
[[nodiscard]] inline bool MultiplyChecked(std::uint64_t a, std::uint64_t b,
                                          std::uint64_t* product) {
  if (a != 0 && b > UINT64_MAX / a) return false;
  *product = a * b;
  return true;
}

[[nodiscard]] inline bool AddChecked(std::uint64_t a, std::uint64_t b, std::uint64_t* sum) {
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
