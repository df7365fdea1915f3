// Runs one reader through the public interface, as a host does, and
// measures what it built: the bytes of the records (the fixed record plus
// every heap block hung from it), the measured points, and a checksum of
// their contents that does not depend on where the blocks lie.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pullfile/pullfile.h"

namespace pullfile::bench {

enum class ReaderKind { kFixedPull, kPowerSweep, kSweepPlan };

struct RecordStats {
  std::int64_t bytes = 0;
  std::int64_t points = 0;
  std::uint64_t checksum = 0;
};

class ReaderRun {
 public:
  explicit ReaderRun(ReaderKind kind);
  ~ReaderRun();
  ReaderRun(const ReaderRun&) = delete;
  ReaderRun& operator=(const ReaderRun&) = delete;

  // One read call; the previous result is released first.  The status of
  // the read function.
  int Read(const std::string& path);
  void Free();

  const char* error() const { return error_; }
  int planLayout() const { return planLayout_; }
  RecordStats Stats() const;

 private:
  ReaderKind kind_;
  std::unique_ptr<FixedPullData> fixed_;
  std::unique_ptr<PowerSweepData> sweep_;
  std::unique_ptr<SweepPlanData> plan_;
  std::unique_ptr<SweepPlanDataOld> older_;
  int32_t planLayout_ = 0;
  char error_[PULLFILE_ERROR_TEXT_SIZE] = {};
};

}  // namespace pullfile::bench
