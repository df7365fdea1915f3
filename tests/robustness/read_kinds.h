// The five read functions behind one shape, for the tests that run every
// kind of file the same way: read, walk the record, release twice.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace pullfile::test {

struct ReadOutcome {
  long result = -1;
  std::string message;
  std::string digest;        // the record as read (see record_walk.h)
  std::string afterRelease;  // the record after the first release
  std::string afterSecond;   // ... and after the second
  // Blocks the record held between the read and its release (counted in
  // the builds with the allocation seam, -1 in the others).
  long heldAfterRead = -1;
};

// One way of reading a file: a read function (with its PullKind for fixed
// pull files) and the messages it gives when memory runs out.
struct ReadKind {
  std::string name;
  std::function<ReadOutcome(const char* path)> read;
  std::vector<std::string> memoryMessages;
};

// Every read function; the fixed pull one once per PullKind.
const std::vector<ReadKind>& AllReadKinds();
const ReadKind& FindReadKind(const std::string& name);

// A fixture under tests/fixtures/robustness together with the kind that
// reads it.
struct KindFile {
  std::string kind;
  std::string fixture;
};
inline void PrintTo(const KindFile& file, std::ostream* out) {
  *out << file.fixture << " read as " << file.kind;
}

// Every fixture with wave data, at least one per kind and layout.
std::vector<KindFile> WaveDataFiles();
// ... and the files without wave data: the single-sweep layout, and a
// swept power file read as a swept pull.
std::vector<KindFile> AllFixtureFiles();

}  // namespace pullfile::test
