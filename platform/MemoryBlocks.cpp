#include "MemoryBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace MemoryBlocks {

void Free::operator()(char *bytes) const
{
    std::free(bytes);
}

Block allocate(qsizetype size, bool huge)
{
    void *bytes = nullptr;
#if defined(Q_OS_LINUX)
    if (huge && size >= kHugePage) {
        const size_t rounded = (size_t(size) + size_t(kHugePage) - 1) / size_t(kHugePage) * size_t(kHugePage);
        bytes = std::aligned_alloc(size_t(kHugePage), rounded);
        if (bytes)
            ::madvise(bytes, rounded, MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(huge);
#endif
    if (!bytes)
        bytes = std::malloc(size_t(size));
    if (!bytes)
        throw std::bad_alloc();
    return Block(static_cast<char *>(bytes));
}

void releaseAfter(char *block, qsizetype used, qsizetype size)
{
#if defined(Q_OS_LINUX)
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (std::uintptr_t(block) + std::uintptr_t(used) + page - 1) / page * page;
    const std::uintptr_t to = (std::uintptr_t(block) + std::uintptr_t(size)) / page * page;
    if (from < to)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(block);
    Q_UNUSED(used);
    Q_UNUSED(size);
#endif
}

} // namespace MemoryBlocks
