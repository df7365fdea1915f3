// Runs fuzz inputs without libFuzzer: every file named on the command line,
// and every file inside every directory named, once each, in name order.
// With --max-seconds=S, an input that takes longer than S seconds fails the
// run, so a replay of the hostile seeds also checks that reading stays
// fast.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The input being run, named when a finding aborts the run.
char currentInput[4096] = "";

extern "C" void NameInputOnAbort(int) {
  std::fputs("while running ", stderr);
  std::fputs(currentInput, stderr);
  std::fputs("\n", stderr);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

std::vector<fs::path> InputsOf(const std::vector<std::string>& arguments) {
  std::vector<fs::path> inputs;
  for (const auto& argument : arguments) {
    if (!fs::is_directory(argument)) {
      inputs.emplace_back(argument);
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(argument)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs one input; false when it took longer than the limit.
bool Replay(const fs::path& path, double maxSeconds) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::snprintf(currentInput, sizeof currentInput, "%s", path.string().c_str());
  const auto start = std::chrono::steady_clock::now();
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (maxSeconds > 0 && took.count() > maxSeconds) {
    std::fprintf(stderr, "too slow: %s took %.2f s (limit %.2f s)\n", path.string().c_str(),
                 took.count(), maxSeconds);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double maxSeconds = 0;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    constexpr std::string_view kLimit = "--max-seconds=";
    if (argument.substr(0, kLimit.size()) == kLimit) {
      maxSeconds = std::atof(argv[i] + kLimit.size());
    } else {
      arguments.emplace_back(argument);
    }
  }
  std::signal(SIGABRT, NameInputOnAbort);
  const std::vector<fs::path> inputs = InputsOf(arguments);
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs\n");
    return 1;
  }
  int slow = 0;
  for (const auto& input : inputs) slow += Replay(input, maxSeconds) ? 0 : 1;
  std::printf("replayed %zu inputs, %d too slow\n", inputs.size(), slow);
  return slow == 0 ? 0 : 1;
}
