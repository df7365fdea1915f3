// Records of large files are built with helper threads that provide their
// pages ahead of the reader, one block per plan tree, and a large plan's
// point lines are parsed by several threads.  Whatever the number of
// threads and whichever allocation fails, a read must give the same
// record, result and message: whole files, files cut in a block, files
// with a fault in a late block, with wave data and over-long lines, in
// the current and the older layout, in swept pulls and in fixed pulls.
// In the older layout and the swept pull a point keeps what its line does
// not supply from the point before, also across the batches of lines that
// the threads share.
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

// A harmonic fixed pull of 24,000 positions whose points carry their own
// coefficients: a comment now and then, a "Gamma_dut:" line before most
// data lines, the 2nd harmonic load gamma among the columns (written over
// the coefficients the point starts from), and short lines that leave
// values as the point started: the second point, short and without its
// own coefficients, keeps the 2nd harmonic gamma the first point's line
// gave.
std::string LargeHarmonicFixedPull() {
  std::string text =
      "Load Pull data file\n! large harmonic pull\nDate/time: 12/22/2026 04:30:00\n"
      "Frequency 2.1400\nMeasured Parameters\n"
      "LSNA data: pairs = 0 harmonics = 3 sidebands = 0 scale = 1.0\npositions: 24000\n"
      "harmonics: 3\n"
      "Gamma_dut Source (0.10 0.20) Load (0.30 0.40) Load_2nd (0.50 0.60) Load_3rd (0.70 0.80)\n"
      "Pin_avail_dBm Pout_dBm Gt_dB Gamma_ld_2nd_mag Gamma_ld_2nd_pha Eff_%\n";
  for (int k = 0; k < 24000; ++k) {
    if (k % 101 == 0) text += "! position " + std::to_string(k + 1) + "\n";
    if (k % 7 != 1) {
      text += "Gamma_dut: " + Decimal(-0.4 + 0.00002 * k) + " " + Decimal(0.2 - 0.00001 * k) +
              " 0.5000 0.6000 " + Decimal(0.1 + 0.00001 * k) + "\n";
    } else {
      text += Decimal(-0.3 + 0.00001 * k) + " " + Decimal(0.1 + 0.00002 * k) + " ";
    }
    text += Decimal(10.0 + 0.001 * k) + " " + Decimal(30.0 + 0.0003 * k);
    if (k % 53 != 1) {
      text += " " + Decimal(20.0 - 0.0002 * k) + " " + Decimal(0.3 + 0.00001 * k) + " " +
              Decimal(100.0 - 0.007 * k) + " " + Decimal(40.0 + 0.0001 * k);
    }
    text += "\n";
  }
  return text;
}

// The shape of a generated older-layout plan: 4 frequencies x states x 5
// currents x powers.
struct OlderShape {
  int states = 40;
  int powers = 21;
  bool waves = false;
  // Some data lines end early or hold a value that does not scan, so
  // that their points keep values of the point before; among them the
  // first line of every 64 in a block.
  bool carries = false;
};

// A data line of the generated older plans and swept pulls for point k:
// Freq Pin_avail_dBm Pout_dBm Gt_dB Eff_% Temp Vgs.
std::string OlderDataLine(int k, double frequency, int power, bool carries) {
  const bool shortLine = carries && (k % 13 == 5 || (power > 0 && power % 64 == 0));
  const bool unscanned = carries && k % 17 == 9;
  std::string line = Decimal(frequency) + " " + Decimal(10.0 + power) + " ";
  line += unscanned ? "n.a" : Decimal(20.0 + 0.001 * k);
  if (shortLine) return line + "\n";
  return line + " " + Decimal(10.0 + 0.0007 * k) + " " + Decimal(40.0 + 0.0001 * k) +
         " 25.00 -2.800\n";
}

// Two waves of two entries for each of count points.
std::string OlderWaves(int count, int k) {
  std::string text;
  for (int p = 0; p < count; ++p) {
    for (const char* wave : {"LSNA data wave 1\n", "LSNA data wave 2\n"}) {
      text += wave;
      text += "h0 centre: " + Decimal(0.001 * (k + p)) + " 0.5\nh1 centre: 1.0 " +
              Decimal(0.002 * p) + "\n";
    }
  }
  return text;
}

// With the default shape 16,800 points (20 MB) in 800 arrays of 25 KB,
// close together; from 120 states on (50,400 points) the data lines are
// parsed in parallel.
std::string LargeOlderPlan(const OlderShape& shape = {}) {
  std::string text =
      "Sweep plan data file\n! large older plan\nDate/time: 12/22/2026 04:30:00\n"
      "Swept tuners: Load\nPresent tuners: Source Load\nNumber of frequencies, 4\n"
      "Frequency (GHz), load tuner states\n";
  for (int f = 0; f < 4; ++f) {
    text += Decimal(1.8 + 0.1 * f) + ", " + std::to_string(shape.states) + "\n";
  }
  text += "Bias mode = 1, Vout = 28.000\nBias sweep Iout = 100.0 to 500.0, 5\n";
  text += "Power sweep: 10.0 to 30.0, " + std::to_string(shape.powers) + "\n";
  if (shape.waves) text += "LSNA data: pairs = 1 harmonics = 1 sidebands = 0 scale = 1.0\n";
  text += "Compression reference: 3.0\nUser 2\nUser names: Temp Vgs\nUser units: degC V\n";
  const int blocksPerFrequency = shape.states * 5;
  int k = 0;
  for (int block = 0; block < 4 * blocksPerFrequency; ++block) {
    text += "! Frequency\n! Load state\n! Iout\nPoints = " + std::to_string(shape.powers) +
            "\n(0.1000 0.0500) (" + Decimal(-0.4 + 0.001 * (block % 800)) + " " +
            Decimal(0.1 - 0.0005 * (block % 800)) +
            ")\nFreq Pin_avail_dBm Pout_dBm Gt_dB Eff_% Temp Vgs\n";
    const double frequency = 1.8 + 0.1 * (block / blocksPerFrequency);
    for (int p = 0; p < shape.powers; ++p, ++k) {
      text += OlderDataLine(k, frequency, p, shape.carries);
    }
    if (shape.waves) text += OlderWaves(shape.powers, k);
  }
  return text;
}

// A swept power file read as a swept pull, sweeps x points; its point
// carries over from sweep to sweep.  With carries, besides the lines of
// the older plans, every 50th sweep has no points and one line is too
// long (split in two).
std::string LargeSweptPull(int sweeps, int points, bool carries) {
  std::string text =
      "Swept Power data file\n! large swept pull\n"
      "Bias: mode 1 Vout= 28.000 Iout= 450.00 Vin= -2.800 Iin= 0.100\n"
      "Date/time: 12/22/2026 04:30:00\n! load states\nFrequency: 2.1400\nUser 2\n"
      "User names: Temp Vgs\nUser units: degC V\nMax Compression (dB)  : 3 yes\n"
      "Pin_avail sweep (dBm)          : 10.0 30.0 " +
      std::to_string(points) +
      "\nCompression reference (dB)    : 1.0\nSwept tuner: Load\n"
      "Present tuners: Source Load\nNumber of sweeps: " +
      std::to_string(sweeps) + "\n";
  int k = 0;
  for (int s = 0; s < sweeps; ++s) {
    const int count = carries && s % 50 == 49 ? 0 : points;
    text += "Sweep " + std::to_string(s + 1) + "\nGamma_dut: Source (0.1000 0.0500) Load (" +
            Decimal(-0.4 + 0.0007 * s) + " " + Decimal(0.1 - 0.0003 * s) + ")\n" +
            "Sweep points = " + std::to_string(count) +
            "\nFreq Pin_avail_dBm Pout_dBm Gt_dB Eff_% Temp Vgs\n";
    for (int p = 0; p < count; ++p, ++k) {
      std::string line = OlderDataLine(k, 2.14, p, carries);
      if (carries && k == 7777) line.insert(line.size() - 1, std::string(600, ' ') + "1.5");
      text += line;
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
  const std::string harmonic = LargeHarmonicFixedPull();
  const std::string older = LargeOlderPlan();
  const std::string olderParallel = LargeOlderPlan({.states = 120, .carries = true});
  const std::string longBlocks = LargeOlderPlan({.states = 20, .powers = 150, .carries = true});
  const std::string olderWaves = LargeOlderPlan({.states = 120, .waves = true, .carries = true});
  const std::string swept = LargeSweptPull(1000, 51, true);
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
      {"harmonic fixed pull", "load pull", harmonic},
      {"harmonic fixed pull, cut after a coefficients line", "load pull",
       harmonic.substr(0,
                       harmonic.find("\n", harmonic.find("Gamma_dut:", harmonic.size() / 2)) + 1)},
      {"older plan", "sweep plan", older},
      {"older plan, cut", "sweep plan", older.substr(0, older.size() / 2)},
      {"older plan, in parallel", "sweep plan", olderParallel},
      {"older plan, in parallel, cut", "sweep plan",
       olderParallel.substr(0, olderParallel.size() * 3 / 5)},
      {"older plan, blocks longer than a batch", "sweep plan", longBlocks},
      {"older plan, blocks longer than a batch, cut", "sweep plan",
       longBlocks.substr(0, longBlocks.size() * 2 / 3)},
      {"older plan with wave data", "sweep plan", olderWaves},
      {"older plan with wave data, cut", "sweep plan",
       olderWaves.substr(0, olderWaves.size() * 3 / 4)},
      {"swept pull", "sweep plan", swept},
      {"swept pull, cut", "sweep plan", swept.substr(0, swept.size() / 2)},
      {"swept pull, sweeps longer than a batch", "sweep plan", LargeSweptPull(400, 130, true)},
      {"swept pull, every line whole", "sweep plan", LargeSweptPull(1000, 51, false)},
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
