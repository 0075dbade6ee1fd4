/*
 * Runs small GPX texts through RunFixture and checks what the window would show: the name cut from
 * the third line, the finder, and the dates and number of the counted logs. gpx::header() fills
 * positions 0 to 9, so a line appended to it lands on position 10, the first one that the searches
 * for finder and logs look at. Tests that need a line just before that limit drop the last header
 * line. A fixture can run several files in turn, and the finder carries over from one run to the
 * next, so the order of runs matters.
 */
#include "GpxFixture.h"
#include "analysis/Scan.h"

#include <gtest/gtest.h>

using Label = RunView::Label;
using Pane = RunView::Pane;

namespace {

struct NameCase
{
    const char *name;
    const char16_t *line;
    const char16_t *expected;
};

class QueryNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(QueryNameTest, CutsTheThirdLine)
{
    RunFixture f;
    f.run(gpx::bytes(gpx::header(QString::fromUtf16(GetParam().line))));
    EXPECT_TRUE(f.error.isNull()) << f.error.toStdString();
    EXPECT_EQ(f.label(Label::lblPQ), QString::fromUtf16(GetParam().expected));
}

// With a start tag, the spaces around the line go first and then six characters, the length of
// "<name>", wherever the tag stands. A leading tab is not trimmed and counts as one of the six, so
// the ">" is left over; "xy" pushes the cut two characters to the left and leaves "e>". Without a
// start tag nothing is cut at the front.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryNameTest,
    ::testing::Values(
        NameCase{"indented_with_spaces", u"    <name>Meine Funde</name>", u"Meine Funde"},
        NameCase{"tab_survives_trimming", u"\t<name>Meine Funde</name>", u">Meine Funde"},
        NameCase{"six_characters_go_whatever_they_are", u"xy<name>Meine Funde</name>", u"e>Meine Funde"},
        NameCase{"no_tag_gives_the_trimmed_line", u"  Funde 2024  ", u"Funde 2024"},
        NameCase{"no_start_tag_cut_before_end_tag", u"Funde</name>rest", u"Funde"},
        NameCase{"only_spaces", u"     ", u""}, NameCase{"empty_element", u"<name></name>", u""},
        NameCase{"references_decoded", u"<name>Berg &amp; Tal &#228;</name>", u"Berg & Tal \u00E4"}),
    CaseName());

struct FinderCase
{
    const char *name;
    const char16_t *line;
    const char16_t *id;
    const char16_t *finder;
    const char16_t *label; // as the window shows it
};

class FinderTest : public ::testing::TestWithParam<FinderCase>
{
};

TEST_P(FinderTest, TakesIdAndNameFromTheLine)
{
    RunFixture f;
    f.run(gpx::bytes(gpx::header() << QString::fromUtf16(GetParam().line)));
    // Id and name are checked apart from the label, because the joined text alone does not show
    // where one ends and the other begins.
    EXPECT_EQ(f.state.FinderId, QString::fromUtf16(GetParam().id));
    EXPECT_EQ(f.state.FinderName, QString::fromUtf16(GetParam().finder));
    EXPECT_EQ(f.label(Label::lblFinder), QString::fromUtf16(GetParam().label));
}

// In these rows the name starts two characters after the last quote, which normally skips the
// quote and the ">". With one quote that skips `"4` and leaves "711>Hans". With none, the position
// -1 plus 2 gives 1, so only the "<" is dropped. The id is empty unless both quotes are there.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinderTest,
    ::testing::Values(FinderCase{"exported", u"  <groundspeak:finder id=\"4711\">Hans</groundspeak:finder>",
                                 u"4711", u"Hans", u"4711 - Hans"},
                      FinderCase{"no_text", u"<groundspeak:finder id=\"4711\"></groundspeak:finder>", u"4711",
                                 u"", u"4711 - "},
                      FinderCase{"no_quote", u"<groundspeak:finder>Hans</groundspeak:finder>", u"",
                                 u"groundspeak:finder>Hans", u" - groundspeak:finder>Hans"},
                      FinderCase{"one_quote", u"<groundspeak:finder id=\"4711>Hans</groundspeak:finder>", u"",
                                 u"711>Hans", u" - 711>Hans"},
                      FinderCase{
                          "references_decoded",
                          u"<groundspeak:finder id=\"1&amp;2\">M&#252;ller &amp; Co</groundspeak:finder>",
                          u"1&2", u"M\u00FCller & Co", u"1&2 - M\u00FCller & Co"}),
    CaseName());

TEST(FinderSearch, StartsAtTheEleventhLineAndTakesTheFirst)
{
    const QString early = gpx::finderLine(u"1"_qs, u"Früh"_qs);
    QStringList nine = gpx::header();
    nine.removeLast(); // the finder lands on position 9
    RunFixture f;
    // This run has to come first: after a run that found a finder, the label would keep it and not
    // show the bare separator.
    f.run(gpx::bytes(QStringList(nine) << early));
    EXPECT_EQ(f.label(Label::lblFinder), u" - "_qs);
    f.run(gpx::bytes(gpx::header() << early << gpx::finderLine(u"2"_qs, u"Spät"_qs)));
    EXPECT_EQ(f.label(Label::lblFinder), u"1 - Früh"_qs);
}

// Both runs share one fixture, since a new one would start without a finder and could not show
// that the second run leaves the first one's in place.
TEST(FinderSearch, AFileWithoutFinderKeepsTheEarlierOne)
{
    RunFixture f;
    f.run(gpx::bytes(gpx::header() << gpx::finderLine(u"4711"_qs, u"Hans"_qs)));
    f.run(gpx::bytes(gpx::header()));
    EXPECT_EQ(f.label(Label::lblFinder), u"4711 - Hans"_qs);
}

struct LogCase
{
    const char *name;
    QStringList body; // the lines from position 10 on
    // Expected in ascending order, whatever the order in the file. The size is also the expected
    // count, so a counted log with an empty date needs an entry of its own: {QString()} means one
    // find, {} means none.
    QStringList dates;
};

class LogScanTest : public ::testing::TestWithParam<LogCase>
{
};

TEST_P(LogScanTest, CountsTheFindLogs)
{
    RunFixture f;
    f.run(gpx::bytes(gpx::header() + GetParam().body));
    // Stops here on a failed run, whose pane and count would say nothing about the scan.
    ASSERT_TRUE(f.error.isNull()) << f.error.toStdString();
    EXPECT_EQ(f.pane(Pane::RichEdit1), GetParam().dates);
    EXPECT_EQ(f.label(Label::lblAnz), QString::number(GetParam().dates.size()));
}

const QString kStart = QStringLiteral("<groundspeak:log id=\"9\">");

// A log counts when the line after its start has the date tag and the line after that a counted
// type, matched with its letter case. The date is the text from the tag to the first "T", so
// "07.03.2024 Tag" keeps its space and a date without "T" becomes empty but still counts. In the
// last case the second line is both the date of the first log and the start of another, whose date
// and type follow on lines three and four; a scan that jumped over a log's lines would miss it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogScanTest,
    ::testing::Values(
        LogCase{"counted_types",
                gpx::log(u"2024-03-01T10:00:00Z"_qs) + gpx::log(u"2024-03-02T10:00:00Z"_qs, u"Attended"_qs) +
                    gpx::log(u"2024-03-03T10:00:00Z"_qs, u"Webcam Photo Taken"_qs),
                {u"2024-03-01"_qs, u"2024-03-02"_qs, u"2024-03-03"_qs}},
        LogCase{"other_types_and_letter_case",
                gpx::log(u"2024-03-01T1"_qs, u"Didn't find it"_qs) +
                    gpx::log(u"2024-03-01T1"_qs, u"found it"_qs) +
                    gpx::log(u"2024-03-01T1"_qs, u"Found It"_qs),
                {}},
        LogCase{"dates_sorted_duplicates_kept",
                gpx::log(u"2024-05-01T1"_qs) + gpx::log(u"2023-01-01T1"_qs) + gpx::log(u"2024-05-01T2"_qs),
                {u"2023-01-01"_qs, u"2024-05-01"_qs, u"2024-05-01"_qs}},
        LogCase{"counted_type_after_another_on_its_line",
                {kStart, gpx::dateLine(u"2024-03-01T1"_qs),
                 gpx::typeLine(u"Write note"_qs) + gpx::typeLine(u"Webcam Photo Taken"_qs)},
                {u"2024-03-01"_qs}},
        LogCase{"date_without_time_is_empty", gpx::log(u"2024-03-01"_qs), {QString()}},
        LogCase{"no_date_tag_not_counted",
                {kStart, u"<date>2024-03-01T1</date>"_qs, gpx::typeLine(u"Found it"_qs), u"x"_qs},
                {}},
        LogCase{"date_and_type_swapped",
                {kStart, gpx::typeLine(u"Found it"_qs), gpx::dateLine(u"2024-03-01T1"_qs)},
                {}},
        LogCase{"text_after_date_tag_up_to_first_T",
                {kStart, u"x<groundspeak:date>07.03.2024 Tag</groundspeak:date>"_qs,
                 gpx::typeLine(u"Found it"_qs)},
                {u"07.03.2024 "_qs}},
        LogCase{"log_lines_are_not_skipped",
                {kStart, gpx::dateLine(u"2024-01-01T1"_qs) + kStart,
                 gpx::typeLine(u"Found it"_qs) + gpx::dateLine(u"2024-02-02T1"_qs),
                 gpx::typeLine(u"Attended"_qs)},
                {u"2024-01-01"_qs, u"2024-02-02"_qs}}),
    CaseName());

TEST(LogScan, StartsAtTheEleventhLine)
{
    QStringList nine = gpx::header();
    nine.removeLast();
    RunFixture f;
    // The date and type lines still fall on positions 10 and 11, inside the searched range, but
    // without their log start they count for nothing.
    f.run(gpx::bytes(nine + gpx::log(u"2024-03-01T1"_qs))); // log start on position 9
    EXPECT_EQ(f.label(Label::lblAnz), u"0"_qs);
    f.run(gpx::bytes(gpx::header() + gpx::log(u"2024-03-01T1"_qs)));
    EXPECT_EQ(f.label(Label::lblAnz), u"1"_qs);
}

} // namespace
