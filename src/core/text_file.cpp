#include "core/text_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace pullfile {

namespace {

// Bytes in the open file.  ftell answers in a long, which has 32 bits on
// Windows (a file beyond 2 GiB would measure wrapped around); there a C++
// stream, whose offsets have 64 bits everywhere, measures the same file.
std::uint64_t MeasureSize(std::FILE* file, const char* path) {
  if constexpr (sizeof(long) < sizeof(std::uint64_t)) {
    (void)file;
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = stream ? std::streamoff(stream.tellg()) : 0;
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
  } else {
    (void)path;
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
  }
}

}  // namespace

TextFile::~TextFile() { Close(); }

bool TextFile::Open(const char* path) {
  Close();
  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) return false;
  size_ = MeasureSize(file_, path);
  std::rewind(file_);
  next_ = end_ = chunk_;
  atEnd_ = false;
  return true;
}

void TextFile::OpenMemory(const char* bytes, std::size_t size) {
  Close();
  // An empty span still reads as an open, empty file.
  memory_ = bytes != nullptr ? bytes : chunk_;
  size_ = bytes != nullptr ? size : 0;
  memoryTaken_ = false;
  atEnd_ = false;
}

void TextFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  memory_ = nullptr;
  next_ = end_ = nullptr;
}

bool TextFile::Rewind() {
  if (!IsOpen()) return false;
  atEnd_ = false;
  memoryTaken_ = false;
  next_ = end_ = chunk_;
  if (file_ != nullptr) return std::fseek(file_, 0, SEEK_SET) == 0;
  return true;
}

bool TextFile::Refill() {
  if (memory_ != nullptr) {
    // The whole span is one chunk, handed out once.
    if (memoryTaken_) return false;
    memoryTaken_ = true;
    next_ = memory_;
    end_ = memory_ + size_;
    return size_ > 0;
  }
  if (file_ == nullptr) return false;
  const std::size_t got = std::fread(chunk_, 1, kChunkSize, file_);
  next_ = chunk_;
  end_ = chunk_ + got;
  return got > 0;
}

// Most lines lie whole in the chunk and fit, with no carriage return but
// the one of a CR LF pair: one search for the line feed, one for a
// carriage return before it, one copy.  Any other line takes the byte
// runs of ReadLine.
bool TextFile::ReadWholeLine(LineBuffer& line, std::size_t room) {
  if (next_ == end_) return false;
  const std::size_t want = std::min(std::size_t(end_ - next_), room);
  const auto* lineFeed = static_cast<const char*>(std::memchr(next_, '\n', want));
  if (lineFeed == nullptr) return false;
  const char* textEnd = lineFeed;
  if (const void* carriageReturn = std::memchr(next_, '\r', std::size_t(lineFeed - next_))) {
    if (carriageReturn != lineFeed - 1) return false;  // a lone CR stays in the line
    textEnd = lineFeed - 1;
  }
  const std::size_t length = std::size_t(textEnd - next_);
  std::memcpy(line.text, next_, length);
  line.text[length] = '\n';
  line.text[length + 1] = '\0';
  line.length = length + 1;
  next_ = lineFeed + 1;
  return true;
}

bool TextFile::ReadLine(LineBuffer& line, std::size_t limit) {
  if (limit > LineBuffer::kCapacity) limit = LineBuffer::kCapacity;
  if (limit == 0 || !IsOpen()) return false;
  const std::size_t room = limit - 1;
  if (ReadWholeLine(line, room)) return true;
  char* out = line.text;
  std::size_t count = 0;
  bool readAny = false;
  while (count < room) {
    if (next_ == end_ && !Refill()) {
      atEnd_ = true;
      break;
    }
    readAny = true;
    // Copy a run free of CR and LF in one go.
    const std::size_t available = std::size_t(end_ - next_);
    const std::size_t want = std::min(available, room - count);
    // The run ends at the first LF or CR; memchr finds both far faster than
    // a loop over the bytes.
    const void* lineFeed = std::memchr(next_, '\n', want);
    std::size_t run = lineFeed ? std::size_t(static_cast<const char*>(lineFeed) - next_) : want;
    if (const void* carriageReturn = std::memchr(next_, '\r', run)) {
      run = std::size_t(static_cast<const char*>(carriageReturn) - next_);
    }
    std::memcpy(out + count, next_, run);
    count += run;
    next_ += run;
    if (run == want) continue;
    const char c = *next_++;
    if (c == '\r') {
      if (next_ == end_) Refill();
      if (next_ != end_ && *next_ == '\n') continue;  // CR LF: keep the LF
      out[count++] = '\r';
      continue;
    }
    out[count++] = '\n';
    break;
  }
  if (!readAny && count == 0) return false;
  out[count] = '\0';
  line.length = count;
  return true;
}

}  // namespace pullfile
