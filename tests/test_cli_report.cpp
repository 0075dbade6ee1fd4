#include "TestSupport.h"
#include "analysis/Statistics.h"
#include "cli/Report.h"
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

} // namespace
