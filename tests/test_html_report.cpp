#include "TestSupport.h"
#include "analysis/Global_Unit.h"
#include "analysis/Statistics.h"
#include "report/HtmlReport.h"

#include <QDir>               // for QDir
#include <QFile>              // for QFile
#include <QRegularExpression> // for QRegularExpression
#include <QTemporaryDir>      // for QTemporaryDir
#include <QXmlStreamReader>   // for QXmlStreamReader

#include <gtest/gtest.h>

#include <functional>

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
    return ComputeStatistics(list);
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
    const QByteArray page = HtmlReport(summary(c.finder, c.queryName), statisticsOf(c.dates));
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
        HtmlReport(summary(u"4711 - Hans"_qs, u"Q"_qs),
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
    const QByteArray page = HtmlReport(summary(u"4711 - Hans"_qs, u"Q"_qs), statisticsOf(dates));
    EXPECT_EQ(page.count("<rect x="), 7305);
    EXPECT_LT(page.size(), 2'000'000);
}

// ---- Writing the page

struct WriteCase
{
    const char *name;
    // Prepares the folder and gives the path to write to.
    std::function<QString(const QDir &)> target;
    bool written;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class WriteReportTest : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(WriteReportTest, WritesWholeOrReportsInGerman)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().target(QDir(dir.path()));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString error = WriteReportFile(path, QByteArray("<p>neu</p>"));

    if (GetParam().written) {
        EXPECT_TRUE(error.isNull()) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("<p>neu</p>"));
    } else {
        EXPECT_TRUE(error.contains(u"Der Bericht „"_qs + QDir::toNativeSeparators(path) + u"“"_qs))
            << error.toStdString();
    }
    // No temporary file is left beside it.
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (GetParam().written && !before.contains(QFileInfo(path).fileName()))
        after.removeOne(QFileInfo(path).fileName());
    EXPECT_EQ(after, before);
}

const WriteCase kWriteCases[] = {
    {"NewFile", [](const QDir &d) { return d.filePath(u"bericht.html"_qs); }, true},
    {"ReplacesALongerReport",
     [](const QDir &d) {
         QFile old(d.filePath(u"bericht.html"_qs));
         if (old.open(QIODevice::WriteOnly))
             old.write(QByteArray(100000, 'x'));
         return old.fileName();
     },
     true},
    {"MissingFolder", [](const QDir &d) { return d.filePath(u"fehlt/bericht.html"_qs); }, false},
    {"TargetIsAFolder",
     [](const QDir &d) {
         d.mkdir(u"bericht.html"_qs);
         return d.filePath(u"bericht.html"_qs);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(HtmlReport, WriteReportTest, ::testing::ValuesIn(kWriteCases), CaseName());

} // namespace
