// What every fuzz target shares: the input handed to the read calls of the
// boundary as bytes in memory (one target writes it to a temporary file
// instead, so that opening a file stays covered); and every read is
// checked against the contract of the boundary (result 0 or 1, a
// NUL-terminated message inside the host's buffer, empty on success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "boundary/read_calls.h"

namespace pullfile::fuzz {

// The input as the bytes of a file that messages name "fuzz input".
inline InputSource InMemory(const uint8_t* data, std::size_t size) {
  return {"fuzz input", reinterpret_cast<const char*>(data), size};
}

// The input as a file, removed again when the object goes.
class InputFile {
 public:
  InputFile(const uint8_t* data, std::size_t size);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The host's error buffer, exactly as large as the library promises to
// need, on the heap so that the sanitizer sees a write past its end.
class ErrorBuffer {
 public:
  ErrorBuffer();
  char* text() { return text_.get(); }
  // Aborts (a finding) when the result or the message breaks the contract.
  void Check(long result) const;

 private:
  std::unique_ptr<char[]> text_;
};

// A zero-filled record on the heap (the swept records are 120 KB).
template <class Record>
std::unique_ptr<Record> NewRecord() {
  return std::make_unique<Record>();
}

}  // namespace pullfile::fuzz
