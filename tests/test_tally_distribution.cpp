/*
 * Tests the two stages that turn sorted find dates into a table of how many days had how many
 * finds. tallyPerDay reads DateList and writes one line per day to LineList and the bare count to
 * DayCountList. buildDistribution reads DayCountList, counts into CountTable and shows the rows
 * that are not zero in the view. State is carried from stage to stage and from run to run in
 * SharedState, so several tests leave old contents behind on purpose.
 */
#include "GpxFixture.h"
#include "analysis/DayTally.h"
#include "analysis/Distribution.h"
#include "platform/RunError.h"

#include <gtest/gtest.h>

namespace {

struct TallyCase
{
    const char *name;
    QStringList arrivals; // in the order the scan adds them
    QStringList lines;
};

class TallyTest : public ::testing::TestWithParam<TallyCase>
{
};

TEST_P(TallyTest, GivesOneLinePerDay)
{
    SharedState state;
    state.createLists();
    state.DateList->SetDuplicates(TStringList::Duplicates::Accept);
    state.DateList->SetSorted(true);
    for (const QString &date : GetParam().arrivals)
        state.DateList->Add(date);
    // Leftovers in both output lists: the stage has to replace them, or they would show up in the
    // comparisons below.
    state.LineList->Add(u"a line of the file"_qs);
    state.DayCountList->Add(u"99"_qs);

    tallyPerDay(state);

    EXPECT_EQ(entriesOf(*state.LineList), GetParam().lines);
    QStringList counts;
    // The count is what follows the tab, so "2024-01-01\t2" gives "2" and the table need not list
    // the counts separately.
    for (const QString &line : GetParam().lines)
        counts.append(line.section(u'\t', 1));
    EXPECT_EQ(entriesOf(*state.DayCountList), counts);
}

const QString d1 = QStringLiteral("2024-01-01"), d2 = QStringLiteral("2024-02-01");

// Runs are cut by exact text although the sorting ignores case. The arrivals "x", "X", "x" compare
// equal and stand newest first, so no two neighbours are identical and three lines of 1 result.
INSTANTIATE_TEST_SUITE_P(
    Cases, TallyTest,
    ::testing::Values(
        TallyCase{"empty", {}, {}}, TallyCase{"single", {d1}, {d1 + u"\t1"_qs}},
        TallyCase{"first_day_twice", {d1, d1, d2}, {d1 + u"\t2"_qs, d2 + u"\t1"_qs}},
        TallyCase{"last_day_twice", {d2, d1, d2}, {d1 + u"\t1"_qs, d2 + u"\t2"_qs}},
        TallyCase{"one_day_many", {d1, d1, d1, d1, d1}, {d1 + u"\t5"_qs}},
        TallyCase{"arrival_order_does_not_matter", {d2, d1}, {d1 + u"\t1"_qs, d2 + u"\t1"_qs}},
        TallyCase{"empty_dates_first_as_one_run", {d1, QString(), QString()}, {u"\t2"_qs, d1 + u"\t1"_qs}},
        TallyCase{
            "letter_case_splits_runs", {u"x"_qs, u"X"_qs, u"x"_qs}, {u"x\t1"_qs, u"X\t1"_qs, u"x\t1"_qs}}),
    CaseName());

struct DistributionCase
{
    const char *name;
    QStringList dayCounts;
    QStringList lines;
};

class DistributionTest : public ::testing::TestWithParam<DistributionCase>
{
};

// Whatever was counted, the table ends up with 1999 rows in use, row r holding the number r + 1,
// and zeros in the rest up to 2048.
void expectCompleteTable(const SharedState &state)
{
    EXPECT_EQ(state.CountTableUsed, 1999);
    EXPECT_EQ(state.CountTableCapacity, 2048);
    // An assertion and not an expectation, because the loops below would index past the end of a
    // shorter table.
    ASSERT_EQ(state.CountTable.size(), 2048u);
    for (size_t r = 0; r < 1999; ++r)
        EXPECT_EQ(state.CountTable[r][0], qint32(r + 1));
    for (size_t r = 1999; r < 2048; ++r)
        EXPECT_EQ(state.CountTable[r], (std::array<qint32, 2>{0, 0}));
}

TEST_P(DistributionTest, CountsDaysPerNumberOfFinds)
{
    SharedState state;
    state.createLists();
    for (const QString &count : GetParam().dayCounts)
        state.DayCountList->Add(count);
    ReportView view;

    buildDistribution(state, view);

    EXPECT_EQ(view.pane(RunView::Pane::RichEdit3), GetParam().lines);
    // The label shows the number of rows, not of days: the counts 3, 1, 3, 2, 3 make five days but
    // three rows.
    EXPECT_EQ(view.label(RunView::Label::lblTage), QString::number(GetParam().lines.size()));
    expectCompleteTable(state);
}

// 1999 falls on the last row in use; larger counts have no row and are left out without an error.
INSTANTIATE_TEST_SUITE_P(Cases, DistributionTest,
                         ::testing::Values(DistributionCase{"no_day", {}, {}},
                                           DistributionCase{"one_day_one_find", {u"1"_qs}, {u"1\t1"_qs}},
                                           DistributionCase{"ascending_whatever_the_order",
                                                            {u"3"_qs, u"1"_qs, u"3"_qs, u"2"_qs, u"3"_qs},
                                                            {u"1\t1"_qs, u"2\t1"_qs, u"3\t3"_qs}},
                                           DistributionCase{"largest_counted", {u"1999"_qs}, {u"1999\t1"_qs}},
                                           DistributionCase{
                                               "beyond_largest_left_out", {u"2000"_qs, u"5000"_qs}, {}}),
                         CaseName());

// The first run fills the rows for 1 and 7. After the second, row 0 must read 1 and 0: the number
// stays, the old count of 3 is gone.
TEST(Distribution, ASecondRunShowsOnlyItsOwnRows)
{
    SharedState state;
    state.createLists();
    ReportView first;
    for (const char16_t *count : {u"1", u"1", u"1", u"7"})
        state.DayCountList->Add(QString::fromUtf16(count));
    buildDistribution(state, first);

    state.DayCountList->Clear();
    state.DayCountList->Add(u"2"_qs);
    ReportView second;
    buildDistribution(state, second);

    EXPECT_EQ(second.pane(RunView::Pane::RichEdit3), QStringList{u"2\t1"_qs});
    EXPECT_EQ(state.CountTable[0], (std::array<qint32, 2>{1, 0}));
    expectCompleteTable(state);
}

// The failing run gets a table that a full run has filled, which tells untouched contents from
// freshly written ones. The error at "zwei" must come before anything reaches the view.
TEST(Distribution, ACountThatIsNoNumberEndsTheStageBeforeAnyRow)
{
    SharedState state;
    state.createLists();
    ReportView view;
    for (const char16_t *count : {u"4", u"1"})
        state.DayCountList->Add(QString::fromUtf16(count));
    buildDistribution(state, view); // leaves a full table behind

    state.DayCountList->Clear();
    for (const char16_t *count : {u"1", u"zwei", u"3"})
        state.DayCountList->Add(QString::fromUtf16(count));
    ReportView failing;
    try {
        buildDistribution(state, failing);
        ADD_FAILURE() << "no error";
    } catch (const RunError &e) {
        EXPECT_TRUE(e.message().contains(u"„zwei“")) << e.what();
    }
    // The failed run leaves a table cut down to one row with none in use. That row still holds 1
    // and 1, because the earlier run counted one day with one find.
    EXPECT_EQ(state.CountTableUsed, 0);
    EXPECT_EQ(state.CountTableCapacity, 1);
    ASSERT_EQ(state.CountTable.size(), 1u);
    EXPECT_EQ(state.CountTable[0],
              (std::array<qint32, 2>{1, 1})); // the earlier run's first row, not yet rewritten
    EXPECT_TRUE(failing.pane(RunView::Pane::RichEdit3).isEmpty());
    // Null and not "0": the label was never set, whereas a run without any day sets it to "0".
    EXPECT_TRUE(failing.label(RunView::Label::lblTage).isNull());
}

} // namespace
