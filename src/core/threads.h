// How many threads one read call may use: the machine's processors (at
// most kDefaultReadThreads), or PULLFILE_THREADS when the environment sets
// it to a positive number (at most kMaxReadThreads; 1: the calling thread
// alone).  Beyond a few, a read gains little (the reading thread's own
// work bounds it) and on a busy machine loses to waiting for its helpers.
#pragma once

namespace pullfile {

constexpr int kDefaultReadThreads = 4;
constexpr int kMaxReadThreads = 8;

int ReadThreads();

// Whether the environment asks for transparent huge pages behind large
// records (PULLFILE_HUGE_PAGES=1).  Off by default: compacting memory for
// them can stall a read for most of a second.
bool HugePagesAsked();

}  // namespace pullfile
