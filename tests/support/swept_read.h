// One read of a swept file through the exported functions, as a host
// makes it: a record on the heap (they are large), an error buffer that
// holds a stale message before the call, and the release at the end.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pullfile/pullfile.h"
#include "support/fixture.h"

namespace pullfile::test {

template <class Record, auto Read, auto Release>
struct SweptRead {
  explicit SweptRead(const std::string& path) : SweptRead(path.c_str()) {}
  explicit SweptRead(const char* path) : record(std::make_unique<Record>()) {
    // A record full of garbage: the read must clear it.
    std::memset(static_cast<void*>(record.get()), 0x5A, sizeof(Record));
    std::strcpy(error, "stale message");
    result = Read(path, record.get(), error);
  }
  ~SweptRead() { Release(record.get()); }
  SweptRead(const SweptRead&) = delete;
  SweptRead& operator=(const SweptRead&) = delete;

  const Record& operator*() const { return *record; }
  const Record* operator->() const { return record.get(); }
  std::string message() const { return error; }

  std::unique_ptr<Record> record;
  char error[PULLFILE_ERROR_TEXT_SIZE] = {};
  int result = -1;
};

using PowerRead = SweptRead<PowerSweepData, ReadPowerSweepFile, FreePowerSweepData>;
using BiasRead = SweptRead<BiasSweepData, ReadBiasSweepFile, FreeBiasSweepData>;
using ToneRead = SweptRead<ToneSweepData, ReadToneSweepFile, FreeToneSweepData>;

// True when the point holds nothing at all (a slot the file did not fill).
inline bool IsCleared(const MeasuredPoint& point) {
  MeasuredPoint empty;
  std::memset(static_cast<void*>(&empty), 0, sizeof empty);
  return std::memcmp(&point, &empty, sizeof point) == 0;
}

// The lines of a fixture under tests/fixtures/swept, to be changed one by
// one before writing them to a temporary file.  Line numbers count from 1,
// as an editor shows them.
class FixtureLines {
 public:
  explicit FixtureLines(std::string_view name) {
    const std::string text = ReadWholeFile(FixturePath("swept/" + std::string(name)));
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
      start = end + 1;
    }
  }
  FixtureLines& Set(std::size_t number, std::string line) {
    lines_.at(number - 1) = std::move(line);
    return *this;
  }
  FixtureLines& Insert(std::size_t number, std::string line) {
    lines_.insert(lines_.begin() + std::ptrdiff_t(number - 1), std::move(line));
    return *this;
  }
  FixtureLines& Remove(std::size_t number) {
    lines_.erase(lines_.begin() + std::ptrdiff_t(number - 1));
    return *this;
  }
  // Keeps the first count lines: the file ends after line count.
  FixtureLines& Keep(std::size_t count) {
    lines_.resize(count);
    return *this;
  }
  const std::string& Line(std::size_t number) const { return lines_.at(number - 1); }
  // The text with "\n" line ends (TempFile writes them as CR LF).
  std::string Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return text;
  }

 private:
  std::vector<std::string> lines_;
};

// A line with text starting at a fixed position, as the bench writes them.
inline std::string At(std::string prefix, std::size_t position, std::string_view rest) {
  if (prefix.size() < position) prefix.resize(position, ' ');
  return prefix + std::string(rest);
}

}  // namespace pullfile::test
