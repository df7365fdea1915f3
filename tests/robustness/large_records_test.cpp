// Records of large files are built with helper threads that provide their
// pages ahead of the reader, one block per plan tree, and a large plan's
// point lines are parsed by several threads.  Whatever the number of
// threads and whichever allocation fails, a read must give the same
// record, result and message: whole files, files cut in a block, files
// with a fault in a late block, with wave data and over-long lines, in
// the current and the older layout and in fixed pulls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/memory.h"
#include "robustness/read_kinds.h"
#include "support/fixture.h"

namespace pullfile::test {
namespace {

// Sets PULLFILE_THREADS for the reads of one scope.
class ThreadSetting {
 public:
  explicit ThreadSetting(const std::string& value) { Set(value.c_str()); }
  ~ThreadSetting() { Set(""); }
  ThreadSetting(const ThreadSetting&) = delete;
  ThreadSetting& operator=(const ThreadSetting&) = delete;

 private:
  static void Set(const char* value) {
#ifdef _WIN32
    _putenv_s("PULLFILE_THREADS", value);
#else
    setenv("PULLFILE_THREADS", value, 1);
#endif
  }
};

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// A current-layout plan of frequencies x 50 load states x 50 powers: 21
// frequencies make 52,500 points (62 MB of tree), enough for the point
// lines to be parsed in parallel.
std::string LargePlan(int frequencies, bool waves) {
  std::string text =
      "Power sweep plan data file\n! large plan\nDate/time: 12/22/2026 04:30:00\n"
      "Frequencies = " +
      std::to_string(frequencies) +
      "\nSweeps = 2\nSweep 1: <F1 Load Gamma> <Real Imag>\nSweep 2: <Pin_avail> <dBm>\n"
      "Frequency, steps\n";
  for (int f = 0; f < frequencies; ++f) text += Decimal(1.8 + 0.01 * f) + " 50 50\n";
  text += "User params = 0\n! data\n";
  int k = 0;
  for (int f = 0; f < frequencies; ++f) {
    text += "Frequency = " + Decimal(1.8 + 0.01 * f) + "\n";
    if (waves) text += "LSNA data: pairs = 1 harmonics = 1 sidebands = 0 scale = 1.0\n";
    text += "Gamma pairs: source = 1 load = 1\n";
    text += "Pin_avail_dBm Pout_dBm Gt_dB Gamma_in_mag Gamma_in_pha\n";
    for (int p = 0; p < 2500; ++p, ++k) {
      if (k % 97 == 0) {
        text += "0\n";
        continue;
      }
      text += "1 0.1000 0.0500 " + Decimal(-0.4 + 0.0001 * (k % 5000)) + " " +
              Decimal(0.1 - 0.0002 * (k % 700)) + " " + Decimal(10.0 + 0.01 * (p % 50)) + " " +
              Decimal(20.0 + 0.001 * k) + " " + Decimal(10.0 + 0.0007 * k) + " " +
              Decimal(0.2 + 0.00001 * k) + " " + Decimal(-170.0 + 0.013 * k) + "\n";
    }
    // Per measured point two waves of two entries; one line per unmeasured one.
    for (int p = 0, first = k - 2500; waves && p < 2500; ++p) {
      if ((first + p) % 97 == 0) {
        text += "not measured\n";
        continue;
      }
      for (const char* wave : {"LSNA data wave 1\n", "LSNA data wave 2\n"}) {
        text += wave;
        text += "h0 centre: " + Decimal(0.001 * p) + " 0.5\nh1 centre: 1.0 " + Decimal(0.002 * p) +
                "\n";
      }
    }
    if (f + 1 < frequencies) text += "! end of frequency\n";
  }
  return text;
}

// A fixed pull of 32,000 positions: 38 MB of points.
std::string LargeFixedPull() {
  std::string text =
      "Load Pull data file\n! large pull\nBias: mode 1 Vout=28.0 Iout=450.0 Vin=-2.8 Iin=0.1\n"
      "Date/time: 12/22/2026 04:30:00\nFrequency: 2.1400\npositions: 32000\n"
      "Source: 0.1000 0.0500 Load: 0.0000 0.0000\n"
      "Gamma_ld_re Gamma_ld_im Pin_avail_dBm Pout_dBm Gt_dB Gamma_in_mag Gamma_in_pha\n";
  for (int k = 0; k < 32000; ++k) {
    text += Decimal(-0.4 + 0.00002 * k) + " " + Decimal(0.2 - 0.00001 * k) + " " +
            Decimal(10.0 + 0.001 * k) + " " + Decimal(30.0 + 0.0003 * k) + " " +
            Decimal(20.0 - 0.0002 * k) + " " + Decimal(0.3 + 0.00001 * k) + " " +
            Decimal(100.0 - 0.007 * k) + "\n";
  }
  return text;
}

// An older-layout plan of 4 frequencies x 40 load states x 5 currents x
// 21 powers: 16,800 points (20 MB) in 800 arrays of 25 KB, close together.
std::string LargeOlderPlan() {
  std::string text =
      "Sweep plan data file\n! large older plan\nDate/time: 12/22/2026 04:30:00\n"
      "Swept tuners: Load\nPresent tuners: Source Load\nNumber of frequencies, 4\n"
      "Frequency (GHz), load tuner states\n1.8000, 40\n1.9000, 40\n2.0000, 40\n2.1000, 40\n"
      "Bias mode = 1, Vout = 28.000\nBias sweep Iout = 100.0 to 500.0, 5\n"
      "Power sweep: 10.0 to 30.0, 21\nCompression reference: 3.0\nUser 2\n"
      "User names: Temp Vgs\nUser units: degC V\n";
  int k = 0;
  for (int block = 0; block < 4 * 40 * 5; ++block) {
    text += "! Frequency\n! Load state\n! Iout\nPoints = 21\n(0.1000 0.0500) (" +
            Decimal(-0.4 + 0.001 * block) + " " + Decimal(0.1 - 0.0005 * block) +
            ")\nFreq Pin_avail_dBm Pout_dBm Gt_dB Eff_% Temp Vgs\n";
    for (int p = 0; p < 21; ++p, ++k) {
      text += Decimal(1.8 + 0.1 * (block / 200)) + " " + Decimal(10.0 + p) + " " +
              Decimal(20.0 + 0.001 * k) + " " + Decimal(10.0 + 0.0007 * k) + " " +
              Decimal(40.0 + 0.0001 * k) + " 25.00 -2.800\n";
    }
  }
  return text;
}

struct Variant {
  const char* name;
  std::string kind;
  std::string text;
};

std::vector<Variant> Variants() {
  const std::string plan = LargePlan(21, false);
  const std::string waves = LargePlan(21, true);
  const std::string fixed = LargeFixedPull();
  const std::string older = LargeOlderPlan();
  std::string mismatch = plan;
  mismatch.replace(mismatch.rfind("Frequency = 1.9100"), 18, "Frequency = 1.9900");
  std::string longLine = plan;
  longLine.insert(longLine.find("\n", longLine.size() / 3) + 1, std::string(9000, '7') + "\n");
  return {
      {"plan", "sweep plan", plan},
      {"plan cut in a block", "sweep plan", plan.substr(0, plan.size() * 2 / 3)},
      {"plan with a frequency off the table", "sweep plan", mismatch},
      {"plan with an over-long line", "sweep plan", longLine},
      {"plan with wave data", "sweep plan", waves},
      {"plan with wave data, cut", "sweep plan", waves.substr(0, waves.size() * 3 / 4)},
      {"fixed pull", "load pull", fixed},
      {"fixed pull, cut", "load pull", fixed.substr(0, fixed.size() / 2)},
      {"older plan", "sweep plan", older},
      {"older plan, cut", "sweep plan", older.substr(0, older.size() / 2)},
  };
}

void ExpectSameOutcome(const ReadOutcome& expected, const ReadOutcome& actual) {
  EXPECT_EQ(actual.result, expected.result);
  EXPECT_EQ(actual.message, expected.message);
  EXPECT_TRUE(actual.digest == expected.digest) << "records differ";
  EXPECT_TRUE(actual.afterRelease == expected.afterRelease) << "released records differ";
}

TEST(LargeRecords, SameRecordWithAndWithoutHelperThreads) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.name);
    const TempFile file(v.text);
    const ReadKind& kind = FindReadKind(v.kind);
    ReadOutcome alone;
    {
      const ThreadSetting one("1");
      alone = kind.read(file.path());
    }
    EXPECT_GT(alone.digest.size(), std::size_t(16) << 20) << "not a large record";
    for (const char* threads : {"2", "4", "8"}) {
      SCOPED_TRACE(std::string("PULLFILE_THREADS=") + threads);
      const ThreadSetting setting(threads);
      ExpectSameOutcome(alone, kind.read(file.path()));
    }
  }
}

// The tree is one block (the first allocation after the frequency and
// step arrays), the fixed pull's points another: a failure of any of them,
// or of wave data after them, ends the read alike with and without helpers.
TEST(LargeRecords, SameOutcomeWhenAnAllocationFails) {
  for (const Variant& v : Variants()) {
    if (std::string(v.name).find("cut") != std::string::npos) continue;
    SCOPED_TRACE(v.name);
    const TempFile file(v.text);
    const ReadKind& kind = FindReadKind(v.kind);
    for (long n : {1, 2, 7, 8, 9, 40}) {
      SCOPED_TRACE("allocation " + std::to_string(n));
      const long heldBefore = BlocksHeld();
      ReadOutcome alone;
      {
        const ThreadSetting one("1");
        FailAllocationsFrom(n);
        alone = kind.read(file.path());
        FailAllocationsFrom(0);
      }
      const ThreadSetting four("4");
      FailAllocationsFrom(n);
      const ReadOutcome helped = kind.read(file.path());
      FailAllocationsFrom(0);
      ExpectSameOutcome(alone, helped);
      EXPECT_EQ(BlocksHeld(), heldBefore);
    }
  }
}

}  // namespace
}  // namespace pullfile::test
