#include "sweep_plan/point_tree.h"

#include <cstdint>

#include "core/lsna.h"
#include "core/memory.h"
#include "core/page_provider.h"

namespace pullfile {
namespace {

// The tree lies in one zeroed block: this head, the root array, every
// frequency's pointer arrays, then all points in the order the file lists
// them.  data->points is the root array, just after the head.
struct TreeHead {
  std::uint64_t bytes;       // of the whole block
  std::uint64_t pointCount;  // points at its end
  bool waveData;             // some point holds wave data
};
constexpr std::size_t kHeadBytes = (sizeof(TreeHead) + 15) / 16 * 16;

TreeHead* HeadOf(const SweepPlanData& data) {
  return reinterpret_cast<TreeHead*>(reinterpret_cast<char*>(data.points) - kHeadBytes);
}

MeasuredPoint* PointsOf(TreeHead* head) {
  return reinterpret_cast<MeasuredPoint*>(reinterpret_cast<char*>(head) + head->bytes) -
         head->pointCount;
}

// Pointer entries and points of one frequency's subtree.
struct TreeSize {
  std::uint64_t pointers = 0;
  std::uint64_t points = 0;
};

bool SizeOf(const FrequencySteps& steps, TreeSize* size) {
  std::uint64_t entries = 1;  // of the arrays at one level, all together
  for (int j = 0; j < kLevels; ++j) {
    if (steps.counts[j] < 0 ||
        !MultiplyChecked(entries, std::uint64_t(steps.counts[j]), &entries)) {
      return false;
    }
    std::uint64_t& total = j < kLevels - 1 ? size->pointers : size->points;
    if (!AddChecked(total, entries, &total)) return false;
  }
  return true;
}

// Hands out the arrays of the block in turn.  An array of no entries is
// the place where the next one would begin: never null, never read.
class TreeCarver {
 public:
  TreeCarver(void** pointers, MeasuredPoint* points) : pointers_(pointers), points_(points) {}

  template <int Level>
  typename LevelArray<Level>::Type Carve(const FrequencySteps& steps) {
    const int count = steps.counts[Level];
    if constexpr (Level == kLevels - 1) {
      MeasuredPoint* array = points_;
      points_ += count;
      return array;
    } else {
      using Array = typename LevelArray<Level>::Type;
      Array array = reinterpret_cast<Array>(pointers_);
      pointers_ += count;
      for (int i = 0; i < count; ++i) array[i] = Carve<Level + 1>(steps);
      return array;
    }
  }

 private:
  void** pointers_;
  MeasuredPoint* points_;
};

// Allocates the block, the root array at its front; false with nothing
// held by the tree.  The tree is charged as a file must describe it: every
// point takes a point line, so no more points than the file has bytes, and
// the pointer arrays below the root no more entries than kLevels - 1 per
// byte (what a tree whose levels step at least once takes at most).
bool AllocateTrees(SweepPlanData* data, AllocationBudget& budget) {
  const int n = data->frequencyCount;
  TreeSize total{std::uint64_t(n), 0};
  for (int f = 0; f < n; ++f) {
    TreeSize size;
    if (!SizeOf(StepsAt(*data, f), &size) ||
        !AddChecked(total.pointers, size.pointers, &total.pointers) ||
        !AddChecked(total.points, size.points, &total.points)) {
      return false;
    }
  }
  std::uint64_t pointerBytes = 0, pointBytes = 0, bytes = 0;
  if (!MultiplyChecked(total.pointers, sizeof(void*), &pointerBytes) ||
      !MultiplyChecked(total.points, sizeof(MeasuredPoint), &pointBytes) ||
      !AddChecked(pointerBytes, pointBytes, &bytes) || !AddChecked(bytes, kHeadBytes, &bytes) ||
      bytes > SIZE_MAX) {
    return false;
  }
  if (!budget.Take(Charge::kPoints, total.points) ||
      !budget.Take(Charge::kTreePointers, total.pointers - std::uint64_t(n))) {
    return false;
  }
  char* block = static_cast<char*>(Allocate(budget, Charge::kReserved, std::size_t(bytes), 1));
  if (block == nullptr) return false;
  auto* head = reinterpret_cast<TreeHead*>(block);
  head->bytes = bytes;
  head->pointCount = total.points;
  data->points = reinterpret_cast<Subtree*>(block + kHeadBytes);
  return true;
}

void ReleaseArrays(SweepPlanData* data) {
  if (data->points != nullptr) {
    TreeHead* head = HeadOf(*data);
    if (head->waveData) {
      MeasuredPoint* points = PointsOf(head);
      for (std::uint64_t k = 0; k < head->pointCount; ++k) FreeLsnaData(&points[k].lsna);
    }
    DiscardBeforeRelease(head, std::size_t(head->bytes));
    ReleaseBlock(head);
    data->points = nullptr;
  }
  for (int16_t*& counts : data->stepCounts) ReleaseArray(counts);
  ReleaseArray(data->frequencies);
}

}  // namespace

FrequencySteps StepsAt(const SweepPlanData& data, int frequency) {
  FrequencySteps steps{};
  for (int j = 0; j < kLevels; ++j) {
    steps.counts[j] = data.stepCounts[j] != nullptr ? data.stepCounts[j][frequency] : 0;
  }
  return steps;
}

FrequencySteps StepsAt(const StepTable& table, int frequency) {
  FrequencySteps steps{};
  for (int j = 0; j < kLevels; ++j) steps.counts[j] = table.counts[j][frequency];
  return steps;
}

int16_t AllocatePointTree(SweepPlanData* data, const StepTable& steps, AllocationBudget& budget) {
  // The record holds no tree: the boundary has cleared it.
  const int n = data->frequencyCount;
  if (n < 0 || n > kMaxPlanFrequencies) return 1;
  constexpr Charge kTable = Charge::kFormatBound;
  bool built =
      (data->frequencies = AllocateArray<double>(budget, kTable, std::size_t(n))) != nullptr;
  for (int j = 0; built && j < kLevels; ++j) {
    data->stepCounts[j] = AllocateArray<int16_t>(budget, kTable, std::size_t(n));
    built = data->stepCounts[j] != nullptr;
    for (int f = 0; built && f < n; ++f) data->stepCounts[j][f] = steps.counts[j][f];
  }
  built = built && AllocateTrees(data, budget);
  if (!built) {
    ReleaseArrays(data);
    return 1;
  }
  return 0;
}

void CarvePointTree(SweepPlanData* data) {
  if (data->points == nullptr) return;
  auto** pointers = reinterpret_cast<void**>(data->points);
  const int n = data->frequencyCount;
  TreeCarver carver(pointers + n, PointsOf(HeadOf(*data)));
  for (int f = 0; f < n; ++f) data->points[f] = carver.Carve<0>(StepsAt(*data, f));
}

TreeBlock TreeBlockOf(const SweepPlanData& data) {
  if (data.points == nullptr) return {};
  TreeHead* head = HeadOf(data);
  return {head, std::size_t(head->bytes), head->pointCount};
}

void NoteWaveData(SweepPlanData* data) {
  if (data->points != nullptr) HeadOf(*data)->waveData = true;
}

int16_t ReleaseSweepPlanData(SweepPlanData* data) {
  if (data->points == nullptr) return 0;
  ReleaseArrays(data);
  return 0;
}

}  // namespace pullfile
