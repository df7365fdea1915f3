// The line input of one sweep plan read: the open file, the current line
// and the messages that name the file.  The layouts differ in how long a
// line may be, so each reader gives its own limit.
#pragma once

#include <cstddef>

#include "core/scan.h"
#include "core/text_file.h"

namespace pullfile {

class PlanInput {
 public:
  // lineLimit bounds NextLine() and RequireLine() (at most
  // LineBuffer::kCapacity).
  PlanInput(const char* path, char* errorText, std::size_t lineLimit)
      : path_(path), error_(errorText), lineLimit_(lineLimit) {}

  // False, with the message, when the path is empty or the file cannot be
  // opened; fileKind names the file in the message ("Could not open
  // <fileKind> <path>").
  bool Open(const char* fileKind);
  void Close() { file_.Close(); }

  // The next line; the end of the file reads as an empty line, never as
  // the previous one.
  bool NextLine() { return NextLine(lineLimit_); }
  bool NextLine(std::size_t limit);
  // A line that the file's structure needs: its absence fails the read.
  bool RequireLine() { return RequireLine(lineLimit_); }
  bool RequireLine(std::size_t limit) { return NextLine(limit) || Malformed(); }

  // "Error reading sweep plan data file <path>"; always false.  After
  // Expect(), the reason follows the path: '...: line 13: expected the
  // swept tuner line, found "Max Compression: 3.0"' (or "found the end of
  // the file").
  bool Malformed();
  // Names the line the reader needs next, for Malformed().
  void Expect(const char* line) { expected_ = line; }

  // A count written beyond its 16-bit field: "Error reading sweep plan
  // data file <path>: 70000 frequencies, at most 401"; always false.
  bool RefuseCount(const ScannedCount& count, const char* what, int most = INT16_MAX);
  // ScanCount into *value, refused as above when it does not fit.
  bool ScanCountOrRefuse(const char* text, int16_t* value, const char* what, int most = INT16_MAX);

  const char* text() const { return line_.c_str(); }
  const LineBuffer& line() const { return line_; }
  TextFile& file() { return file_; }
  const char* path() const { return path_; }
  char* error() const { return error_; }

 private:
  const char* path_;
  char* error_;
  std::size_t lineLimit_;
  const char* expected_ = nullptr;
  long lineNumber_ = 0;
  bool ended_ = false;
  TextFile file_;
  LineBuffer line_;
};

}  // namespace pullfile
