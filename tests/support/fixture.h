// Fixture files for the tests: small texts written to temporary files,
// with CR LF line ends as the bench writes them unless asked otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pullfile::test {

enum class LineEnds { CrLf, Lf };

// "\n" of text becomes "\r\n" for LineEnds::CrLf.
std::string WithLineEnds(std::string_view text, LineEnds ends);

class TempFile {
 public:
  explicit TempFile(std::string_view text, LineEnds ends = LineEnds::CrLf);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Path of a file under tests/fixtures or examples.
std::string FixturePath(std::string_view name);
std::string ExamplePath(std::string_view name);

// A small deterministic generator for tests that walk many generated
// inputs: the same seed gives the same inputs on every system.
class XorShift {
 public:
  explicit XorShift(std::uint64_t seed) : state_(seed) {}
  std::uint64_t operator()() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }

 private:
  std::uint64_t state_;
};

// Fewer than `longest` characters drawn from `alphabet`: the random texts of
// tests that hold a fast path to the general one.
std::string RandomText(XorShift& next, std::string_view alphabet, int longest);

// The bits of an IEEE double and the double of given bits, for tests that
// compare results bit for bit.
std::uint64_t Bits(double value);
double OfBits(std::uint64_t bits);

// A library message with its "%s" replaced by path, as the reader writes it.
std::string WithPath(std::string message, const std::string& path);

// Whole content of a file.
std::string ReadWholeFile(const std::string& path);

}  // namespace pullfile::test
