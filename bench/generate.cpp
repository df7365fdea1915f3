/*
 * Writes synthetic load pull files in several text layouts, with values from a small transistor
 * model. The public functions write a header, then loop over operating conditions: a Drive goes
 * through Respond, and the resulting row goes as text through a Writer. Counts in the headers must
 * agree with the loops that follow them. One Random with a constant seed runs through a whole
 * file, so adding, removing or moving a draw alters the noise after it. The returned Written pairs
 * the measured rows with the file's length, by which the benchmark recognises a complete file.
 */
#include "generate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace pullfile::bench {
namespace {

// splitmix64: the same sequence on every platform and compiler, unlike the
// standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  double Uniform(double low, double high) {
    // The shift keeps the top 53 bits, as many as a double holds exactly, and 2^-53 scales them to
    // at least 0 and below 1. Raw bits of 2^63 give 0.5, so Uniform(-0.02, 0.02) then returns 0.
    return low + (high - low) * double(Next() >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t Next() {
    // Relies on unsigned wraparound modulo 2^64. The state only moves by a constant; the mixing is
    // done on the copy z.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

// Buffered text output with CR LF line ends and fixed-point numbers that
// always carry a decimal point.
class Writer {
 public:
  // Binary mode keeps the C library from translating line ends, so Bytes matches the length on
  // disk. A throw here leaves the destructor uncalled, so it never meets a file that failed to
  // open.
  explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) throw std::runtime_error("cannot write " + path);
  }
  ~Writer() {
    // Text still below the flush threshold reaches the file only here, when the Write function
    // that owns the Writer returns.
    Flush();
    if (file_ != nullptr) std::fclose(file_);
  }
  // A copy would write to and close the same FILE a second time.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& Text(std::string_view text) {
    buffer_ += text;
    return *this;
  }
  // A text padded with blanks to `width` characters, for the lines whose
  // values stand at fixed positions.
  Writer& Padded(std::string_view text, std::size_t width) {
    buffer_ += text;
    // The test also guards the unsigned subtraction: a text of `width` or more characters goes out
    // whole, without a blank.
    if (text.size() < width) buffer_.append(width - text.size(), ' ');
    return *this;
  }
  Writer& Integer(long long value) {
    buffer_ += std::to_string(value);
    return *this;
  }
  // value rounded to `decimals` (1 to 6) places, written without exponent.
  Writer& Number(double value, int decimals) {
    // Indexed by `decimals`. More than 6 would read past the table, and 0 would make the padding
    // count below wrap around, since the fraction still has one digit then.
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // Rounding before the split lets a carry reach the integer part: 1.99996 at 4 places becomes
    // 20000 and prints as 2.0000. The sign is written apart because -0.45 has integer part 0; a
    // value that rounds to zero gets no minus.
    long long scaled = std::llround(value * double(kScale[decimals]));
    if (scaled < 0) {
      buffer_ += '-';
      scaled = -scaled;
    }
    buffer_ += std::to_string(scaled / kScale[decimals]);
    buffer_ += '.';
    const std::string fraction = std::to_string(scaled % kScale[decimals]);
    // Restores the zeros the remainder lost: 0.05 at 4 places leaves 500, three digits, so one
    // zero goes in front and the text is 0.0500.
    buffer_.append(std::size_t(decimals) - fraction.size(), '0');
    buffer_ += fraction;
    return *this;
  }
  // A value of a data line: a blank, then the number.
  Writer& Value(double value, int decimals) {
    buffer_ += ' ';
    return Number(value, decimals);
  }
  void EndLine() {
    buffer_ += "\r\n";
    if (buffer_.size() > (1u << 20)) Flush();
  }
  void Line(std::string_view text) {
    Text(text);
    EndLine();
  }
  // Counts the text still in the buffer too, so the total is right before the last flush.
  std::int64_t Bytes() const { return written_ + std::int64_t(buffer_.size()); }

 private:
  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      throw std::runtime_error("short write");
    }
    written_ += std::int64_t(buffer_.size());
    buffer_.clear();
  }

  std::FILE* file_;
  std::string buffer_;
  std::int64_t written_ = 0;
};

struct Gamma {
  double re;
  double im;
};

// Tuner state k of n on a sunflower spiral inside |gamma| < 0.9 around the
// optimum load, as automatic load pull grids are laid out.
Gamma SpiralState(int k, int n) {
  // The square root gives each state an equal share of the disc's area. The half keeps state 0 off
  // the centre and the last state inside radius 0.45.
  const double radius = 0.45 * std::sqrt((k + 0.5) / double(n));
  const double angle = 2.399963229728653 * k;
  return {-0.45 + radius * std::cos(angle), 0.12 + radius * std::sin(angle)};
}

// The operating conditions of one measured point.
struct Drive {
  double frequency;  // GHz
  double pinAvail;   // dBm
  double vout;       // V
  Gamma load;
};

// The columns every generated file carries, in the order in which data
// lines hold their values, followed by the two user parameters.
constexpr std::string_view kColumnHeader =
    "Freq Pin_avail_dBm Pin_deliv_dBm Refl_coef Refl_dB Pout_dBm Gt_dB Gp_dB Vout_v "
    "Iout_mA Vin_v Iin_mA Eff_% Gamma_ld_2nd_mag Gamma_ld_2nd_pha C_2nd C_3rd "
    "trans_phase Gamma_in_mag Gamma_in_pha Temp Vgs";

// The names must stay the last two columns of kColumnHeader, whose values WriteMeasurement writes
// last.
constexpr std::string_view kUserLines[2] = {"User names: Temp Vgs", "User units: degC V"};

// A plausible power transistor: gain and saturated power fall off with the
// load mismatch, the output compresses softly, the drain current follows
// the output power.  Small noise makes every value differ.
struct Response {
  // Callers unpack these by position, and all are doubles, so a changed order would still compile
  // and silently swap values.
  double mismatch, pout, refl, pinDeliv, iout, eff;
};

Response Respond(const Drive& d, Random& noise) {
  // The same centre as in SpiralState. Its states lie within 0.45 of it, so mismatch, the squared
  // distance, stays below 0.2025 and refl below about 0.27.
  const double dre = d.load.re + 0.45, dim = d.load.im - 0.12;
  const double mismatch = dre * dre + dim * dim;
  const double gain = 18.0 - 0.8 * (d.frequency - 2.0) - 10.0 * mismatch;
  const double psat = 46.0 + 0.2 * (d.vout - 28.0) - 12.0 * mismatch;
  const double linear = d.pinAvail + gain;
  // Soft limit: far below psat the output follows linear, at linear = psat it is 3 dB lower, and
  // far above it levels off at psat. With linear 41.9 and psat 46 the loss is about 1.4 dB.
  const double pout = linear - 10.0 * std::log10(1.0 + std::pow(10.0, (linear - psat) / 10.0)) +
                      noise.Uniform(-0.02, 0.02);
  const double refl = 0.12 + 0.3 * std::sqrt(mismatch) + noise.Uniform(0.0, 0.01);
  const double pinDeliv = d.pinAvail + 10.0 * std::log10(1.0 - refl * refl);
  const double poutMw = std::pow(10.0, pout / 10.0);
  // The lower bound keeps the divisor of iout away from zero. At 10 dBm drive, 28 V and mismatch
  // 0.2 the formula gives about 0.03, so 0.2 is used.
  const double drain = std::max(0.2, 0.68 - 1.5 * mismatch - 0.02 * (psat - pout));
  // Milliwatts over volts give milliamperes: 10000 mW at 28 V and drain 0.5 add 714 mA to the idle
  // 450.
  const double iout = 450.0 + poutMw / (d.vout * drain);
  const double eff = (poutMw - std::pow(10.0, pinDeliv / 10.0)) * 100.0 / (d.vout * iout);
  return {mismatch, pout, refl, pinDeliv, iout, eff};
}

// Values must follow the order of kColumnHeader. The first has no leading blank, so a caller that
// has already put text on the line adds one, and the caller also ends the line.
void WriteMeasurement(Writer& out, const Drive& d, Random& noise) {
  const auto [mismatch, pout, refl, pinDeliv, iout, eff] = Respond(d, noise);
  out.Number(d.frequency, 4);
  out.Value(d.pinAvail, 3).Value(pinDeliv, 3).Value(refl, 4).Value(20.0 * std::log10(refl), 3);
  out.Value(pout, 3).Value(pout - d.pinAvail, 3).Value(pout - pinDeliv, 3);
  out.Value(d.vout, 3).Value(iout, 2).Value(-2.8 + noise.Uniform(-0.01, 0.01), 3);
  out.Value(0.1 + 0.002 * std::max(0.0, d.pinAvail), 3).Value(eff, 2);
  out.Value(0.92 + noise.Uniform(-0.02, 0.02), 4).Value(-150.0 + 40.0 * mismatch, 2);
  out.Value(pout - 32.0 - 5.0 * mismatch, 3).Value(pout - 44.0 + noise.Uniform(-1.0, 1.0), 3);
  out.Value(-120.0 + 30.0 * mismatch + noise.Uniform(-0.5, 0.5), 2);
  out.Value(refl, 4).Value(140.0 - 20.0 * mismatch, 2);
  out.Value(25.0 + noise.Uniform(-0.5, 0.5), 2).Value(-2.8 + noise.Uniform(-0.01, 0.01), 3);
}

// The few columns of a plan that logs little per point.
constexpr std::string_view kNarrowHeader =
    "Pin_avail_dBm Pout_dBm Gt_dB Vout_v Iout_mA Eff_% Gamma_in_mag Gamma_in_pha";

// Follows kNarrowHeader. The frequency has no column here; the plan states it in the heading of
// each block.
void WriteNarrowMeasurement(Writer& out, const Drive& d, Random& noise) {
  const auto [mismatch, pout, refl, pinDeliv, iout, eff] = Respond(d, noise);
  out.Number(d.pinAvail, 3).Value(pout, 3).Value(pout - d.pinAvail, 3).Value(d.vout, 3);
  out.Value(iout, 2).Value(eff, 2).Value(refl, 4).Value(140.0 - 20.0 * mismatch, 2);
}

void WriteFileHead(Writer& out, std::string_view title, std::string_view label) {
  out.Line(title);
  out.Text("! ").Line(label);
}

constexpr std::string_view kDateLine = "Date/time: 12/22/2026 04:30:00";

void WritePair(Writer& out, Gamma g, int decimals) {
  out.Value(g.re, decimals).Value(g.im, decimals);
}

// Frequency f of n spread over 1.8 to 2.2 GHz in steps of a megahertz.
double PlanFrequency(int f, int n) {
  // Integer division keeps whole megahertz, so four decimals print the frequency exactly: 4
  // frequencies step by 133 MHz and end at 2.199 GHz. More than 401 would give step 0 and repeat
  // 1.8; a single one skips the division by zero.
  const int step = n > 1 ? 400 / (n - 1) : 0;
  return 1.8 + 0.001 * (f * step);
}

}  // namespace

Written WriteFixedPull(const std::string& path, int positions) {
  Writer out(path);
  Random noise(0x5EED0001);
  WriteFileHead(out, "Load Pull data file", "Device DUT-7, load pull at 2.14 GHz and 28 V");
  out.Line("Bias: mode 1 Vout=28.000 Iout=450.00 Vin=-2.800 Iin=0.100");
  out.Line(kDateLine);
  out.Line("! Fundamental load pull, source tuner fixed");
  out.Line("Frequency: 2.1400");
  out.Line("User params = 2");
  out.Line(kUserLines[0]);
  out.Line(kUserLines[1]);
  out.Text("positions: ").Integer(positions).EndLine();
  out.Line("Source: 0.1000 0.0500 Load: 0.0000 0.0000");
  out.Text("Gamma_ld_re Gamma_ld_im ").Line(kColumnHeader);
  for (int k = 0; k < positions; ++k) {
    const Drive drive{2.14, 24.0, 28.0, SpiralState(k, positions)};
    // The load comes before the common columns, matching the two extra names put in front of
    // kColumnHeader above.
    out.Number(drive.load.re, 4).Value(drive.load.im, 4).Text(" ");
    WriteMeasurement(out, drive, noise);
    out.EndLine();
  }
  return {positions, out.Bytes()};
}

Written WriteSweepPlan(const std::string& path, int frequencies, int gammaSteps) {
  // Three voltages and 17 powers make 51 steps per state, the factor the benchmark uses to name
  // its files.
  return WriteShapedPlan(path, PlanShape{frequencies, gammaSteps, 3, 17, 0, false});
}

Written WriteShapedPlan(const std::string& path, const PlanShape& shape) {
  static constexpr std::string_view kSingleSweeps[] = {"Sweep 3 = <Vq_in> <V>",
                                                       "Sweep 4 = <Vq_aux1> <V>"};
  // Bounded by the size of kSingleSweeps. The power sweep is numbered after these, so with two of
  // them it is sweep 5.
  const int singles = std::clamp(shape.singleSteps, 0, 2);
  // 17 powers from 10 to 30 dBm are 1.25 dB apart; a single power stays at 10.
  const double powerStep = shape.powers > 1 ? 20.0 / (shape.powers - 1) : 0.0;
  Writer out(path);
  Random noise(0x5EED0002);
  WriteFileHead(out, "Power sweep plan data file", "Device DUT-7, load pull plan over the band");
  out.Line(kDateLine);
  out.Text("Number of frequencies = ").Integer(shape.frequencies).EndLine();
  out.Text("Number of sweeps = ").Integer(3 + singles).EndLine();
  out.Line("Sweep 1 = <F1 Load Gamma> <Real Imag>");
  out.Line("Sweep 2 = <V_out> <V>");
  for (int s = 0; s < singles; ++s) out.Line(kSingleSweeps[s]);
  out.Text("Sweep ").Integer(3 + singles).Line(" = <Pin_avail> <dBm>");
  out.Line("Frequency (GHz), steps of each sweep");
  for (int f = 0; f < shape.frequencies; ++f) {
    // The step counts stand in the order in which the sweeps were declared. The narrow plan of the
    // benchmark gives "1.8000 50 1 1 1 50".
    out.Number(PlanFrequency(f, shape.frequencies), 4).Text(" ").Integer(shape.gammaSteps);
    out.Text(" ").Integer(shape.voltages);
    for (int s = 0; s < singles; ++s) out.Text(" 1");
    out.Text(" ").Integer(shape.powers).EndLine();
  }
  if (shape.narrow) {
    out.Line("User params = 0");
  } else {
    out.Line("User params = 2");
    out.Line(kUserLines[0]);
    out.Line(kUserLines[1]);
  }
  out.Line("! Measured data");
  std::int64_t measured = 0, step = 0;
  for (int f = 0; f < shape.frequencies; ++f) {
    const double frequency = PlanFrequency(f, shape.frequencies);
    out.Text("Frequency = ").Number(frequency, 4).EndLine();
    out.Line("Gamma pairs: source = 1 load = 1");
    out.Line(shape.narrow ? kNarrowHeader : kColumnHeader);
    // The loops nest in declaration order, with the last sweep, power, running fastest.
    for (int g = 0; g < shape.gammaSteps; ++g) {
      for (int v = 0; v < shape.voltages; ++v) {
        for (int p = 0; p < shape.powers; ++p) {
          // step runs on across frequencies and counts aborted steps too, while measured does not:
          // 9996 steps leave 9897 points. An aborted step draws no noise.
          if (++step % 100 == 0) {  // an aborted step: flag 0, nothing else
            out.Line("0");
            continue;
          }
          const Drive drive{frequency, 10.0 + powerStep * p, 24.0 + 4.0 * v,
                            SpiralState(g, shape.gammaSteps)};
          // After the flag come the source and load pairs, then the columns of the header chosen
          // above.
          out.Text("1");
          WritePair(out, {0.1, 0.05}, 4);
          WritePair(out, drive.load, 4);
          out.Text(" ");
          (shape.narrow ? WriteNarrowMeasurement : WriteMeasurement)(out, drive, noise);
          out.EndLine();
          ++measured;
        }
      }
    }
    if (f + 1 < shape.frequencies) {
      out.Text("! End of frequency ").Number(frequency, 4).EndLine();
    }
  }
  return {measured, out.Bytes()};
}

Written WriteOlderPlan(const std::string& path, int frequencies, int states) {
  // The ranges in the header and the increments in the loops are written out by hand for these
  // counts: 100 to 500 mA in 5 steps of 100, and 10 to 30 dBm in 21 steps of 1.
  constexpr int kCurrents = 5, kPowers = 21;
  Writer out(path);
  Random noise(0x5EED0003);
  WriteFileHead(out, "Sweep plan data file", "Device DUT-7, older layout load pull plan");
  out.Line(kDateLine);
  out.Line("Swept tuners: Load");
  out.Line("Present tuners: Source Load");
  out.Text("Number of frequencies, ").Integer(frequencies).EndLine();
  out.Line("Frequency (GHz), load tuner states");
  for (int f = 0; f < frequencies; ++f) {
    out.Number(PlanFrequency(f, frequencies), 4).Text(", ").Integer(states).EndLine();
  }
  out.Line("Bias mode = 1, Vout = 28.000");
  out.Text("Bias sweep Iout = 100.0 to 500.0, ").Integer(kCurrents).EndLine();
  out.Text("Power sweep: 10.0 to 30.0, ").Integer(kPowers).EndLine();
  out.Line("Compression reference: 3.0");
  out.Line("User 2");
  out.Line(kUserLines[0]);
  out.Line(kUserLines[1]);
  for (int f = 0; f < frequencies; ++f) {
    const double frequency = PlanFrequency(f, frequencies);
    for (int s = 0; s < states; ++s) {
      const Gamma load = SpiralState(s, states);
      // The current step shows only in the block's heading. Drive does not carry it, so the five
      // blocks of a state differ just by noise.
      for (int b = 0; b < kCurrents; ++b) {
        out.Text("! Frequency ").Number(frequency, 4).Text(" GHz").EndLine();
        out.Text("! Load state ").Integer(s + 1).EndLine();
        out.Text("! Iout ").Number(100.0 + 100.0 * b, 1).Text(" mA").EndLine();
        out.Text("Points = ").Integer(kPowers).EndLine();
        out.Text("(0.1000 0.0500) (").Number(load.re, 4).Text(" ").Number(load.im, 4);
        out.Text(")").EndLine();
        out.Line(kColumnHeader);
        for (int p = 0; p < kPowers; ++p) {
          WriteMeasurement(out, {frequency, 10.0 + 1.0 * p, 28.0, load}, noise);
          out.EndLine();
        }
      }
    }
  }
  // Widening the first factor makes the whole product 64-bit.
  return {std::int64_t(frequencies) * states * kCurrents * kPowers, out.Bytes()};
}

namespace {

// The "LSNA data:" header line in WriteMultiSweep repeats these numbers as text, and kWaves needs
// a name for each wave.
constexpr int kWavePairs = 2, kWaveHarmonics = 4, kWaveSidebands = 5;

// The wave sections of one point: a heading per wave, then per spectral
// entry the centre value and the lower and upper sidebands.
void WriteWaves(Writer& out, int point, Random& noise) {
  static constexpr std::string_view kWaves[2 * kWavePairs] = {"a1", "b1", "a2", "b2"};
  for (std::string_view wave : kWaves) {
    out.Text("LSNA data ").Text(wave).Text(" point ").Integer(point + 1).EndLine();
    for (int h = 0; h <= kWaveHarmonics; ++h) {
      // Amplitudes shrink with the order, from 1 at H0 to 0.2 at H4; sidebands get a tenth of
      // that.
      const double scale = 1.0 / (1 + h);
      out.Text("H").Integer(h).Text(" centre:");
      out.Value(noise.Uniform(-scale, scale), 5).Value(noise.Uniform(-scale, scale), 5);
      out.EndLine();
      for (std::string_view side : {" lower:", " upper:"}) {
        out.Text("H").Integer(h).Text(side);
        // Two values per sideband, as for the centre.
        for (int i = 0; i < 2 * kWaveSidebands; ++i) {
          out.Value(noise.Uniform(-0.1 * scale, 0.1 * scale), 5);
        }
        out.EndLine();
      }
    }
  }
}

}  // namespace

Written WriteMultiSweep(const std::string& path, int sweeps, int points, bool waves) {
  Writer out(path);
  Random noise(waves ? 0x5EED0004 : 0x5EED0005);
  WriteFileHead(out, "Swept Power data file", "Device DUT-7, power sweeps over load states");
  out.Line("Bias: mode 1 Vout= 28.000 Iout= 450.00 Vin= -2.800 Iin= 0.100");
  out.Line(kDateLine);
  out.Line("! Power sweeps at the load states of a load pull");
  out.Line("Frequency: 2.1400");
  out.Line("User 2");
  out.Line(kUserLines[0]);
  out.Line(kUserLines[1]);
  if (waves) out.Line("LSNA data: pairs= 2 harmonics= 4 sidebands= 5 scale= 1.0");
  // Values at fixed positions: the setting at 24, the sweep at 33, the
  // compression reference at 32, each also after the line's ":".
  out.Padded("Max Compression (dB)", 22).Line(": 3 yes");
  // 31 characters and ": " put 10.0 at offset 33, counted from zero. A label longer than its width
  // would shift the values.
  out.Padded("Pin_avail sweep (dBm)", 31).Text(": 10.0 30.0 ").Integer(points).EndLine();
  out.Padded("Compression reference (dB)", 30).Line(": 1.0");
  out.Line("Swept tuner: Load");
  out.Line("Present tuners: Source Load");
  out.Text("Number of sweeps: ").Integer(sweeps).EndLine();
  const double step = points > 1 ? 20.0 / (points - 1) : 0.0;
  for (int s = 0; s < sweeps; ++s) {
    const Gamma load = SpiralState(s, sweeps);
    out.Text("Sweep ").Integer(s + 1).EndLine();
    out.Text("Gamma_dut: Source (0.1000 0.0500) Load (").Number(load.re, 4).Text(" ");
    out.Number(load.im, 4).Text(")").EndLine();
    out.Text("Sweep points = ").Integer(points).EndLine();
    out.Line(kColumnHeader);
    for (int p = 0; p < points; ++p) {
      WriteMeasurement(out, {2.14, 10.0 + step * p, 28.0, load}, noise);
      out.EndLine();
    }
    // The wave sections follow all rows of their sweep instead of alternating with them. They add
    // nothing to the point count: 8 sweeps of 101 points return 808 either way.
    for (int p = 0; waves && p < points; ++p) WriteWaves(out, p, noise);
  }
  return {std::int64_t(sweeps) * points, out.Bytes()};
}

}  // namespace pullfile::bench
