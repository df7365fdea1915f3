// Reads one file once, as a host would, and reports the process's peak
// memory next to the bytes of the records the read built, and a checksum of
// their content.  Run as a process of its own so that the peak belongs to
// this one read:
//
//   pullfile_peak fixed|sweep|plan <file>
//   pullfile_peak floor <file>     (the strtod floor alone, for its time)
//
// prints "status=0 points=... record_bytes=... peak_bytes=... checksum=...
// read_seconds=...", the last being the time of the read call alone in this
// fresh process (cold caches, every page of the records touched anew).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "floor.h"
#include "records.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

namespace {

// Peak resident memory of this process in bytes; 0 where it is unknown.
long long PeakResidentBytes() {
#if defined(__unix__) || defined(__APPLE__)
  struct rusage usage {};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
#if defined(__APPLE__)
  return static_cast<long long>(usage.ru_maxrss);
#else
  return static_cast<long long>(usage.ru_maxrss) * 1024;
#endif
#else
  return 0;
#endif
}

bool KindOf(const char* name, pullfile::bench::ReaderKind* kind) {
  using pullfile::bench::ReaderKind;
  if (std::strcmp(name, "fixed") == 0) return *kind = ReaderKind::kFixedPull, true;
  if (std::strcmp(name, "sweep") == 0) return *kind = ReaderKind::kPowerSweep, true;
  if (std::strcmp(name, "plan") == 0) return *kind = ReaderKind::kSweepPlan, true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "floor") == 0) {
    pullfile::bench::FloorResult floor;
    const auto start = std::chrono::steady_clock::now();
    const bool read = pullfile::bench::ReadFloor(argv[2], &floor);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("numbers=%lld sum=%g read_seconds=%.6f\n", static_cast<long long>(floor.numbers),
                floor.sum, seconds.count());
    return read ? 0 : 1;
  }
  pullfile::bench::ReaderKind kind{};
  if (argc != 3 || !KindOf(argv[1], &kind)) {
    std::fprintf(stderr, "usage: %s fixed|sweep|plan|floor <file>\n", argv[0]);
    return 2;
  }
  pullfile::bench::ReaderRun run(kind);
  const auto start = std::chrono::steady_clock::now();
  const int status = run.Read(argv[2]);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const long long peak = PeakResidentBytes();
  const pullfile::bench::RecordStats stats = run.Stats();
  std::printf(
      "status=%d points=%lld record_bytes=%lld peak_bytes=%lld checksum=%016llx "
      "read_seconds=%.6f\n",
      status, static_cast<long long>(stats.points), static_cast<long long>(stats.bytes), peak,
      static_cast<unsigned long long>(stats.checksum), seconds.count());
  if (status != 0) std::fprintf(stderr, "%s\n", run.error());
  return status == 0 ? 0 : 1;
}
