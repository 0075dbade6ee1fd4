#include "GpxFixture.h"
#include "TestSupport.h"
#include "analysis/CacheStatistics.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "cli/TextReport.h"
#include "platform/FileName.h"
#include "platform/TStringList.h"
#include "report/Figures.h"
#include "report/ReportPieces.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A run without a dated find: every figure there is none of shows as a dash, the counts as 0, and the seven
// weekdays are listed all the same.
TEST(StatisticsText, ARunWithoutDatedFindsShowsDashesAndZeros)
{
    TStringList dates;
    dates.Add(u"kein Datum"_qs);
    const QByteArray expected =
        "Statistik:\n"
        "Funde mit Datum: 0\n"
        "Funde ohne gültiges Datum: 1\n"
        "Fundtage: 0\n"
        "Erster Fund: –\n"
        "Letzter Fund: –\n"
        "Zeitraum: 0 Tage\n"
        "Funde je Fundtag: 0,00\n"
        "Funde je Tag im Zeitraum: 0,00\n"
        "Bester Tag: –\n"
        "Längste Serie: –\n"
        "Aktuelle Serie: –\n"
        "Längste Pause: –\n"
        "Kalendertage: 0 von 366\n"
        "Funde pro Jahr:\n"
        "Funde pro Wochentag:\n"
        "Mo\t0\nDi\t0\nMi\t0\nDo\t0\nFr\t0\nSa\t0\nSo\t0\n"
        "Meilensteine:\n"
        "Herausforderungen:\n"
        "Kalender: jeder Tag des Jahres\t0 Runden, 1. Runde: 0 von 366; es fehlen 01-01, "
        "01-02, 01-03, 01-04, 01-05, 01-06, 01-07, 01-08, 01-09, 01-10, 01-11, 01-12, "
        "01-13, 01-14, 01-15, 01-16, 01-17, 01-18, 01-19, 01-20, 01-21, 01-22, 01-23, "
        "01-24 und 342 weitere\n";
    EXPECT_EQ(statisticsText(computeStatistics(dates)), expected);
}

// Thousands of types, each row escaped, written in pieces of a bounded size as they are made: every row once,
// in order, where the rows of one list span several pieces.
TEST(StatisticsText, ListOfManyTypesInBoundedPieces)
{
    CacheStatistics c;
    QByteArray rows = "Cachetypen:\n";
    for (int i = 0; i < 12000; ++i) {
        c.cacheTypes.emplace_back(u"Typ\t"_qs + QString::number(i), i + 1);
        rows += "Typ\\t" + QByteArray::number(i) + '\t' + numberText(i + 1).toUtf8() + '\n';
    }
    c.countries.emplace_back(QString(), 1);
    FindStatistics figures;
    figures.caches = std::make_shared<const CacheStatistics>(c);
    ReportPieces report;
    appendStatisticsText(report, std::make_shared<const FindStatistics>(figures));

    const WrittenReport written = writtenInPieces(report);
    EXPECT_TRUE(written.all);
    ASSERT_GT(rows.size(), 2 * ReportPieces::kPiece);
    EXPECT_TRUE(written.bytes.contains(rows + "Behältergrößen:\n"));
    EXPECT_LE(written.largestPiece, ReportPieces::kPiece + 100);
}

// Numbers from four digits on are grouped by points (years and dates are not numbers of that kind), and a
// list of tied days names five of them.
TEST(StatisticsText, GroupsThousandsAndNamesFiveTiedDays)
{
    TStringList dates;
    dates.SetDuplicates(TStringList::Duplicates::Accept);
    dates.SetSorted(true);
    for (int day = 0; day < 1200; ++day)
        dates.Add(QDate(2020, 1, 1).addDays(day).toString(Qt::ISODate));
    const QString text = QString::fromUtf8(statisticsText(computeStatistics(dates)));
    for (
        const QString &line :
        {u"\nFunde mit Datum: 1.200\n"_qs, u"\nZeitraum: 1.200 Tage\n"_qs,
         u"\nBester Tag: 1 Fund am 2020-01-01, 2020-01-02, 2020-01-03, 2020-01-04, 2020-01-05 und 1.195 weitere\n"_qs,
         u"\nLängste Serie: 1.200 Tage, 2020-01-01 bis 2023-04-14\n"_qs,
         u"\nAktuelle Serie: 1.200 Tage, 2020-01-01 bis 2023-04-14\n"_qs, u"\n2020\t366\n"_qs,
         u"\n1.000\t2022-09-26\n"_qs, u"\nKalendertage: 366 von 366\n"_qs,
         // The years 2020 to 2023 hold 29 February once, every other day three or four times.
         u"\nKalender: jeder Tag des Jahres\t1 Runde, 2. Runde: 365 von 366; es fehlen 02-29\n"_qs})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
}

// A query name longer than a piece of the report as it is written goes out from the view's text, escaped as
// it is escaped whole: a pair of surrogates where a piece would end stays one character, and each piece's
// controls are escaped.
TEST(TextReport, WritesALongQueryNameAsItShowsItWhole)
{
    const QString name = acrossReportPieces(u"ab\n\x1B[2J\t\u00F6 "_qs, u"\U0001F600"_qs);
    ReportView view;
    view.setLabel(RunView::Label::lblPQ, name);
    const QByteArray report = textReport(u"f.gpx"_qs, view, QString()).whole();
    EXPECT_TRUE(report.contains("\nPocket Query: " + shownText(name).toUtf8() + "\nFinder: \n"));
}

// A text of the file that would forge a line or a column of the report, or send the terminal a command, goes
// into the text report and the statistics escaped, as a file name does.
struct ForgeCase
{
    const char *name;
    QStringList lines; // after the header and a cache's first lines, before its logs
    QString queryName;
    QString date;
    const char16_t *shown;
};
FUNDTAGE_PRINT_CASE_BY_NAME(ForgeCase)

class TextReportForge : public ::testing::TestWithParam<ForgeCase>
{
};

TEST_P(TextReportForge, ShowsTextsOfTheFileEscaped)
{
    const ForgeCase &c = GetParam();
    QStringList lines = gpx::header(u"  <name>"_qs + c.queryName + u"</name>"_qs);
    lines += {u"  <wpt lat=\"50.1\" lon=\"8.6\">"_qs, u"    <name>GC1</name>"_qs,
              u"    <groundspeak:cache id=\"1\" available=\"True\" archived=\"False\">"_qs};
    lines += c.lines;
    lines += gpx::log(c.date);
    lines += {u"    </groundspeak:cache>"_qs, u"  </wpt>"_qs, u"</gpx>"_qs};
    RunFixture run;
    run.run(gpx::bytes(lines));
    ASSERT_TRUE(run.error.isNull()) << run.error.toStdString();
    const QString out = QString::fromUtf8(
        textReport(run.path, run.view, QString()).whole() + '\n' +
        statisticsText(withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches)));
    EXPECT_TRUE(out.contains(QString::fromUtf16(c.shown))) << out.toStdString();
    EXPECT_FALSE(out.contains(u'\x1B'));
    EXPECT_FALSE(out.contains(u"\nCaches: 999"_qs));
    // Every row of the statistics has one TAB at most: a label and its value.
    for (const QString &line : out.split(u'\n'))
        EXPECT_LE(line.count(u'\t'), 1) << line.toStdString();
}

const QString kField = u"      <groundspeak:%1>%2</groundspeak:%1>"_qs;
const QString kForged = u"X&#10;Caches: 999&#10;Tage: 42&#27;[2J"_qs;
const QString kDate = u"2024-05-01T10:00:00Z"_qs;

INSTANTIATE_TEST_SUITE_P(
    Table, TextReportForge,
    ::testing::Values(
        ForgeCase{"query_name", {}, kForged, kDate, u"Pocket Query: X\\nCaches: 999\\nTage: 42\\x1B[2J\n"},
        ForgeCase{
            "date_with_escape", {}, u"Q"_qs, u"2024-05-01\x1B[2JT10:00:00Z"_qs, u"\n2024-05-01\\x1B[2J\t1\n"},
        ForgeCase{"date_with_c1_control",
                  {},
                  u"Q"_qs,
                  u"2024-05-01\u009BT10:00:00Z"_qs,
                  u"Funddaten:\n2024-05-01\\x9B\n"},
        ForgeCase{"cache_name_in_the_extremes",
                  {kField.arg(u"name"_qs, u"Meteora&#10;Caches: 999&#27;[2J"_qs)},
                  u"Q"_qs,
                  kDate,
                  u"Meteora\\nCaches: 999\\x1B[2J"},
        ForgeCase{"owner",
                  {u"      <groundspeak:owner id=\"7\">Pick&#9;99&#10;Caches: 999</groundspeak:owner>"_qs},
                  u"Q"_qs,
                  kDate,
                  u"\nPick\\t99\\nCaches: 999\t1\n"},
        ForgeCase{"type",
                  {kField.arg(u"type"_qs, u"Tradi&#9;7&#10;Caches: 999"_qs)},
                  u"Q"_qs,
                  kDate,
                  u"\nTradi\\t7\\nCaches: 999\t1\n"},
        ForgeCase{"country",
                  {kField.arg(u"country"_qs, u"Land&#9;7&#27;[2J"_qs)},
                  u"Q"_qs,
                  kDate,
                  u"\nLand\\t7\\x1B[2J\t1\n"}),
    CaseName());

} // namespace
