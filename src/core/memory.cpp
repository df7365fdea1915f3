/*
 * Hands out zero-filled blocks, each charged first to the account of its kind, with most limits
 * scaled to the file's size. Releasing a block credits nothing back, so an account bounds the
 * total taken over the budget's life, not what is held at once.
 */
#include "core/memory.h"

#include <cstdlib>

#include "pullfile/pullfile.h"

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

namespace {

// fileBytes * perByte + slack, saturated.
std::uint64_t Account(std::uint64_t fileBytes, std::uint64_t perByte, std::uint64_t slack) {
  std::uint64_t scaled = 0, total = 0;
  if (!MultiplyChecked(fileBytes, perByte, &scaled) || !AddChecked(scaled, slack, &total)) {
    return UINT64_MAX;
  }
  return total;
}

// Whether an account counts bytes rather than elements.
bool CountsBytes(Charge charge) {
  return charge == Charge::kWaveBytes || charge == Charge::kPullPoints;
}

}  // namespace

AllocationBudget::AllocationBudget() {
  for (std::uint64_t& left : left_) left = UINT64_MAX;
}

AllocationBudget::AllocationBudget(std::uint64_t fileBytes) {
  left_[int(Charge::kFormatBound)] = UINT64_MAX;
  left_[int(Charge::kReserved)] = UINT64_MAX;
  // A file of 1000 bytes may take 32000 + 1048576 = 1080576 bytes of wave data.
  left_[int(Charge::kWaveBytes)] = Account(fileBytes, kWaveBytesPerFileByte, kSlack);
  left_[int(Charge::kPullPoints)] = Account(fileBytes, sizeof(MeasuredPoint), kSlack);
  left_[int(Charge::kPoints)] = fileBytes;
  left_[int(Charge::kEntries)] = Account(fileBytes, kEntriesPerFileByte, 0);
  left_[int(Charge::kTreePointers)] = Account(fileBytes, kTreePointersPerFileByte, 0);
}

bool AllocationBudget::AmountOf(Charge charge, std::uint64_t count, std::uint64_t size,
                                std::uint64_t* amount) {
  // Ten elements of 8 bytes are charged as 10 here, but as 80 in an account that counts bytes.
  if (!CountsBytes(charge)) {
    *amount = count;
    return true;
  }
  return MultiplyChecked(count, size, amount);
}

bool AllocationBudget::Take(Charge charge, std::uint64_t amount) {
  std::uint64_t& left = left_[int(charge)];
  // A refusal leaves the account untouched, so a smaller request can still succeed afterwards.
  if (amount > left) return false;
  left -= amount;
  return true;
}

void* Allocate(AllocationBudget& budget, Charge charge, std::size_t count, std::size_t size) {
  // Needed besides the check in AmountOf, which does not multiply for kinds counted in elements.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  std::uint64_t amount = 0;
  if (!AllocationBudget::AmountOf(charge, count, size, &amount) || !budget.Take(charge, amount)) {
    return nullptr;
  }
#ifdef PULLFILE_FAULT_INJECTION
  // Requests the budget refused have already returned, so they do not advance the count that
  // failFrom is compared with.
  ++made;
  if (failFrom > 0 && made >= failFrom) return nullptr;
  requested += count * size;
#endif
  // An empty request still gets a real block, so null from this function always means failure.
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
