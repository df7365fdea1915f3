/*
 * Supplies test inputs: text passes through line-end conversion into a temporary file that is
 * removed when its owning object dies. Random texts draw on a generator the caller holds, so one
 * seed repeats a whole sequence. Files are written and read in binary, which keeps line ends byte
 * for byte.
 */
#include "support/fixture.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace pullfile::test {

std::string WithLineEnds(std::string_view text, LineEnds ends) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    // A "\r\n" already in the text would come out as "\r\r\n", so callers pass bare "\n".
    if (c == '\n' && ends == LineEnds::CrLf) out += '\r';
    out += c;
  }
  return out;
}

TempFile::TempFile(std::string_view text, LineEnds ends) {
  // Keeps names distinct when one thread creates two files within the same clock tick.
  static std::atomic<unsigned long> counter{0};
  // Test programs run side by side, and thread ids repeat from one process
  // to the next on Windows: a random number drawn once per process keeps
  // their names apart.
  static const unsigned process = std::random_device{}();
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  path_ = (std::filesystem::temp_directory_path() /
           ("pullfile_test_" + std::to_string(process) + "_" + std::to_string(stamp) + "_" +
            std::to_string(thread % 100000) + "_" + std::to_string(counter++) + ".txt"))
              .string();
  std::ofstream out(path_, std::ios::binary);
  out << WithLineEnds(text, ends);
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

std::string FixturePath(std::string_view name) {
  return std::string(PULLFILE_FIXTURES) + "/" + std::string(name);
}

std::string ExamplePath(std::string_view name) {
  return std::string(PULLFILE_EXAMPLES) + "/" + std::string(name);
}

std::string RandomText(XorShift& next, std::string_view alphabet, int longest) {
  std::string text;
  // Lengths run from 0 to longest - 1, so longest must be positive; 5 gives 0 to 4.
  const int length = int(next() % std::uint64_t(longest));
  for (int k = 0; k < length; ++k) text += alphabet[next() % alphabet.size()];
  return text;
}

// Comparing bits tells 0.0 from -0.0 and lets identical NaNs match, unlike ==.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

double OfBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

std::string WithPath(std::string message, const std::string& path) {
  if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, path);
  return message;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  // A file that cannot be opened yields an empty string.
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace pullfile::test
