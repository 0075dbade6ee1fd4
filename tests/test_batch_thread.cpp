#include "TestSupport.h"
#include "platform/BatchThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#ifdef __unix__
#include <sys/resource.h>
#endif

namespace {

// A batch of numbers; the work writes them down in the order it sees them.
struct Numbers
{
    std::vector<int> values;
    void clear() { values.clear(); }
    friend void swap(Numbers &a, Numbers &b) noexcept { a.values.swap(b.values); }
};

struct BatchCase
{
    const char *name;
    int batches;   // handed over one after another, each of one number, its index
    int failingAt; // the batch whose work throws, or -1
    bool finishes; // whether finish() is called, or the thread is only destroyed
};
FUNDTAGE_PRINT_CASE_BY_NAME(BatchCase)

// More batches than the ring holds, so that the caller waits for the thread; a failure with batches handed
// after it, which must not leave the caller waiting for room; the thread destroyed with batches waiting.
const BatchCase kBatchCases[] = {
    {"more_batches_than_slots_all_worked_off_in_order", 50, -1, true},
    {"error_in_the_first_batch", 50, 0, true},
    {"error_with_many_batches_handed_after_it", 50, 7, true},
    {"error_in_the_last_batch_thrown_by_finish", 5, 4, true},
    {"destroyed_with_batches_waiting", 50, -1, false},
};

} // namespace

class BatchThreadTest : public ::testing::TestWithParam<BatchCase>
{
};

// The work sees the batches in the order they were handed over, each once; an error ends it, is thrown in
// the caller at a later hand-over or at finish(), and nothing waits for ever on either side.
TEST_P(BatchThreadTest, WorksOffInOrderAndCarriesItsError)
{
    const BatchCase &c = GetParam();
    std::vector<int> seen; // the thread's alone until it has ended
    bool thrown = false;
    {
        auto thread = BatchThread<Numbers>::start([&](Numbers &batch) {
            for (const int n : batch.values) {
                if (n == c.failingAt)
                    throw std::runtime_error("Arbeit misslungen");
                seen.push_back(n);
            }
        });
        ASSERT_TRUE(thread);
        Numbers batch;
        try {
            for (int b = 0; b < c.batches; ++b) {
                batch.values = {b};
                thread->handOver(batch);
                EXPECT_TRUE(batch.values.empty()) << "batch " << b << " came back with numbers";
            }
            if (c.finishes)
                thread->finish();
        } catch (const std::runtime_error &e) {
            thrown = true;
            EXPECT_STREQ(e.what(), "Arbeit misslungen");
        }
    }
    EXPECT_EQ(thrown, c.failingAt >= 0);
    // What the thread worked off is the batches from the first on, up to the failing one.
    const int worked = c.failingAt >= 0 ? c.failingAt : c.finishes ? c.batches : int(seen.size());
    std::vector<int> expected;
    for (int b = 0; b < worked; ++b)
        expected.push_back(b);
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, BatchThreadTest, ::testing::ValuesIn(kBatchCases), CaseName());

#ifdef __unix__
// Under any limit of the address space the caller does the work itself, as it did before there was a thread:
// the thread's stack and memory arena must not make a run fail that fits in the limit without them. The
// limit here is the largest below none at all, which no allocation of the test reaches.
TEST(BatchThreadStart, NotUnderALimitOfTheAddressSpace)
{
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    if (before.rlim_cur != RLIM_INFINITY || before.rlim_max != RLIM_INFINITY)
        GTEST_SKIP() << "the test runs under a limit of the address space already";
    const rlimit limited{RLIM_INFINITY - 1, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    const bool started = BatchThread<Numbers>::start([](Numbers &) {}) != nullptr;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_FALSE(started);
    EXPECT_TRUE(BatchThread<Numbers>::start([](Numbers &) {}) != nullptr);
}
#endif
