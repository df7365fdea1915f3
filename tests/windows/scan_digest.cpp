// Prints what the number scans make of many texts: every line and every
// blank-separated token of the files under the directories it is given,
// then random numerals and random strings from a fixed seed.  One line per
// text: the text, and for "%lf", "%hd" and "%lf %lf" what was stored (as
// bits) and how many characters were consumed.  Every build must print the
// same (.ci/same_records.sh compares them); this is where a conversion that
// leaned on the platform's C library would show.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/scan.h"

namespace {

std::string Hex(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[std::size_t(i)] = digits[value & 15];
  return out;
}

std::string Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Hex(bits);
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '\\') {
      out += "\\x" + Hex(c).substr(14);
    } else {
      out += char(c);
    }
  }
  return out;
}

long Consumed(const char* text, const char* end) { return end == nullptr ? -1 : end - text; }

void PrintScans(const std::string& text) {
  const char* p = text.c_str();
  double value = 0.25, first = 0.5, second = 0.75;
  int16_t count = 7;
  const long doubleEnd = Consumed(p, pullfile::ScanDouble(p, &value));
  const long shortEnd = Consumed(p, pullfile::ScanShort(p, &count));
  const int pairs = pullfile::ScanTwoDoubles(p, &first, &second);
  std::cout << Escaped(text) << " | " << doubleEnd << " " << Bits(value) << " | " << shortEnd << " "
            << count << " | " << pairs << " " << Bits(first) << " " << Bits(second) << "\n";
}

void PrintFileTexts(const std::vector<std::string>& roots) {
  std::vector<std::string> files;
  for (const std::string& root : roots) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) files.push_back(entry.path().generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      PrintScans(line);
      std::istringstream words(line);
      std::string word;
      while (words >> word) PrintScans(word);
    }
  }
}

// Raw engine output only: the distributions of the standard library may
// differ between implementations, the engine may not.
struct Random {
  std::mt19937 engine{20261222};
  unsigned Below(unsigned n) { return unsigned(engine() % n); }
  char Of(const char* set) { return set[Below(unsigned(std::strlen(set)))]; }
};

std::string RandomNumeral(Random& r) {
  std::string text;
  if (r.Below(3) == 0) text += r.Of("+-");
  for (unsigned i = 0, n = r.Below(25); i < n; ++i) text += r.Of("0123456789");
  if (r.Below(2) == 0) text += '.';
  for (unsigned i = 0, n = r.Below(25); i < n; ++i) text += r.Of("0123456789");
  if (r.Below(3) == 0) {
    text += r.Of("eE");
    if (r.Below(2) == 0) text += r.Of("+-");
    for (unsigned i = 0, n = r.Below(5); i < n; ++i) text += r.Of("0123456789");
  }
  return text;
}

std::string RandomText(Random& r) {
  std::string text;
  for (unsigned i = 0, n = 1 + r.Below(16); i < n; ++i)
    text += r.Of("0123456789+-.eExXpPaFinfNAty ,");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  PrintFileTexts(std::vector<std::string>(argv + 1, argv + argc));
  Random random;
  for (int i = 0; i < 100000; ++i) PrintScans(RandomNumeral(random));
  for (int i = 0; i < 100000; ++i) PrintScans(RandomText(random));
  return 0;
}
