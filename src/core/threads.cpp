#include "core/threads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pullfile {

int ReadThreads() {
  if (const char* setting = std::getenv("PULLFILE_THREADS")) {
    char* end = nullptr;
    const long asked = std::strtol(setting, &end, 10);
    if (end != setting && *end == '\0' && asked > 0) {
      return int(std::min<long>(asked, kMaxReadThreads));
    }
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(int(cores), 1, kDefaultReadThreads);
}

bool HugePagesAsked() {
  const char* setting = std::getenv("PULLFILE_HUGE_PAGES");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

}  // namespace pullfile
