#include "TestSupport.h"
#include "platform/MemoryBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// The pages given back after a block's first bytes are only those wholly after them: the bytes written stay,
// wherever in a page they end, in ordinary pages and in huge ones.
namespace {

struct ReleaseCase
{
    const char *name;
    qsizetype size;
    bool huge;
    qsizetype used;
};
FUNDTAGE_PRINT_CASE_BY_NAME(ReleaseCase)

constexpr qsizetype kPage = 4096;
constexpr qsizetype kHuge = MemoryBlocks::kHugePage;

const ReleaseCase kReleaseCases[] = {
    {"one_byte_in_ordinary_pages", 16 * kPage, false, 1},
    {"up_to_the_byte_before_a_page_ends", 16 * kPage, false, kPage - 1},
    {"a_whole_page", 16 * kPage, false, kPage},
    {"one_byte_into_the_next_page", 16 * kPage, false, kPage + 1},
    {"one_byte_in_a_huge_page", kHuge, true, 1},
    {"into_the_middle_of_a_huge_page", kHuge, true, kHuge / 2 + 17},
    {"all_but_the_last_byte_of_a_huge_page", kHuge, true, kHuge - 1},
    {"a_whole_huge_page_of_two", 2 * kHuge, true, kHuge},
    {"nothing_of_a_huge_page", kHuge, true, 0},
};

} // namespace

class ReleaseTest : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P(ReleaseTest, KeepsTheBytesWritten)
{
    const ReleaseCase &c = GetParam();
    MemoryBlocks::Block block = MemoryBlocks::allocate(c.size, c.huge);
    ASSERT_NE(block.get(), nullptr);
    for (qsizetype i = 0; i < c.size; ++i)
        block[size_t(i)] = char('a' + i % 23);
    MemoryBlocks::releaseAfter(block.get(), c.used, c.size);
    for (qsizetype i = 0; i < c.used; ++i)
        ASSERT_EQ(block[size_t(i)], char('a' + i % 23)) << i;
    // What was given back may be written again, as memory that is the block's still.
    std::memset(block.get() + c.used, 'z', size_t(c.size - c.used));
    EXPECT_EQ(std::count(block.get() + c.used, block.get() + c.size, 'z'), c.size - c.used);
}

INSTANTIATE_TEST_SUITE_P(Table, ReleaseTest, ::testing::ValuesIn(kReleaseCases), CaseName());
