// How many threads one read call may use: the machine's processors (at
// most kDefaultReadThreads), or PULLFILE_THREADS when the environment sets
// it to a positive number (at most kMaxReadThreads; 1: the calling thread
// alone).  Beyond a few, a read gains little (the reading thread's own
// work bounds it) and on a busy machine loses to waiting for its helpers.
#pragma once

#if !defined(_WIN32) && __has_include(<pthread.h>)
#define PULLFILE_POSIX_THREADS 1
#include <pthread.h>
#else
#include <thread>
#endif

namespace pullfile {

constexpr int kDefaultReadThreads = 4;
constexpr int kMaxReadThreads = 8;

int ReadThreads();

// Whether the environment asks for transparent huge pages behind large
// records (PULLFILE_HUGE_PAGES=1).  Off by default: compacting memory for
// them can stall a read for most of a second.
bool HugePagesAsked();

// One helper thread of a read, joined before the read returns.  Where the
// system has POSIX threads they are made directly: a std::thread gives its
// new thread a heap block to free when it ends, and the C library answers
// a thread's first free with a heap arena of its own, made and trimmed by
// four changes to the process's map.  In a fresh process that cost each
// helper about a tenth of a millisecond at its end, while every change to
// the map stopped the other threads' page faults.
class HelperThread {
 public:
  HelperThread() = default;
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() { Join(); }

  // Runs run(context) in a new thread; false when the system gives none.
  bool Start(void (*run)(void*), void* context);
  // Waits for the thread to end; nothing when none was started.
  void Join();

 private:
#if defined(PULLFILE_POSIX_THREADS)
  static void* Run(void* self);
  void (*run_)(void*) = nullptr;
  void* context_ = nullptr;
  pthread_t thread_{};
  bool running_ = false;
#else
  std::thread thread_;
#endif
};

}  // namespace pullfile
