// No input of at most 1 MB may take more than a second, or make the
// library take more than 256 MB of heap beyond what its content fills.
// The inputs are built here: a well-formed file of each kind, grown to
// 1 MB in the ways that hurt (one endless line, endless data or wave
// lines, huge announced counts, NUL bytes, CR-only line ends, huge plans).
// Heap use is counted at the library's allocation seam (every byte it
// requests during the read, an upper bound of what it held at once).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/memory.h"
#include "robustness/read_kinds.h"
#include "support/fixture.h"

namespace pullfile::test {
namespace {

constexpr std::size_t kInputBytes = 1 << 20;
constexpr std::uint64_t kHeapAllowance = 256ull << 20;

// Unoptimised and sanitizer builds run several times slower than the
// release build that the one-second bound is meant for.
double SecondsAllowed() {
  if (const char* factor = std::getenv("PULLFILE_TIME_FACTOR")) return std::atof(factor);
#ifdef NDEBUG
  return 1.0;
#else
  return 10.0;
#endif
}

std::string Repeat(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  out.resize(bytes);
  return out;
}

std::string Replace(const std::string& text, const char* pattern, const char* with) {
  return std::regex_replace(text, std::regex(pattern), with);
}

// The file with its rest grown to 1 MB of filler after its first n lines.
std::string GrownAfterLine(const std::string& base, int n, const std::string& filler) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) at = base.find('\n', at) + 1;
  const std::string head = base.substr(0, at);
  return head + Repeat(filler, kInputBytes - head.size());
}

struct Input {
  std::string name;
  std::string content;
};

std::vector<Input> HostileInputs(const std::string& base) {
  const std::string huge =
      Replace(Replace(base, "(pairs|harmonics|sidebands) = \\d+", "$1 = 32767"), "positions: \\d+",
              "positions: 32767");
  const std::size_t firstWave = base.find("LSNA data wave");
  const std::string wavesHead = firstWave == std::string::npos ? base : base.substr(0, firstWave);
  return {
      {"one endless line", GrownAfterLine(base, 1, "7.5 ")},
      {"endless header lines", GrownAfterLine(base, 3, "User params = 32767\r\n")},
      {"endless comments", GrownAfterLine(base, 4, "!\r\n")},
      {"NUL bytes", GrownAfterLine(base, 2, std::string(1, '\0'))},
      {"high bytes", GrownAfterLine(base, 2, "\xe2\xff\x80 ")},
      {"CR-only line ends", Repeat(Replace(base, "\r\n", "\r"), kInputBytes)},
      {"empty lines", GrownAfterLine(base, 1, "\r\n")},
      {"huge counts, endless data lines",
       GrownAfterLine(huge, 16, "0.35 -0.12 2.140 10.00 30.00 20.00 55.0 27.9 \r\n")},
      {"huge wave data, endless wave lines",
       wavesHead.size() < kInputBytes
           ? Replace(wavesHead, "(pairs|harmonics|sidebands) = \\d+", "$1 = 32767") +
                 Repeat("LSNA data\r\nh: 1.0 2.0 3.0 4.0 \r\n", kInputBytes - wavesHead.size())
           : base},
      {"endless wave headings", GrownAfterLine(base, 20, "LSNA data\r\n")},
  };
}

// Plans that announce the most the layout can hold.
std::vector<Input> HugePlans() {
  std::string sweeps;
  for (int j = 0; j < 6; ++j) sweeps += "Sweep <Pout> <dBm>\r\n";
  std::string table;
  for (int f = 0; f < 401; ++f)
    table += std::to_string(f + 1) + ".0 32767 32767 32767 32767 32767 32767\r\n";
  const std::string head =
      "Power sweep plan data file\r\n! huge\r\nDate/time: x\r\nNumber of frequencies = 401\r\n"
      "Number of sweeps = 6\r\n" +
      sweeps + "table\r\n" + table + "none\r\n";
  std::string older =
      "Sweep plan data file\r\n! huge\r\nDate/time: x\r\nSwept tuners: Source Load Load2 Load3 "
      "Source2 Source3 SourcePrematch LoadPrematch\r\nPresent: none\r\nFrequencies, 32767\r\n"
      "x\r\n";
  older = GrownAfterLine(older, 7, "1.0, 32767 32767 32767 32767 32767 32767 32767 32767\r\n");
  return {
      {"current plan of 401 x 32767^6 points", head + Repeat("Frequency = 1.0\r\n", kInputBytes)},
      {"current plan, 32767 frequencies",
       Replace(head, "Number of frequencies = 401", "Number of frequencies = 32767")},
      {"older plan of 32767 frequencies and states", older},
  };
}

void ExpectBounded(const ReadKind& kind, const Input& input) {
  SCOPED_TRACE(kind.name + ": " + input.name);
  TempFile file(input.content, LineEnds::Lf);
  FailAllocationsFrom(0);
  const auto start = std::chrono::steady_clock::now();
  const ReadOutcome outcome = kind.read(file.path());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(outcome.result == 0 || outcome.result == 1);
  EXPECT_LE(took.count(), SecondsAllowed());
  EXPECT_LE(BytesRequested(), kHeapAllowance + input.content.size())
      << BytesRequested() / (1 << 20) << " MB requested";
}

TEST(BoundedResources, OneMegabyteInputsOfEveryKind) {
  for (const auto& file : WaveDataFiles()) {
    const ReadKind& kind = FindReadKind(file.kind);
    const std::string base = ReadWholeFile(FixturePath("robustness/" + file.fixture));
    for (const auto& input : HostileInputs(base)) ExpectBounded(kind, input);
  }
}

TEST(BoundedResources, HugePlans) {
  for (const auto& input : HugePlans()) ExpectBounded(FindReadKind("sweep plan"), input);
}

}  // namespace
}  // namespace pullfile::test
