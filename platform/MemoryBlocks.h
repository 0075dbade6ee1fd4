#pragma once

#include <QtGlobal> // for qsizetype

#include <memory>

// Memory for stores that fill blocks of bytes and never move them. A page the program touches first costs a
// fault, and on a virtual machine a dear one (a tenth of the --json run's time on 100,000 varied finds went
// to faults on fresh blocks): a block in huge pages takes one fault per 2 MiB instead of one per 4 KiB. A
// huge page is resident as a whole once touched, so a store takes them only once it has filled a block of
// ordinary pages, where a small file leaves it.
namespace MemoryBlocks {

inline constexpr qsizetype kHugePage = qsizetype(2) << 20;

struct Free
{
    qsizetype mapped = 0; // the length of the block's own mapping; 0 for memory of malloc's
    void operator()(char *bytes) const;
};
using Block = std::unique_ptr<char[], Free>;

// `size` bytes, not cleared (only the pages written to take memory); in huge pages when `huge` asks for
// them and the system has them, the size then rounded up to whole huge pages. A large block is a mapping of
// its own: freed, a block of malloc's would raise malloc's threshold for mapping to its size, and the large
// texts and lists made after the pass would then stay in the heap after they are freed (a million distinct
// types: 277 MB at the peak instead of 241). Throws std::bad_alloc.
Block allocate(qsizetype size, bool huge);
// Gives the whole pages of `block` after its first `used` bytes back to the system, which a huge page holds
// even where nothing was written; the store writes no more into them.
void releaseAfter(char *block, qsizetype used, qsizetype size);

} // namespace MemoryBlocks
