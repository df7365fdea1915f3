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
//   pullfile_peak pages <bytes>
//
// only takes the pages of a fresh block of that many bytes (a record's
// size) in this fresh process, as a read does: the read's four threads ask
// the system for them 2 MB at a time.  It prints "status=...
// read_seconds=...", the time from mapping the block to the last page: the
// system's own work behind a record of that size in fresh memory, against
// the read call's time in the default mode (status 1 where the system has
// no such request).
//
// The first mode prints "status=0 points=... record_bytes=... peak_bytes=...
// checksum=... read_seconds=...", the last being the time of the read call
// alone in this fresh process (cold caches, every page of the records
// touched anew).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "floor.h"
#include "records.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

// Headers older than the kernels that have it lack the name.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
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

#if defined(__linux__)
// Every 2 MB piece of [block, block + bytes) asked for, by threads that
// take the pieces in turn.
bool PopulateInPieces(char* block, std::size_t bytes, int threads) {
  constexpr std::size_t kPiece = std::size_t(2) << 20;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto populate = [&] {
    for (std::size_t at = next.fetch_add(kPiece); at < bytes; at = next.fetch_add(kPiece)) {
      if (madvise(block + at, std::min(kPiece, bytes - at), MADV_POPULATE_WRITE) != 0) {
        failed = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back(populate);
  populate();
  for (std::thread& helper : helpers) helper.join();
  return !failed;
}

int FreshPages(const char* bytesText) {
  constexpr std::size_t kTableSpan = std::size_t(2) << 20;
  constexpr int kReadThreads = 4;
  const std::size_t bytes = std::strtoull(bytesText, nullptr, 10);
  if (bytes == 0) return 2;
  const auto start = std::chrono::steady_clock::now();
  // Mapped with room to start on a 2 MB boundary, as the pieces of a
  // read's block are cut.
  void* mapping =
      mmap(nullptr, bytes + kTableSpan, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return 1;
  const auto address = (reinterpret_cast<std::uintptr_t>(mapping) + kTableSpan - 1) &
                       ~std::uintptr_t(kTableSpan - 1);
  char* block = reinterpret_cast<char*>(address);
  const bool provided = PopulateInPieces(block, bytes, kReadThreads);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  munmap(mapping, bytes + kTableSpan);
  std::printf("status=%d read_seconds=%.6f\n", provided ? 0 : 1, seconds.count());
  return provided ? 0 : 1;
}
#else
int FreshPages(const char*) {
  std::printf("status=1 read_seconds=0\n");
  return 1;
}
#endif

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
  if (argc == 3 && std::strcmp(argv[1], "pages") == 0) return FreshPages(argv[2]);
  if ((argc == 4 || argc == 5) &&
      (std::strcmp(argv[1], "cold") == 0 || std::strcmp(argv[1], "once") == 0)) {
    return Cold(argc, argv);
  }
  pullfile::bench::ReaderKind kind{};
  if (argc != 3 || !KindOf(argv[1], &kind)) {
    std::fprintf(stderr, "usage: %s [cold|once] fixed|sweep|plan|floor <file>, or pages <bytes>\n",
                 argv[0]);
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
