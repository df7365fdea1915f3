/*
 * Puts fuzz input into uniquely named temporary files and checks the outcome of each read.
 * InputFile removes its file on destruction. ErrorBuffer starts with a stale text, which Check
 * expects to be gone after a success; a breach aborts through Finding.
 */
#include "fuzz_input.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "pullfile/pullfile.h"

namespace pullfile::fuzz {
namespace {

// Fuzzing may run several processes in one temporary directory: each takes
// a random tag of its own once.
const std::string& ProcessTag() {
  static const std::string tag = std::to_string(std::random_device{}());
  return tag;
}

std::string UniquePath() {
  // The counter alone keeps names apart within a process, as two threads can share a number after
  // the modulo.
  static std::atomic<unsigned long> counter{0};
  const auto thread = std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000;
  const std::string name = "pullfile_fuzz_" + ProcessTag() + "_" + std::to_string(thread) + "_" +
                           std::to_string(counter++) + ".txt";
  return (std::filesystem::temp_directory_path() / name).string();
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "contract broken: %s\n", what);
  std::abort();
}

}  // namespace

InputFile::InputFile(const uint8_t* data, std::size_t size) : path_(UniquePath()) {
  // The stream closes when the constructor ends, so the bytes are written out before a reader gets
  // the path.
  std::ofstream out(path_, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

InputFile::~InputFile() { std::remove(path_.c_str()); }

ErrorBuffer::ErrorBuffer() : text_(new char[PULLFILE_ERROR_TEXT_SIZE]) {
  // A stale message: a successful read must empty it.
  std::memset(text_.get(), 'x', PULLFILE_ERROR_TEXT_SIZE - 1);
  text_[PULLFILE_ERROR_TEXT_SIZE - 1] = '\0';
}

void ErrorBuffer::Check(long result) const {
  if (result != 0 && result != 1) Finding("result neither 0 nor 1");
  // The search is bounded by the buffer's size, so a missing terminator is found without reading
  // past the end.
  if (std::memchr(text_.get(), '\0', PULLFILE_ERROR_TEXT_SIZE) == nullptr) {
    Finding("message without terminator");
  }
  if (result == 0 && text_[0] != '\0') Finding("message after a successful read");
}

}  // namespace pullfile::fuzz
