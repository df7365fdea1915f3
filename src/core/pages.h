// The operating system's side of large blocks: asking for a block's pages
// before the reader writes them, so that they are provided in bulk instead
// of one fault at a time, and whether it holds them already.  The only
// platform code of the library; where the system has no such request, the
// calls do nothing and pages come as the reader first writes them.
#pragma once

#include <cstddef>

namespace pullfile {

// Provides the whole pages inside [begin, begin + bytes) ready for writing,
// their content unchanged.  False when the system cannot (then nothing was
// done, and later calls fail likewise).
bool PopulatePages(void* begin, std::size_t bytes);

// Gives the whole pages inside [begin, begin + bytes) back to the system
// while the block stays mapped; they read as zero if touched again.  For a
// block about to be freed: freeing then only unmaps an empty range, and
// several threads can give back parts of one block at once, which a single
// unmap cannot.  False when the system cannot.
bool DiscardPages(void* begin, std::size_t bytes);

// Whether every page that the range touches is held in memory now (false
// when the system cannot tell).
bool PagesResident(const void* begin, std::size_t bytes);

// Asks for transparent huge pages behind the whole 2 MB pages of the range
// (where the system has them).
void AdviseHugePages(void* begin, std::size_t bytes);

}  // namespace pullfile
