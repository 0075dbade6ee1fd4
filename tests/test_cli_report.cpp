#include "TestSupport.h"
#include "analysis/Statistics.h"
#include "platform/TStringList.h"
#include "report/Figures.h"

#include <gtest/gtest.h>

namespace {

// A run without a dated find: every figure there is none of shows as a dash, the counts as 0, and the seven
// weekdays are listed all the same.
TEST(StatisticsText, ARunWithoutDatedFindsShowsDashesAndZeros)
{
    TStringList dates;
    dates.Add(u"kein Datum"_qs);
    const QByteArray expected = "Statistik:\n"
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
                                "Längste Pause: –\n"
                                "Kalendertage: 0 von 366\n"
                                "Funde pro Jahr:\n"
                                "Funde pro Wochentag:\n"
                                "Mo\t0\nDi\t0\nMi\t0\nDo\t0\nFr\t0\nSa\t0\nSo\t0\n"
                                "Meilensteine:\n";
    EXPECT_EQ(statisticsText(computeStatistics(dates)), expected);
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
         u"\nLängste Serie: 1.200 Tage, 2020-01-01 bis 2023-04-14\n"_qs, u"\n2020\t366\n"_qs,
         u"\n1.000\t2022-09-26\n"_qs, u"\nKalendertage: 366 von 366\n"_qs})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
}

} // namespace
