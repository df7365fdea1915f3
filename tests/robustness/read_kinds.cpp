/*
 * Wraps each public read function and its matching release function in one callable that turns a
 * path into a ReadOutcome, so tests can loop over kinds of file without knowing the record types.
 * The result, message, held block count and first digest are taken before two releases, each
 * followed by another digest. The kinds sit in one table, looked up by exact name; the fixture
 * lists at the end use the same names, so renaming a kind means changing both.
 */
#include "robustness/read_kinds.h"

#include <memory>
#include <stdexcept>

#include "pullfile/pullfile.h"
#include "support/record_walk.h"

#ifdef PULLFILE_FAULT_INJECTION
#include "core/memory.h"
#endif

namespace pullfile::test {
namespace {

// Blocks held now, where the build counts them.
long HeldNow() {
#ifdef PULLFILE_FAULT_INJECTION
  return BlocksHeld();
#else
  return -1;
#endif
}

// Passes on the -1 of builds that don't count; otherwise 10 blocks before and 14 now give 4.
long HeldSince(long before) { return before < 0 ? -1 : HeldNow() - before; }

// Reads into a fresh heap record with read(record, errorText), then
// releases it twice with release(record), digesting it at each stage.
template <class Record, class Read, class Release>
ReadOutcome ReadAndRelease(Read read, Release release) {
  auto record = std::make_unique<Record>();
  std::string error(PULLFILE_ERROR_TEXT_SIZE, '\0');
  ReadOutcome outcome;
  // Counted right before the read and again right after it, ahead of digests and releases, so the
  // difference is what the read left held.
  const long before = HeldNow();
  outcome.result = read(record.get(), error.data());
  outcome.heldAfterRead = HeldSince(before);
  // Copies up to the first NUL only; the buffer's zero padding would otherwise become part of the
  // message.
  outcome.message = error.c_str();
  outcome.digest = Digest(*record);
  release(record.get());
  outcome.afterRelease = Digest(*record);
  // Releases the same record again, so a release function must leave a record that can be both
  // walked and released once more.
  release(record.get());
  outcome.afterSecond = Digest(*record);
  return outcome;
}

ReadKind FixedPullKind(int32_t pullKind, const char* name) {
  // Captures pullKind by value because the callable outlives this call; the inner lambda may use
  // references, as it runs only within ReadAndRelease.
  auto read = [pullKind](const char* path) {
    return ReadAndRelease<FixedPullData>(
        [&](FixedPullData* d, char* e) { return ReadFixedPullFile(pullKind, path, d, e); },
        FreeFixedPullData);
  };
  return {name,
          read,
          {"Not enough memory for " + std::to_string(pullKind) + " data",
           "Not enough memory for the LSNA data"}};
}

template <class Record, class Read, class Release>
ReadKind SweptKind(const char* name, Read readFile, Release release) {
  auto read = [readFile, release](const char* path) {
    return ReadAndRelease<Record>([&](Record* d, char* e) { return readFile(path, d, e); },
                                  release);
  };
  return {name, read, {"Not enough memory for the LSNA data"}};
}

// Both records of a sweep plan read, digested as one.
ReadOutcome ReadPlan(const char* path) {
  // The reader takes both records and reports a layout, so both are digested and released
  // whichever one it filled.
  struct Both {
    SweepPlanData plan;
    SweepPlanDataOld older;
  };
  auto both = std::make_unique<Both>();
  auto digest = [&] { return Digest(both->plan) + Digest(both->older); };
  auto release = [&] {
    FreeSweepPlanData(&both->plan);
    FreeSweepPlanDataOld(&both->older);
  };
  std::string error(PULLFILE_ERROR_TEXT_SIZE, '\0');
  int32_t layout = -1;
  ReadOutcome outcome;
  const long before = HeldNow();
  outcome.result = ReadSweepPlanFile(path, &both->plan, &both->older, &layout, error.data());
  outcome.heldAfterRead = HeldSince(before);
  outcome.message = error.c_str();
  // The layout number leads this digest only, so it can't be compared directly with the two taken
  // after release.
  outcome.digest = std::to_string(layout) + digest();
  release();
  outcome.afterRelease = digest();
  release();
  outcome.afterSecond = digest();
  return outcome;
}

std::vector<ReadKind> BuildKinds() {
  std::vector<ReadKind> kinds = {
      FixedPullKind(0, "source pull"),
      FixedPullKind(1, "load pull"),
      FixedPullKind(2, "2nd harmonic load pull"),
      FixedPullKind(3, "3rd harmonic load pull"),
      FixedPullKind(4, "2nd harmonic source pull"),
      FixedPullKind(5, "3rd harmonic source pull"),
      SweptKind<PowerSweepData>("swept power", ReadPowerSweepFile, FreePowerSweepData),
      SweptKind<BiasSweepData>("power vs bias", ReadBiasSweepFile, FreeBiasSweepData),
      SweptKind<ToneSweepData>("power vs tone spacing", ReadToneSweepFile, FreeToneSweepData),
  };
  // The %s stays in the stored text; a comparison with a real message must first put the path in.
  const std::string plan = "Not enough memory in sweep plan data file <%s>";
  kinds.push_back({"sweep plan", ReadPlan, {plan, "Not enough memory for the LSNA data"}});
  return kinds;
}

}  // namespace

const std::vector<ReadKind>& AllReadKinds() {
  // Built on the first call and kept until the program ends, which keeps the references
  // FindReadKind returns valid.
  static const std::vector<ReadKind> kinds = BuildKinds();
  return kinds;
}

const ReadKind& FindReadKind(const std::string& name) {
  for (const auto& kind : AllReadKinds()) {
    if (kind.name == name) return kind;
  }
  throw std::invalid_argument("no read kind " + name);
}

std::vector<KindFile> WaveDataFiles() {
  return {
      {"source pull", "source_pull_lsna.txt"},
      {"load pull", "load_pull_lsna.txt"},
      {"2nd harmonic load pull", "load2_pull_lsna.txt"},
      {"3rd harmonic load pull", "load3_pull_lsna.txt"},
      {"2nd harmonic source pull", "source2_pull_lsna.txt"},
      {"3rd harmonic source pull", "source3_pull_lsna.txt"},
      {"swept power", "swept_power_multi_lsna.txt"},
      {"power vs bias", "bias_sweep_lsna.txt"},
      {"power vs tone spacing", "tone_sweep_lsna.txt"},
      {"sweep plan", "sweep_plan_lsna.txt"},
      {"sweep plan", "sweep_plan_older_lsna.txt"},
  };
}

std::vector<KindFile> AllFixtureFiles() {
  std::vector<KindFile> files = WaveDataFiles();
  files.push_back({"swept power", "swept_power_single.txt"});
  files.push_back({"sweep plan", "swept_power_multi.txt"});
  return files;
}

}  // namespace pullfile::test
