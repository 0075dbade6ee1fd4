#include "TestSupport.h"
#include "report/ReportPieces.h"

#include <QByteArray> // for QByteArray

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr qsizetype kPiece = ReportPieces::kPiece;

// The bytes a generator makes: `size` of them, counting up, so that a piece lost, doubled or out of order
// shows.
QByteArray madeBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// A generator of madeBytes(size) in steps of `step` bytes, as a figure writes entry after entry; `steps`
// counts the steps it has made.
ReportPieces::Generate generated(qsizetype size, qsizetype step, int *steps = nullptr)
{
    return [=](PieceSink &sink) {
        const QByteArray all = madeBytes(size);
        QByteArray out;
        for (qsizetype at = 0; at < size; at += step) {
            if (steps)
                ++*steps;
            out += all.mid(at, step);
            sink.spill(out);
        }
        sink.give(out);
    };
}

struct GeneratedCase
{
    const char *name;
    qsizetype size;
    qsizetype step;
};
FUNDTAGE_PRINT_CASE_BY_NAME(GeneratedCase)

class GeneratedPiece : public ::testing::TestWithParam<GeneratedCase>
{
};

// Between bytes made at once, with a copy of the report beside it: every byte once, in order, each time the
// report is written, and in pieces of a bounded size however long the whole.
TEST_P(GeneratedPiece, GivesItsBytesInBoundedPieces)
{
    const GeneratedCase &c = GetParam();
    ReportPieces report(QByteArray("vorher|"));
    report.appendGenerated(generated(c.size, c.step));
    report += QByteArrayView("|nachher");
    ReportPieces copy;
    copy += report;
    const QByteArray expected = "vorher|" + madeBytes(c.size) + "|nachher";

    for (const ReportPieces *r : {&report, &copy}) {
        for (int time = 0; time < 2; ++time) {
            const WrittenReport written = writtenInPieces(*r);
            EXPECT_TRUE(written.all);
            EXPECT_EQ(written.bytes, expected);
            EXPECT_LT(written.largestPiece, kPiece + c.step);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GeneratedPiece,
                         ::testing::Values(GeneratedCase{"nothing", 0, 1},
                                           GeneratedCase{"one_byte_short_of_a_piece", kPiece - 1, 1},
                                           GeneratedCase{"a_piece", kPiece, 1},
                                           GeneratedCase{"a_byte_over_a_piece", kPiece + 1, 1},
                                           GeneratedCase{"steps_that_overrun_a_piece", 3 * kPiece + 5, 1000},
                                           GeneratedCase{"one_step_of_several_pieces", 3 * kPiece + 5,
                                                         3 * kPiece + 5}),
                         CaseName());

// A writer that refuses the second piece (a reader gone, a full disk) stops the generator there: write()
// says so, and the steps after that piece are never made.
TEST(GeneratedPiece, StopsWhereTheWriterRefuses)
{
    int steps = 0;
    ReportPieces report;
    report.appendGenerated(generated(10 * kPiece, 1024, &steps));
    report += QByteArrayView("danach");
    const int stepsToMake = steps; // made once in appendGenerated()
    ASSERT_EQ(stepsToMake, 10 * kPiece / 1024);

    steps = 0;
    std::vector<qsizetype> taken;
    EXPECT_FALSE(report.write([&](QByteArrayView bytes) {
        taken.push_back(bytes.size());
        return taken.size() < 2;
    }));
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_EQ(steps, 2 * kPiece / 1024);
}

} // namespace
