#include "TestSupport.h"
#include "analysis/Global_Unit.h"
#include "analysis/Statistics.h"
#include "report/HtmlReport.h"

#include <QRegularExpression> // for QRegularExpression
#include <QXmlStreamReader>   // for QXmlStreamReader

#include <gtest/gtest.h>

namespace {

const QStringList kSections{u"zusammenfassung"_qs, u"verteilung"_qs, u"jahre"_qs,        u"wochentage"_qs,
                            u"monate"_qs,          u"kalender"_qs,   u"kalendertage"_qs, u"meilensteine"_qs};

FindStatistics statisticsOf(const QStringList &dates)
{
    TStringList list;
    list.SetDuplicates(TStringList::Duplicates::Accept);
    list.SetSorted(true);
    for (const QString &d : dates)
        list.Add(d);
    return computeStatistics(list);
}

RunSummary summary(const QString &finder, const QString &queryName)
{
    return RunSummary{u"funde.gpx"_qs,         u"144"_qs, queryName, finder, u"6"_qs, u"2"_qs,
                      {u"1\t3"_qs, u"3\t1"_qs}};
}

// What a browser would make of the page, read as XML: the page is written to be well-formed.
struct ParsedPage
{
    QString error;
    QStringList sectionIds;
    QStringList elements;
    QStringList attributes;
    QString h1;
    QString subtitle;
};

ParsedPage parse(const QByteArray &page)
{
    ParsedPage parsed;
    QXmlStreamReader xml(page);
    QString *collecting = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            parsed.elements.append(xml.name().toString());
            for (const QXmlStreamAttribute &a : xml.attributes())
                parsed.attributes.append(a.name().toString());
            if (xml.name() == u"section")
                parsed.sectionIds.append(xml.attributes().value(QLatin1String("id")).toString());
            collecting = xml.name() == u"h1" ? &parsed.h1
                         : xml.name() == u"p" && xml.attributes().value(QLatin1String("class")) == u"sub"
                             ? &parsed.subtitle
                             : nullptr;
        } else if (xml.isCharacters() && collecting) {
            *collecting += xml.text();
        } else if (xml.isEndElement()) {
            collecting = nullptr;
        }
    }
    if (xml.hasError())
        parsed.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return parsed;
}

struct PageCase
{
    const char *name;
    QString finder;
    QString queryName;
    QStringList dates;
    QString shownFinder; // when it differs from `finder`
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class HtmlReportTest : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(HtmlReportTest, IsWellFormedSelfContainedAndComplete)
{
    const PageCase &c = GetParam();
    const QByteArray page = htmlReport(summary(c.finder, c.queryName), statisticsOf(c.dates));
    const ParsedPage parsed = parse(page);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();

    EXPECT_EQ(parsed.sectionIds, kSections);
    EXPECT_EQ(parsed.h1, u"Funde von "_qs + (c.shownFinder.isNull() ? c.finder : c.shownFinder));
    EXPECT_EQ(parsed.subtitle, c.queryName);
    // Nothing runs and nothing is fetched: no script, no event handler, no source or link to follow.
    for (const char *element : {"script", "link", "img", "iframe", "object", "a"})
        EXPECT_FALSE(parsed.elements.contains(QString::fromLatin1(element))) << element;
    for (const QString &attribute : parsed.attributes) {
        EXPECT_FALSE(attribute.startsWith(u"on") || attribute == u"src" || attribute == u"href")
            << attribute.toStdString();
    }
    EXPECT_FALSE(page.contains("url(")) << "a style sheet that fetches";
    const QString text = QString::fromUtf8(page);
    const QRegularExpression web(u"https?:[^\"]*"_qs);
    for (auto it = web.globalMatch(text); it.hasNext();)
        EXPECT_EQ(it.next().captured(), u"http://www.w3.org/2000/svg"_qs);
}

const PageCase kPageCases[] = {
    {"HostileNamesStayText",
     u"4711 - <script>alert(\"x\")</script> & Co"_qs,
     u"Funde & <b>mehr</b> 'hier'"_qs,
     {u"2024-03-15"_qs, u"2024-04-02"_qs, u"2024-04-02"_qs},
     {}},
    {"CharactersXmlForbidsReplaced",
     u"4711 - A\u0001B"_qs + QChar(0xD800) + u"C\U0001F600\uFFFF"_qs,
     u"Q"_qs,
     {u"2024-03-15"_qs},
     u"4711 - A\uFFFDB\uFFFDC\U0001F600\uFFFD"_qs},
    {"NoDatedFind", u"4711 - Hans"_qs, u"Leer"_qs, {u""_qs, u"2024-13-01"_qs}, {}},
    {"SeveralYears",
     u"4711 - Hans"_qs,
     u"Meine Funde"_qs,
     {u"2019-12-31"_qs, u"2020-02-29"_qs, u"2024-01-01"_qs, u"2024-07-14"_qs},
     {}},
};

INSTANTIATE_TEST_SUITE_P(HtmlReport, HtmlReportTest, ::testing::ValuesIn(kPageCases), CaseName());

TEST(HtmlReportCalendar, HasASquarePerDayOfEveryYearWithFinds)
{
    const QByteArray page =
        htmlReport(summary(u"4711 - Hans"_qs, u"Q"_qs),
                   statisticsOf({u"2023-12-30"_qs, u"2023-12-30"_qs, u"2023-12-30"_qs, u"2024-04-02"_qs}));
    // 2023 and 2024, a leap year; each square one day with its title.
    EXPECT_EQ(page.count("<rect x="), 365 + 366);
    EXPECT_TRUE(page.contains("<title>2023-12-30: 3 Funde</title>"));
    EXPECT_TRUE(page.contains("<title>2024-04-02: 1 Fund</title>"));
    EXPECT_TRUE(page.contains("<title>2024-01-01: kein Fund</title>"));
    EXPECT_TRUE(page.contains("<title>2024-12-31: kein Fund</title>"));
    EXPECT_FALSE(page.contains("<title>2025-") || page.contains("<title>2022-")) << "a day of another year";
}

TEST(HtmlReportCalendar, TwentyYearsOfDailyFindsStayUnderTwoMegabytes)
{
    QStringList dates;
    int k = 0;
    for (QDate d(2005, 1, 1); d.year() < 2025; d = d.addDays(1)) {
        for (int n = 0; n <= k % 4; ++n)
            dates.append(d.toString(Qt::ISODate));
        ++k;
    }
    const QByteArray page = htmlReport(summary(u"4711 - Hans"_qs, u"Q"_qs), statisticsOf(dates));
    EXPECT_EQ(page.count("<rect x="), 7305);
    EXPECT_LT(page.size(), 2'000'000);
}

// What the page shows of given dates: texts it must hold and texts it must not.
struct ContentCase
{
    const char *name;
    QStringList dates;
    QStringList present;
    QStringList absent;
};

void PrintTo(const ContentCase &c, std::ostream *os)
{
    *os << c.name;
}

class HtmlReportContent : public ::testing::TestWithParam<ContentCase>
{
};

TEST_P(HtmlReportContent, ShowsWhatTheDatesGive)
{
    const QString page =
        QString::fromUtf8(htmlReport(summary(u"4711 - Hans"_qs, u"Q"_qs), statisticsOf(GetParam().dates)));
    for (const QString &text : GetParam().present)
        EXPECT_TRUE(page.contains(text)) << "missing: " << text.toStdString();
    for (const QString &text : GetParam().absent)
        EXPECT_FALSE(page.contains(text)) << "present: " << text.toStdString();
}

// Days of 1, 2, 3, 4 and 100 finds: by quartiles the four shades go 1, 1, 2, 3, 4; a scale up to the largest
// day would leave the four small days in the palest.
QStringList quartileDays()
{
    QStringList dates;
    const int finds[] = {1, 2, 3, 4, 100};
    for (int day = 0; day < 5; ++day)
        dates += QStringList(finds[day], QDate(2024, 1, day + 1).toString(Qt::ISODate));
    return dates;
}

// One find in each year from 1980 to 2024: 45 years with finds, five more than the calendars show.
QStringList oneFindAYear()
{
    QStringList dates;
    for (int year = 1980; year <= 2024; ++year)
        dates.append(QDate(year, 6, 1).toString(Qt::ISODate));
    return dates;
}

INSTANTIATE_TEST_SUITE_P(
    htmlReport, HtmlReportContent,
    ::testing::Values(
        ContentCase{"CalendarShadesGoByQuartiles",
                    quartileDays(),
                    {u"class=\"h1\"><title>2024-01-01: 1 Fund</title>"_qs,
                     u"class=\"h1\"><title>2024-01-02: 2 Funde</title>"_qs,
                     u"class=\"h2\"><title>2024-01-03: 3 Funde</title>"_qs,
                     u"class=\"h3\"><title>2024-01-04: 4 Funde</title>"_qs,
                     u"class=\"h4\"><title>2024-01-05: 100 Funde</title>"_qs,
                     u"class=\"h0\"><title>2024-01-06: kein Fund</title>"_qs},
                    {}},
        ContentCase{"CalendarDayGridMarksTheDaysFound",
                    {u"2024-02-29"_qs, u"2023-03-01"_qs, u"2024-03-01"_qs},
                    {u"<td class=\"l3\" title=\"29. Februar: 1 Fund\"></td>"_qs,
                     u"<td class=\"l3\" title=\"1. März: 2 Funde\"></td>"_qs,
                     u"<td class=\"l0\" title=\"2. März: kein Fund\"></td>"_qs,
                     u"Kalendertage: 2 von 366"_qs},
                    {}},
        ContentCase{"YearsWithoutFindLeftOut",
                    {u"2019-05-01"_qs, u"2021-05-01"_qs},
                    {u"<tr><th>2019</th>"_qs, u"<tr><th>2021</th>"_qs,
                     u"Jahre ohne Fund sind ausgelassen."_qs, u"<title>2019-05-01: 1 Fund</title>"_qs},
                    {u"<tr><th>2020</th>"_qs, u"<title>2020-"_qs}},
        ContentCase{"CalendarsOfTheFortyLatestYears",
                    oneFindAYear(),
                    {u"Die Kalender der 5 frühesten Jahre mit Funden sind ausgelassen."_qs,
                     u"<title>1985-01-01: kein Fund</title>"_qs, u"<title>2024-06-01: 1 Fund</title>"_qs},
                    {u"<title>1984-"_qs, u"<title>1980-"_qs}}),
    CaseName());

} // namespace
