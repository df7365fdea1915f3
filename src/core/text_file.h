// Line input from a bench file, on disk or in memory.  Files are opened in
// binary mode and a
// carriage return directly followed by a line feed is folded into the line
// feed here, on every platform, as a Windows text stream would deliver it;
// a lone carriage return is an ordinary character.  A 0x1A byte is data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pullfile {

// One line as a bounded read leaves it: at most limit - 1 characters, the
// line feed included when it fitted, and a terminator.  Bytes after an
// embedded NUL are kept but invisible to string functions, as with fgets.
struct LineBuffer {
  static constexpr std::size_t kCapacity = 4096;
  char text[kCapacity] = {};
  std::size_t length = 0;

  const char* c_str() const { return text; }
  bool IsComment() const { return text[0] == '!' || text[0] == '\0'; }
};

class TextFile {
 public:
  // Bytes read from the file at a time.  The chunk is part of the object,
  // so opening a file takes no heap memory and fails only when the file
  // cannot be opened.
  static constexpr std::size_t kChunkSize = 1 << 14;

  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  [[nodiscard]] bool Open(const char* path);
  // The bytes of a file already in memory, read in place through the same
  // line loop; they must outlive the reading.
  void OpenMemory(const char* bytes, std::size_t size);
  void Close();
  bool IsOpen() const { return file_ != nullptr || memory_ != nullptr; }
  // Back to the first byte; false when the file cannot be repositioned.
  bool Rewind();

  // Size of the file in bytes as it stood when opened.
  std::uint64_t Size() const { return size_; }

  // The bounded line read: reads up to and including the next line feed,
  // or limit - 1 characters, whichever comes first (the rest of a longer
  // line arrives with the next read).  At the end of the file it returns
  // false and leaves line as it was.  limit is at most
  // LineBuffer::kCapacity.
  bool ReadLine(LineBuffer& line, std::size_t limit);

  // True once a read has met the end of the file.
  bool AtEnd() const { return atEnd_; }

 private:
  bool Refill();
  bool ReadWholeLine(LineBuffer& line, std::size_t room);

  std::FILE* file_ = nullptr;
  const char* memory_ = nullptr;
  bool memoryTaken_ = false;
  std::uint64_t size_ = 0;
  bool atEnd_ = false;
  char chunk_[kChunkSize];
  const char* next_ = nullptr;
  const char* end_ = nullptr;
};

}  // namespace pullfile
