/*
 * Settles how many threads a read may use, from the environment or else the processor count, and
 * wraps one joinable helper thread over pthreads or std::thread.
 */
#include "core/threads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace pullfile {

int ReadThreads() {
  if (const char* setting = std::getenv("PULLFILE_THREADS")) {
    char* end = nullptr;
    const long asked = std::strtol(setting, &end, 10);
    // The whole value must be a positive number: "6" gives 6 and "20" is cut to 8, while "4x" or
    // "0" falls through to the processor count.
    if (end != setting && *end == '\0' && asked > 0) {
      return int(std::min<long>(asked, kMaxReadThreads));
    }
  }
  const unsigned cores = std::thread::hardware_concurrency();
  // An unknown processor count is reported as 0, which the clamp turns into 1.
  return std::clamp(int(cores), 1, kDefaultReadThreads);
}

bool HugePagesAsked() {
  const char* setting = std::getenv("PULLFILE_HUGE_PAGES");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

#if defined(PULLFILE_POSIX_THREADS)

bool HelperThread::Start(void (*run)(void*), void* context) {
  Join();
  run_ = run;
  context_ = context;
  running_ = pthread_create(&thread_, nullptr, &HelperThread::Run, this) == 0;
  return running_;
}

void HelperThread::Join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
}

void* HelperThread::Run(void* self) {
  const HelperThread& helper = *static_cast<const HelperThread*>(self);
  helper.run_(helper.context_);
  return nullptr;
}

#else

bool HelperThread::Start(void (*run)(void*), void* context) {
  // Assigning over a joinable std::thread would end the program, so an earlier run is joined
  // first.
  Join();
  try {
    thread_ = std::thread(run, context);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void HelperThread::Join() {
  if (thread_.joinable()) thread_.join();
}

#endif

}  // namespace pullfile
