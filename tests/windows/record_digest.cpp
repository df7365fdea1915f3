// Reads every file under the directories it is given with every read
// function, and prints one line per file and read kind: the result, a hash
// of the record as read and of the record after its release (the walk of
// record_walk.h: every byte but the pointers, and every block hung from the
// record), and the message.  Built for every platform from the same tree,
// the programs must print the same lines for the same files:
// .ci/same_records.sh runs them and compares.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "robustness/read_kinds.h"

namespace {

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Relative paths with "/" between names: the same text on both systems, in
// the messages as in the listing.
std::vector<std::string> FilesUnder(const std::vector<std::string>& roots) {
  std::vector<std::string> files;
  for (const std::string& root : roots) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_regular_file()) files.push_back(entry.path().generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Control characters of a message shown as \xNN, so that one line stays one.
std::string Escaped(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == '\\') {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> roots(argv + 1, argv + argc);
  for (const std::string& file : FilesUnder(roots)) {
    for (const auto& kind : pullfile::test::AllReadKinds()) {
      const auto outcome = kind.read(file.c_str());
      std::cout << file << " | " << kind.name << " | " << outcome.result << " | " << std::hex
                << std::setw(16) << std::setfill('0') << Fnv1a(outcome.digest) << " "
                << std::setw(16) << Fnv1a(outcome.afterRelease) << std::dec << " | "
                << Escaped(outcome.message) << "\n";
    }
  }
  return 0;
}
