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
#if defined(Q_OS_LINUX)
    if (mapped > 0) {
        ::munmap(bytes, size_t(mapped));
        return;
    }
#endif
    std::free(bytes);
}

#if defined(Q_OS_LINUX)
namespace {

// From this size on a block is mapped on its own, as malloc maps what is as large at its start.
constexpr qsizetype kOwnMapping = qsizetype(128) << 10;

std::uintptr_t roundedUp(std::uintptr_t n, std::uintptr_t unit)
{
    return (n + unit - 1) / unit * unit;
}

// A mapping of `length` bytes that begins at a multiple of `alignment` (a power of two, at least a page):
// more is mapped and what lies before and after is given back.
char *mapAligned(size_t length, size_t alignment)
{
    const size_t reserved = length + alignment;
    void *mapped = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto begin = std::uintptr_t(mapped);
    const std::uintptr_t aligned = roundedUp(begin, alignment);
    if (aligned > begin)
        ::munmap(mapped, aligned - begin);
    if (const std::uintptr_t end = begin + reserved; end > aligned + length)
        ::munmap(reinterpret_cast<void *>(aligned + length), end - (aligned + length));
    return reinterpret_cast<char *>(aligned);
}

} // namespace
#endif

Block allocate(qsizetype size, bool huge)
{
#if defined(Q_OS_LINUX)
    if (size >= kOwnMapping) {
        const bool inHugePages = huge && size >= kHugePage;
        const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const size_t length = roundedUp(std::uintptr_t(size), inHugePages ? std::uintptr_t(kHugePage) : page);
        char *bytes = mapAligned(length, inHugePages ? size_t(kHugePage) : page);
        if (!bytes)
            throw std::bad_alloc();
        if (inHugePages)
            ::madvise(bytes, length, MADV_HUGEPAGE);
        return Block(bytes, Free{qsizetype(length)});
    }
#else
    Q_UNUSED(huge);
#endif
    void *bytes = std::malloc(size_t(size));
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
