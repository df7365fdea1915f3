// Reads one file once, as a host would, and reports the process's peak
// memory next to the bytes of the records the read built, and a checksum of
// their content.  Run as a process of its own so that the peak belongs to
// this one read:
//
//   pullfile_peak fixed|sweep|plan <file>
//   pullfile_peak floor <file>     (the strtod floor alone, for its time)
//   pullfile_peak cold fixed|sweep|plan <file> [reader-first]
//
// The last is a host's one cold read: in this fresh process the floor and
// one read plus the release of its record, timed each, the floor first
// unless "reader-first" is given; it prints "status=... floor_seconds=...
// cold_seconds=...".
//
//   pullfile_peak once fixed|sweep|plan <file>
//
// only reads the file once and releases the record, for timings of the
// whole process from outside (against "pullfile_peak floor <file>").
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

double FloorSeconds(const char* path) {
  pullfile::bench::FloorResult floor;
  const auto start = std::chrono::steady_clock::now();
  pullfile::bench::ReadFloor(path, &floor);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return seconds.count();
}

// One read and the release of its record, as a host reads a file once.
int ColdRead(pullfile::bench::ReaderKind kind, const char* path, double* seconds) {
  pullfile::bench::ReaderRun run(kind);
  const auto start = std::chrono::steady_clock::now();
  const int status = run.Read(path);
  run.Free();
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) std::fprintf(stderr, "%s\n", run.error());
  return status;
}

int Cold(int argc, char** argv) {
  pullfile::bench::ReaderKind kind{};
  if (!KindOf(argv[2], &kind)) return 2;
  if (std::strcmp(argv[1], "once") == 0) {
    double seconds = 0.0;
    return ColdRead(kind, argv[3], &seconds) == 0 ? 0 : 1;
  }
  const bool readerFirst = argc == 5 && std::strcmp(argv[4], "reader-first") == 0;
  double floor = 0.0, cold = 0.0;
  if (!readerFirst) floor = FloorSeconds(argv[3]);
  const int status = ColdRead(kind, argv[3], &cold);
  if (readerFirst) floor = FloorSeconds(argv[3]);
  std::printf("status=%d floor_seconds=%.6f cold_seconds=%.6f\n", status, floor, cold);
  return status == 0 ? 0 : 1;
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
  if ((argc == 4 || argc == 5) &&
      (std::strcmp(argv[1], "cold") == 0 || std::strcmp(argv[1], "once") == 0)) {
    return Cold(argc, argv);
  }
  pullfile::bench::ReaderKind kind{};
  if (argc != 3 || !KindOf(argv[1], &kind)) {
    std::fprintf(stderr, "usage: %s [cold|once] fixed|sweep|plan|floor <file>\n", argv[0]);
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
