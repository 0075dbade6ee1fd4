/*
 * Checks the page that htmlReport writes from a RunSummary and a FindStatistics: its sections and
 * links, the figures and shades, the distribution chart, the style sheet and the German wording.
 * Most tests make their input with summary() and statisticsOf(), then either search the page for
 * literal text or take it apart with parse(), distributionChart() or styleSheet(). One test runs a
 * whole GPX text through RunFixture instead, so that the warning and the page are drawn from the
 * same facts. The last table checks the small text functions on their own.
 */
#include "GpxFixture.h"
#include "TestSupport.h"
#include "analysis/Global_Unit.h"
#include "analysis/Statistics.h"
#include "report/CacheNames.h"
#include "report/HtmlReport.h"
#include "report/Markup.h"
#include "report/RunSummary.h"

#include <QRegularExpression> // for QRegularExpression
#include <QXmlStreamReader>   // for QXmlStreamReader

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// In the order of the page, since the ids are compared as a list. When there are warnings, the
// section hinweise comes before these.
const QStringList kSections{
    u"ueberblick"_qs,   u"herausforderungen"_qs, u"zusammenfassung"_qs, u"verteilung"_qs,
    u"jahre"_qs,        u"wochentage"_qs,        u"monate"_qs,          u"kalender"_qs,
    u"kalendertage"_qs, u"meilensteine"_qs};

// A date stands in the list once for each of its finds, so duplicates must be accepted: without
// that, three finds on one day would count as one. Both settings are made before the first Add, so
// that they hold for every date. ISO dates sorted as text are also in order of time.
FindStatistics statisticsOf(const QStringList &dates)
{
    TStringList list;
    list.SetDuplicates(TStringList::Duplicates::Accept);
    list.SetSorted(true);
    for (const QString &d : dates)
        list.Add(d);
    return computeStatistics(list);
}

// The figures are fixed and do not follow the dates given to statisticsOf, so a test must not
// expect the two to agree. A distribution line is a number of finds, a tab and the number of days
// with that many: here three days of one find and one day of three, six finds in all.
RunSummary summary(const QString &finderName, const QString &queryName)
{
    return RunSummary{u"funde.gpx"_qs,
                      u"144"_qs,
                      queryName,
                      u"4711 - "_qs + finderName,
                      u"6"_qs,
                      u"2"_qs,
                      {u"1\t3"_qs, u"3\t1"_qs},
                      u"4711"_qs,
                      finderName,
                      {},
                      {}};
}

// What a browser would make of the page, read as XML: the page is written to be well-formed.
struct ParsedPage
{
    QString error;
    QStringList sectionIds;
    QStringList links; // the href of each link
    QStringList elements;
    QStringList attributes;
    QString h1;
    QString subtitle;
};

// The reader resolves entities, so h1 and subtitle hold the text as a user reads it and can be
// compared with the unescaped names. An error ends the loop as the end of the page does; the other
// fields then cover only the part before it.
ParsedPage parse(const QByteArray &page)
{
    ParsedPage parsed;
    QXmlStreamReader xml(page);
    QString *collecting = nullptr;
    int depth = 0, collectingDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            parsed.elements.append(xml.name().toString());
            for (const QXmlStreamAttribute &a : xml.attributes())
                parsed.attributes.append(a.name().toString());
            if (xml.name() == u"a")
                parsed.links.append(xml.attributes().value(QLatin1String("href")).toString());
            if (xml.name() == u"section")
                parsed.sectionIds.append(xml.attributes().value(QLatin1String("id")).toString());
            // While a text is being collected, an inner element must not change the target, so the
            // text of a name inside its own element still goes to the heading. Otherwise each new
            // element sets collectingDepth, which does no harm as long as collecting is null.
            if (!collecting) {
                collecting = xml.name() == u"h1" ? &parsed.h1
                             : xml.name() == u"p" && xml.attributes().value(QLatin1String("class")) == u"sub"
                                 ? &parsed.subtitle
                                 : nullptr;
                collectingDepth = depth;
            }
        } else if (xml.isCharacters() && collecting) {
            *collecting += xml.text();
        } else if (xml.isEndElement()) {
            // The depth is compared before it is lowered, so it is the one at which the closing
            // element opened. With h1 at depth 3 and an element at 4 inside it, the inner end
            // compares 4 with 3 and collecting goes on; the end of h1 compares 3 with 3 and stops
            // it.
            if (depth-- == collectingDepth)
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
    QString finderName;
    QString queryName;
    QStringList dates;
    // Null, as {} gives it, means the same as finderName; the test asks isNull(), so an empty but
    // non-null text would be expected literally.
    QString shownName; // when it differs from `finderName`
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as the type. It names the case in a failure message.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class HtmlReportTest : public ::testing::TestWithParam<PageCase>
{
};

// A page that is not well-formed ends the test at once, because every later check reads the lists
// that parse() filled and could pass on a part of them.
TEST_P(HtmlReportTest, IsWellFormedSelfContainedAndComplete)
{
    const PageCase &c = GetParam();
    const QByteArray page = htmlReport(summary(c.finderName, c.queryName), statisticsOf(c.dates));
    const ParsedPage parsed = parse(page);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();

    EXPECT_EQ(parsed.sectionIds, kSections);
    // The name first, the id beside it.
    EXPECT_EQ(parsed.h1,
              u"Funde von "_qs + (c.shownName.isNull() ? c.finderName : c.shownName) + u" (4711)"_qs);
    EXPECT_EQ(parsed.subtitle, c.queryName);
    // Nothing runs and nothing is fetched: no script, no event handler, no source, and no link but the table
    // of contents', one to each section after the glance at the figures, in the page's order.
    for (const char *element : {"script", "link", "img", "iframe", "object"})
        EXPECT_FALSE(parsed.elements.contains(QString::fromLatin1(element))) << element;
    for (const QString &attribute : parsed.attributes)
        EXPECT_FALSE(attribute.startsWith(u"on") || attribute == u"src") << attribute.toStdString();
    // mid(1) leaves out the first section, which has no entry in the table of contents. The
    // expected links come from the ids just read, so this checks the links against the page
    // itself, order included.
    QStringList linked;
    for (const QString &id : parsed.sectionIds.mid(1))
        linked.append(u'#' + id);
    EXPECT_EQ(parsed.links, linked);
    EXPECT_FALSE(page.contains("url(")) << "a style sheet that fetches";
    const QString text = QString::fromUtf8(page);
    // The match runs up to the next quotation mark. The only web address allowed is the SVG
    // namespace, which is a name and is not fetched.
    const QRegularExpression web(u"https?:[^\"]*"_qs);
    for (auto it = web.globalMatch(text); it.hasNext();)
        EXPECT_EQ(it.next().captured(), u"http://www.w3.org/2000/svg"_qs);
}

// In the second case U+0001, the lone surrogate and U+FFFF each become U+FFFD, while the complete
// pair of U+1F600 has to survive. In the third neither an empty date nor month 13 is a real date,
// and the page must still have all its sections. The last puts markup and a surrogate pair where a
// long text is cut into pieces, since escaping a piece at a time must give the same as escaping
// the whole.
const PageCase kPageCases[] = {
    {"HostileNamesStayText",
     u"<script>alert(\"x\")</script> & Co"_qs,
     u"Funde & <b>mehr</b> 'hier'"_qs,
     {u"2024-03-15"_qs, u"2024-04-02"_qs, u"2024-04-02"_qs},
     {}},
    {"CharactersXmlForbidsReplaced",
     u"A\u0001B"_qs + QChar(0xD800) + u"C\U0001F600\uFFFF"_qs,
     u"Q"_qs,
     {u"2024-03-15"_qs},
     u"A\uFFFDB\uFFFDC\U0001F600\uFFFD"_qs},
    {"NoDatedFind", u"Hans"_qs, u"Leer"_qs, {u""_qs, u"2024-13-01"_qs}, {}},
    {"SeveralYears",
     u"Hans"_qs,
     u"Meine Funde"_qs,
     {u"2019-12-31"_qs, u"2020-02-29"_qs, u"2024-01-01"_qs, u"2024-07-14"_qs},
     {}},
    // Markup in every piece of a query name written in pieces, and a pair of surrogates where one ends.
    {"LongQueryNameWrittenInPieces",
     u"Hans"_qs,
     acrossReportPieces(u"<b>&amp; \"\u00F6\" ' "_qs, u"\U0001F600"_qs),
     {u"2024-03-15"_qs},
     {}},
};

INSTANTIATE_TEST_SUITE_P(HtmlReport, HtmlReportTest, ::testing::ValuesIn(kPageCases), CaseName());

// The count works because only the calendar squares are written with x as the first attribute of
// their rect; a bar or any other rectangle written that way would add to it. The title texts cover
// the plural, the singular and a day without finds.
TEST(HtmlReportCalendar, HasASquarePerDayOfEveryYearWithFinds)
{
    const QByteArray page =
        htmlReport(summary(u"Hans"_qs, u"Q"_qs),
                   statisticsOf({u"2023-12-30"_qs, u"2023-12-30"_qs, u"2023-12-30"_qs, u"2024-04-02"_qs}));
    // 2023 and 2024, a leap year; each square one day with its title.
    EXPECT_EQ(page.count("<rect x="), 365 + 366);
    EXPECT_TRUE(page.contains("<title>30.12.2023: 3 Funde</title>"));
    EXPECT_TRUE(page.contains("<title>02.04.2024: 1 Fund</title>"));
    EXPECT_TRUE(page.contains("<title>01.01.2024: kein Fund</title>"));
    EXPECT_TRUE(page.contains("<title>31.12.2024: kein Fund</title>"));
    EXPECT_FALSE(page.contains("<title>2025-") || page.contains("<title>2022-")) << "a day of another year";
}

// 2005 to 2024 are 20 years with five leap days, 20 * 365 + 5 = 7305 squares. The days take 1, 2,
// 3 and 4 finds in turn, so the squares differ in shade and title. Two million bytes leave fewer
// than 274 for each square even if the rest of the page took none, so a longer title or attribute
// there weighs heavily.
TEST(HtmlReportCalendar, TwentyYearsOfDailyFindsStayUnderTwoMegabytes)
{
    QStringList dates;
    int k = 0;
    for (QDate d(2005, 1, 1); d.year() < 2025; d = d.addDays(1)) {
        for (int n = 0; n <= k % 4; ++n)
            dates.append(d.toString(Qt::ISODate));
        ++k;
    }
    const QByteArray page = htmlReport(summary(u"Hans"_qs, u"Q"_qs), statisticsOf(dates));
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

// The texts are searched literally, so the expected pieces depend on the order of attributes and
// on the escaping. A change of markup alone breaks them even if the page looks the same.
TEST_P(HtmlReportContent, ShowsWhatTheDatesGive)
{
    const QString page =
        QString::fromUtf8(htmlReport(summary(u"Hans"_qs, u"Q"_qs), statisticsOf(GetParam().dates)));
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
    // A day's finds are made by repeating its date, from 1 January with one find to 5 January with
    // 100. The weekdays run from Monday to Friday, which the count of images in the access test
    // relies on.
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

// The day grid shades by years, not finds: 2 March has two finds in one year and gets l1, 1 March
// has two in two years and gets l2. A legend range starts one above the range before, hence 5–100
// although no day has 5. For the months, a quarter of 676 is 169, rounded up to 170, which gives
// the limits 170, 340 and 510. Seven equally good days name five and count two. Of 45 years the
// five up to 1984 lose their calendar, so 1985 is the first shown.
INSTANTIATE_TEST_SUITE_P(
    htmlReport, HtmlReportContent,
    ::testing::Values(
        ContentCase{"CalendarShadesGoByQuartiles",
                    quartileDays(),
                    {u"class=\"h1\" role=\"img\"><title>01.01.2024: 1 Fund</title>"_qs,
                     u"class=\"h1\" role=\"img\"><title>02.01.2024: 2 Funde</title>"_qs,
                     u"class=\"h2\" role=\"img\"><title>03.01.2024: 3 Funde</title>"_qs,
                     u"class=\"h3\" role=\"img\"><title>04.01.2024: 4 Funde</title>"_qs,
                     u"class=\"h4\" role=\"img\"><title>05.01.2024: 100 Funde</title>"_qs,
                     u"class=\"h0\" role=\"img\"><title>06.01.2024: kein Fund</title>"_qs},
                    {}},
        ContentCase{
            "CalendarDayGridShadesByYearsFound",
            {u"2024-02-29"_qs, u"2023-03-01"_qs, u"2024-03-01"_qs, u"2024-03-02"_qs, u"2024-03-02"_qs},
            {u"<td class=\"l1\" title=\"29. Februar: 1 Fund in 1 Jahr\"></td>"_qs,
             u"<td class=\"l2\" title=\"1. März: 2 Funde in 2 Jahren\"></td>"_qs,
             u"<td class=\"l1\" title=\"2. März: 2 Funde in 1 Jahr\"></td>"_qs,
             u"<td class=\"l0 miss\" title=\"3. März: kein Fund – fehlt für die 1. Runde\"></td>"_qs,
             u"Kalendertage: 3 von 366"_qs,
             u"Jahre mit Fund:<span class=\"sw l0\"></span>0<span class=\"sw l1\"></span>1<span "
             "class=\"sw l2\"></span>2</p>"_qs},
            {}},
        ContentCase{
            "LegendsGiveTheRangeOfEachShade",
            quartileDays(),
            {u"Funde am Tag:<span class=\"sw l0\"></span>0<span class=\"sw l1\"></span>1–2<span "
             "class=\"sw l2\"></span>3<span class=\"sw l3\"></span>4<span class=\"sw l4\"></span>5–100</p>"_qs},
            {}},
        // 573 and 676 finds in a month in one shade, which quartiles would part by the months between them;
        // 170 and 171 on either side of the first step of a quarter of the best month, rounded up; the
        // legend gives the steps' numbers.
        ContentCase{"MonthShadesOnALinearScale",
                    QStringList(573, u"2024-01-10"_qs) + QStringList(676, u"2024-02-10"_qs) +
                        QStringList(170, u"2024-03-10"_qs) + QStringList(171, u"2024-04-10"_qs),
                    {u"<td class=\"l4\" title=\"Januar 2024: 573 Funde\">573</td>"_qs,
                     u"<td class=\"l4\" title=\"Februar 2024: 676 Funde\">676</td>"_qs,
                     u"<td class=\"l1\" title=\"März 2024: 170 Funde\">170</td>"_qs,
                     u"<td class=\"l2\" title=\"April 2024: 171 Funde\">171</td>"_qs,
                     u"<td class=\"l0\" title=\"Mai 2024: 0 Funde\"></td>"_qs,
                     u"Funde im Monat:<span class=\"sw l0\"></span>0<span class=\"sw l1\"></span>1–170<span "
                     "class=\"sw l2\"></span>171–340<span class=\"sw l3\"></span>341–510<span class=\"sw "
                     "l4\"></span>511–676</p>"_qs},
                    {}},
        ContentCase{"ThousandsSeparated",
                    QStringList(1000, u"2024-05-05"_qs),
                    {u"<th>Funde mit Datum</th><td>1.000</td>"_qs, u"<li><b>1.000.</b>"_qs,
                     u"<title>05.05.2024: 1.000 Funde</title>"_qs, u"<title>2024: 1.000 Funde</title>"_qs},
                    {u">1000<"_qs}},
        ContentCase{
            "BestDayNamesFiveDatesUnbroken",
            {u"2024-01-01"_qs, u"2024-01-02"_qs, u"2024-01-03"_qs, u"2024-01-04"_qs, u"2024-01-05"_qs,
             u"2024-01-06"_qs, u"2024-01-07"_qs},
            {u"<th>Bester Tag</th><td>1 Fund am <span class=\"nw\">01.01.2024</span>, "
             "<span class=\"nw\">02.01.2024</span>, <span class=\"nw\">03.01.2024</span>, "
             "<span class=\"nw\">04.01.2024</span>, <span class=\"nw\">05.01.2024</span> und 2 weitere</td>"_qs},
            {u"2024-01-06</span> und"_qs}},
        ContentCase{"YearsWithoutFindLeftOut",
                    {u"2019-05-01"_qs, u"2021-05-01"_qs},
                    {u"<tr><th>2019</th>"_qs, u"<tr><th>2021</th>"_qs,
                     u"Jahre ohne Fund sind ausgelassen."_qs, u"<title>01.05.2019: 1 Fund</title>"_qs},
                    {u"<tr><th>2020</th>"_qs, u"<title>2020-"_qs}},
        ContentCase{"CalendarsOfTheFortyLatestYears",
                    oneFindAYear(),
                    {u"Die Kalender der 5 frühesten Jahre mit Funden sind ausgelassen."_qs,
                     u"<title>01.01.1985: kein Fund</title>"_qs, u"<title>01.06.2024: 1 Fund</title>"_qs},
                    {u"<title>1984-"_qs, u"<title>1980-"_qs}}),
    CaseName());

// The days the distribution leaves out are one list, which the warning and the page's note name alike:
// also a day whose date is no real date (2,000 finds dated 2024-13-01), of which the statistics know
// nothing.
TEST(HtmlReportDistribution, NamesTheDaysItLeavesOutAsTheWarningDoes)
{
    QStringList lines = gpx::header();
    for (const char *day : {"2024-05-05", "2024-05-06", "2024-13-01"}) {
        // One day stays a single find below the limit of 2000, so the test fails if the limit
        // shifts by one in that direction; the other two meet it exactly.
        const int finds = QByteArrayView(day) == "2024-05-06" ? 1999 : 2000;
        for (int i = 0; i < finds; ++i)
            lines += gpx::log(QString::fromLatin1(day) + u"T10:00:00Z"_qs);
    }
    lines += u"</gpx>"_qs;
    RunFixture run;
    run.run(gpx::bytes(lines));
    ASSERT_TRUE(run.error.isNull()) << run.error.toStdString();
    const QString named = u"2024-05-05 mit 2000 Funden, 2024-13-01 mit 2000 Funden"_qs;
    EXPECT_EQ(runWarnings(run.state.facts),
              QStringList{u"Tage mit 2000 oder mehr Funden fehlen in der Verteilung: "_qs + named + u'.'});
    // The page takes the omitted days from the facts, not from the statistics. The real date
    // appears in German form, while 2024-13-01 cannot be converted and keeps its spelling.
    const QString page = QString::fromUtf8(
        htmlReport(summaryOf(run.path, run.view, finderParts(run.state, run.view), run.state.facts),
                   computeStatistics(*run.state.DateList)));
    EXPECT_TRUE(page.contains(u"Nicht in der Verteilung, die bis 1.999 Funde an einem Tag reicht: 2 Tage "
                              "(<span class=\"nw\">05.05.2024</span> mit 2000 Funden, <span "
                              "class=\"nw\">2024-13-01</span> mit 2000 Funden)."_qs))
        << page.toStdString();
}

// ---- The distribution chart

// The chart of the distribution section as a reader sees it: the labels under its axis from left to right
// (a range's two lines joined), and its bars' titles, with the figure above each bar; the titles of the bars
// drawn as grouped (outlined), and the x of the dashed line that parts them from the others.
struct DistributionChart
{
    QStringList axisLabels;
    QStringList barTitles;
    QStringList valueLabels;
    QStringList groupedTitles;
    // Below zero means that no dashed line was drawn.
    double separatorX = -1;
    // The title can serve as the key because each bar stands for a different count or range.
    std::map<QString, double> barX; // each bar's left edge by its title
};

DistributionChart distributionChart(const QByteArray &page)
{
    DistributionChart chart;
    QXmlStreamReader xml(page);
    bool inside = false;
    // SVG coordinates grow downwards, so a label below the axis has the larger y. The reader
    // relies on the grid lines coming before the texts: while this is still -1, the figures above
    // the bars would pass for axis labels.
    double axisY = -1;
    // The map keeps its keys sorted, which gives the labels from left to right whatever order the
    // page writes them in. Two lines of one label share their x and are joined by appending to the
    // same entry.
    std::map<double, QString> byX; // labels under the axis by their x
    QString element;
    double textX = 0, textY = 0, rectX = 0;
    bool grouped = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.isStartElement() && xml.name() == u"section")
            inside = a.value(QLatin1String("id")) == u"verteilung";
        if (!inside)
            continue;
        if (xml.isStartElement()) {
            // Remembers which element the next characters belong to. Each end tag clears it, so
            // that white space between elements is not taken for a title or a label.
            element = xml.name().toString();
            if (element == u"rect" && a.value(QLatin1String("role")) == u"img") {
                grouped = a.value(QLatin1String("class")) == u"b g";
                rectX = a.value(QLatin1String("x")).toDouble();
            }
            if (element == u"line" && a.value(QLatin1String("class")) == u"sep")
                chart.separatorX = a.value(QLatin1String("x1")).toDouble();
            // The first grid line is the one of 0, the base of the bars.
            if (element == u"line" && a.value(QLatin1String("class")) == u"gl" && axisY < 0)
                axisY = a.value(QLatin1String("y1")).toDouble();
            // Labels and figures carry no class; a text with one is skipped by forgetting its
            // element before its characters arrive.
            if (element == u"text" && a.value(QLatin1String("class")).isEmpty()) {
                textX = a.value(QLatin1String("x")).toDouble();
                textY = a.value(QLatin1String("y")).toDouble();
            } else if (element == u"text") {
                element.clear(); // an axis title
            }
        } else if (xml.isCharacters() && element == u"title") {
            // A title belongs to the bar opened last, whose x and grouping are still held from its
            // start tag. This needs the title to stand inside its rect.
            chart.barTitles.append(xml.text().toString());
            chart.barX[chart.barTitles.back()] = rectX;
            if (grouped)
                chart.groupedTitles.append(xml.text().toString());
        } else if (xml.isCharacters() && element == u"text") {
            // The value axis stands left of every bar; the figures above the bars and the labels below.
            if (textX > 70 && textY > axisY)
                byX[textX] += xml.text().toString();
            else if (textX > 70)
                chart.valueLabels.append(xml.text().toString());
        } else if (xml.isEndElement()) {
            element.clear();
        }
    }
    for (const auto &[x, label] : byX)
        chart.axisLabels.append(label);
    return chart;
}

struct DistributionCase
{
    const char *name;
    QStringList distribution;
    QStringList axisLabels;
    QStringList barTitles;
    // Empty unless given, so a chart made of single counts need not mention ranges; the test then
    // also demands that there is no dashed line.
    QStringList groupedTitles = {};
};
FUNDTAGE_PRINT_CASE_BY_NAME(DistributionCase)

class HtmlReportDistribution : public ::testing::TestWithParam<DistributionCase>
{
};

// Every count at its place, a missing one as a gap, a long tail in labelled ranges; every bar with its title
// and its figure.
TEST_P(HtmlReportDistribution, DrawsTheCountsAsAScale)
{
    // Only the distribution matters for this chart; the one date given to statisticsOf merely
    // makes the rest of the page possible.
    RunSummary run = summary(u"Hans"_qs, u"Q"_qs);
    run.distribution = GetParam().distribution;
    const DistributionChart chart = distributionChart(htmlReport(run, statisticsOf({u"2024-01-01"_qs})));
    EXPECT_EQ(chart.axisLabels, GetParam().axisLabels);
    EXPECT_EQ(chart.barTitles, GetParam().barTitles);
    EXPECT_EQ(chart.valueLabels.size(), chart.barTitles.size()) << "a bar without its figure";
    // The ranges stand apart: outlined, right of a dashed line that is right of every single count's bar.
    EXPECT_EQ(chart.groupedTitles, GetParam().groupedTitles);
    // The dashed line and the ranges come together or not at all. The comparison further down
    // works both ways: a single count right of the line fails just as a range left of it does.
    ASSERT_EQ(chart.separatorX >= 0, !GetParam().groupedTitles.isEmpty());
    if (chart.separatorX >= 0) {
        for (const auto &[title, x] : chart.barX)
            EXPECT_EQ(x > chart.separatorX, GetParam().groupedTitles.contains(title)) << title.toStdString();
    }
}

// 163 counts from 1 to 1788, one day each but 40 days of one find.
QStringList longTail()
{
    // The days sum to 40 + 161 + 1 = 202, which the bars of the expected chart must share out
    // among them without loss.
    QStringList lines{u"1\t40"_qs};
    for (int n = 2; n <= 162; ++n)
        lines.append(QStringLiteral("%1\t1").arg(n));
    lines.append(u"1788\t1"_qs);
    return lines;
}

// The labels 1 to 30, a count each.
QStringList thirtySingleCounts()
{
    QStringList labels;
    for (int n = 1; n <= 30; ++n)
        labels.append(QString::number(n));
    return labels;
}

// A count without days keeps its label but gets no bar: 4 in the first case, 2 to 29 in the
// second. From 11 on the long tail goes by ranges, so 101–500 holds the counts 101 to 162, 62
// days. The range 501–1.000 is empty and still labelled, which keeps the scale honest, and 1788
// falls into the last one. The days add up: 40 + 9 + 10 + 30 + 50 + 62 + 1 = 202.
INSTANTIATE_TEST_SUITE_P(
    htmlReport, HtmlReportDistribution,
    ::testing::Values(
        DistributionCase{"GapKeepsItsPlace",
                         {u"1\t3"_qs, u"2\t2"_qs, u"3\t1"_qs, u"5\t1"_qs, u"6\t1"_qs},
                         {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs},
                         {u"1 Fund an einem Tag: 3 Tage"_qs, u"2 Funde an einem Tag: 2 Tage"_qs,
                          u"3 Funde an einem Tag: 1 Tag"_qs, u"5 Funde an einem Tag: 1 Tag"_qs,
                          u"6 Funde an einem Tag: 1 Tag"_qs}},
        DistributionCase{"SingleCountsUpToABestDayOfThirty",
                         {u"1\t2"_qs, u"30\t1"_qs},
                         thirtySingleCounts(),
                         {u"1 Fund an einem Tag: 2 Tage"_qs, u"30 Funde an einem Tag: 1 Tag"_qs}},
        DistributionCase{"LongTailInRanges",
                         longTail(),
                         {u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs, u"9"_qs,
                          u"10"_qs, u"11–20"_qs, u"21–50"_qs, u"51–100"_qs, u"101–500"_qs, u"501–1.000"_qs,
                          u"1.001–1.999"_qs},
                         {u"1 Fund an einem Tag: 40 Tage"_qs, u"2 Funde an einem Tag: 1 Tag"_qs,
                          u"3 Funde an einem Tag: 1 Tag"_qs, u"4 Funde an einem Tag: 1 Tag"_qs,
                          u"5 Funde an einem Tag: 1 Tag"_qs, u"6 Funde an einem Tag: 1 Tag"_qs,
                          u"7 Funde an einem Tag: 1 Tag"_qs, u"8 Funde an einem Tag: 1 Tag"_qs,
                          u"9 Funde an einem Tag: 1 Tag"_qs, u"10 Funde an einem Tag: 1 Tag"_qs,
                          u"11–20 Funde an einem Tag: 10 Tage"_qs, u"21–50 Funde an einem Tag: 30 Tage"_qs,
                          u"51–100 Funde an einem Tag: 50 Tage"_qs, u"101–500 Funde an einem Tag: 62 Tage"_qs,
                          u"1.001–1.999 Funde an einem Tag: 1 Tag"_qs},
                         {u"11–20 Funde an einem Tag: 10 Tage"_qs, u"21–50 Funde an einem Tag: 30 Tage"_qs,
                          u"51–100 Funde an einem Tag: 50 Tage"_qs, u"101–500 Funde an einem Tag: 62 Tage"_qs,
                          u"1.001–1.999 Funde an einem Tag: 1 Tag"_qs}}),
    CaseName());

// ---- The summary, the heading and the warnings

TEST(HtmlReportSummary, NamesTheFileOnlyAndSaysWhatItCounts)
{
    RunSummary run = summary(u"Hans"_qs, u"Q"_qs);
    run.lineCount = u"5629988"_qs;
    run.findCount = u"1234"_qs;
    run.warnings = {u"Erster <Hinweis>"_qs, u"Zweiter"_qs};
    // Both kinds of separator are tried on whatever system the test runs, so the folders must be
    // cut off at a slash and at a backslash alike. The user name in the path must not turn up
    // anywhere in the page.
    for (const QString &path : {u"/home/anna/Downloads/funde.gpx"_qs, u"C:\\Users\\anna\\funde.gpx"_qs}) {
        run.file = path;
        const QByteArray bytes = htmlReport(run, statisticsOf({u"2024-01-01"_qs}));
        const QString page = QString::fromUtf8(bytes);
        EXPECT_TRUE(page.contains(u"<th>Datei</th><td><bdi>funde.gpx</bdi></td>"_qs));
        EXPECT_FALSE(page.contains(u"anna"_qs)) << path.toStdString();
        EXPECT_TRUE(page.contains(u"<th>Anzahl Zeilen</th><td>5.629.988</td>"_qs));
        EXPECT_TRUE(page.contains(u"<th>Gezählte Funde</th><td>1.234</td>"_qs));
        EXPECT_TRUE(page.contains(u"<th>Verschiedene Fundzahlen an einem Tag</th><td>2</td>"_qs));
        EXPECT_FALSE(page.contains(u"Caches"_qs) || page.contains(u"Zeilen der Verteilung"_qs));
        // The warnings first, escaped.
        const ParsedPage parsed = parse(bytes);
        EXPECT_EQ(parsed.sectionIds.value(0), u"hinweise"_qs);
        EXPECT_TRUE(
            page.contains(u"<h2>Hinweise</h2><ul><li>Erster &lt;Hinweis&gt;</li><li>Zweiter</li></ul>"_qs));
    }
}

// ---- Screen readers, contrast, print and narrow screens

// Every chart has a name; every image in it, a title as its first child.
TEST(HtmlReportAccess, EveryChartAndBarIsNamed)
{
    QStringList dates = quartileDays();
    dates.append(u"2023-07-01"_qs);
    QXmlStreamReader xml(htmlReport(summary(u"Hans"_qs, u"Q"_qs), statisticsOf(dates)));
    int charts = 0, images = 0;
    // Carries over from one start tag to the next. Texts and end tags are skipped, so the element
    // that opens right after an image has to be its title.
    bool expectTitle = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (expectTitle) {
            EXPECT_EQ(xml.name(), u"title") << "an image without its title";
        }
        expectTitle = xml.attributes().value(QLatin1String("role")) == u"img";
        images += expectTitle ? 1 : 0;
        if (xml.name() == u"svg") {
            ++charts;
            EXPECT_FALSE(xml.attributes().value(QLatin1String("aria-label")).trimmed().isEmpty());
        }
    }
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(charts,
              3 + 2 + 1); // distribution, years, weekdays, a calendar per year, the calendar challenge
    // The terms begin with the two bars of the distribution, two years and six weekdays with
    // finds: Monday to Friday from the days in 2024 and Saturday from 1 July 2023. Then come the
    // squares of 2023 and of the leap year 2024. A change to the dates above or to summary()
    // changes these numbers.
    EXPECT_EQ(images, 2 + 2 + 6 + 365 + 366 + 1);
}

// The page's own style sheet, read as a browser would for what the contrast test needs: the variables of
// each colour scheme, and which variables a rule's background and colour take.
struct StyleSheet
{
    std::map<QString, QString> light;
    std::map<QString, QString> dark;
    QString text;

    QString rule(const QString &selector) const
    {
        // Takes the first place where the selector stands directly before a brace, so it must be
        // spelt as in the sheet, and an earlier rule wins over a later one. In .l0{color:red} the
        // text starts at 0 + 3 + 1 = 4 and has 13 - 0 - 3 - 1 = 9 characters.
        const qsizetype at = text.indexOf(selector + u'{');
        return at < 0 ? QString()
                      : text.mid(at + selector.size() + 1, text.indexOf(u'}', at) - at - selector.size() - 1);
    }
    // The variable a property of the rule names: "--l1" for "background:var(--l1)".
    QString variable(const QString &selector, const QString &property) const
    {
        // The property must follow the start of the rule or a semicolon, so that color does not
        // match within a longer name such as background-color. Without a match, or without the
        // rule, the result is empty.
        const QRegularExpression re(QStringLiteral("(?:^|;)%1:var\\((--[a-z0-9-]+)\\)").arg(property));
        return re.match(rule(selector)).captured(1);
    }
};

StyleSheet styleSheet(const QByteArray &page)
{
    StyleSheet sheet;
    const QString html = QString::fromUtf8(page);
    // 7 is the length of the opening style tag. Line breaks are taken out next, so that a
    // selector, its brace and its declarations can be searched as one run of text.
    const qsizetype from = html.indexOf(u"<style>"_qs) + 7;
    sheet.text = html.mid(from, html.indexOf(u"</style>"_qs) - from).remove(u'\n');
    // Variables are sorted by position: what stands after this rule counts as dark, so light
    // colours have to be set before it. Without the rule the position is -1, everything lands in
    // dark, and the contrast test stops at its check that light is not empty.
    const qsizetype darkAt = sheet.text.indexOf(u"@media (prefers-color-scheme:dark)"_qs);
    const QRegularExpression var(u"(--[a-z0-9-]+):(#[0-9a-f]{3,6})"_qs);
    for (auto it = var.globalMatch(sheet.text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.capturedStart() > darkAt ? sheet.dark : sheet.light)[m.captured(1)] = m.captured(2);
    }
    return sheet;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. A short colour is first
// widened by doubling each digit, #1af to #11aaff, because the loop below reads two digits for
// each channel.
double luminance(QString hex)
{
    if (hex.size() == 4)
        hex = u"#"_qs + hex[1] + hex[1] + hex[2] + hex[2] + hex[3] + hex[3];
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = hex.mid(1 + 2 * i, 2).toInt(nullptr, 16) / 255.0;
        sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The lighter colour goes on top whichever way round the two are given, so the result is at least
// 1. Black and white give 1.05 / 0.05 = 21.
double contrast(const QString &a, const QString &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// WCAG 2.1 AA: 4.5:1 for text, 3:1 for graphics, in either colour scheme.
TEST(HtmlReportStyle, ContrastMeetsWcagAaInBothSchemes)
{
    const StyleSheet sheet =
        styleSheet(htmlReport(summary(u"Hans"_qs, u"Q"_qs), statisticsOf({u"2024-01-01"_qs})));
    ASSERT_FALSE(sheet.light.empty());
    ASSERT_FALSE(sheet.dark.empty());
    for (const auto *scheme : {&sheet.light, &sheet.dark}) {
        const bool dark = scheme == &sheet.dark;
        // Dark only overrides; what it leaves stays light's.
        auto colour = [&](const QString &var) {
            // A variable set in neither scheme makes at() throw, and so does the empty name that
            // variable() returns for a missing rule. A renamed class or variable therefore fails
            // the test instead of passing unchecked.
            const auto it = scheme->find(var);
            return it != scheme->end() ? it->second : sheet.light.at(var);
        };
        // l0 is the shade of a day without finds. The other shades are held against it rather than
        // against the page, since they lie side by side in the grids.
        const QString bg = colour(u"--bg"_qs), l0 = colour(sheet.variable(u".l0"_qs, u"background"_qs));
        EXPECT_GE(contrast(colour(u"--fg"_qs), bg), 4.5) << dark;
        EXPECT_GE(contrast(colour(u"--muted"_qs), bg), 4.5) << dark;
        EXPECT_GE(contrast(colour(u"--fg"_qs), colour(u"--note"_qs)), 4.5) << dark;
        EXPECT_GE(contrast(colour(sheet.variable(u"svg .b"_qs, u"fill"_qs)), bg), 3.0) << dark;
        for (int shade = 1; shade <= 4; ++shade) {
            const QString cls = QStringLiteral(".l%1").arg(shade);
            const QString back = colour(sheet.variable(cls, u"background"_qs));
            EXPECT_GE(contrast(colour(sheet.variable(cls, u"color"_qs)), back), 4.5)
                << dark << " text on " << shade;
            EXPECT_GE(contrast(back, l0), 3.0) << dark << " shade " << shade << " against none";
            // The calendar squares must take the same variable as the table cells of their shade.
            // This is what lets the contrast measured for the cells stand for the squares too.
            EXPECT_EQ(sheet.variable(QStringLiteral("svg .h%1").arg(shade), u"fill"_qs),
                      sheet.variable(cls, u"background"_qs));
        }
    }
}

// Printed on A4 within the page's margins, every chart's text stays at 8 pt or more, and a section or a chart
// does not break across pages.
TEST(HtmlReportStyle, PrintsOnA4WithReadableCharts)
{
    // Finds in 25 years, 2000 to 2024, give the page many bars and calendars, so that its widest
    // charts are put to the test.
    QStringList dates = quartileDays();
    for (int year = 2000; year < 2024; ++year)
        dates.append(QDate(year, 3, 1).toString(Qt::ISODate));
    const QByteArray page = htmlReport(summary(u"Hans"_qs, u"Q"_qs), statisticsOf(dates));
    const StyleSheet sheet = styleSheet(page);
    const QRegularExpression pageRule(u"@page\\{size:A4;margin:(\\d+)mm\\}"_qs);
    const QRegularExpressionMatch m = pageRule.match(sheet.text);
    ASSERT_TRUE(m.hasMatch()) << "no @page for A4";
    const double printableMm = 210 - 2 * m.captured(1).toDouble();
    // CSS counts 96 pixels to the inch of 25.4 mm. With margins of 15 mm, for example, 180 mm
    // remain, about 680 pixels.
    const double printablePx = printableMm / 25.4 * 96;
    const QRegularExpression fontSize(u"font-size:(\\d+)px"_qs);
    // If the rule or its size is missing, the capture is empty and reads as 0, which the next
    // check catches; otherwise every chart would seem to print at 0 pt.
    const double textPx = fontSize.match(sheet.rule(u"svg text"_qs)).captured(1).toDouble();
    ASSERT_GT(textPx, 0);
    EXPECT_TRUE(sheet.text.contains(u"section,svg,table{break-inside:avoid}"_qs));

    const QRegularExpression viewBox(u"<svg [^>]*viewBox=\"0 0 (\\d+) \\d+\""_qs);
    int charts = 0;
    for (auto it = viewBox.globalMatch(QString::fromUtf8(page)); it.hasNext(); ++charts) {
        const double width = it.next().captured(1).toDouble();
        // A chart wider than the paper is scaled down and its text with it, while a narrower one
        // is not enlarged. With 12 px text, a chart 720 wide on 680 px prints at 12 * 680 / 720 *
        // 72 / 96 = 8.5 pt.
        const double printedPt = textPx * std::min(1.0, printablePx / width) * 72 / 96;
        EXPECT_GE(printedPt, 8.0) << "a chart " << width << " wide";
    }
    // Guards the loop above, which would pass without checking a chart if the pattern matched
    // none. The pattern wants a viewBox from 0 0 with whole numbers.
    EXPECT_GE(charts, 3);
}

// A narrow screen scrolls a wide table inside its section rather than cutting it.
TEST(HtmlReportStyle, WideTablesScrollInTheirSection)
{
    const QByteArray page = htmlReport(summary(u"Hans"_qs, u"Q"_qs), statisticsOf({u"2024-01-01"_qs}));
    EXPECT_TRUE(styleSheet(page).rule(u".scroll"_qs).contains(u"overflow-x:auto"_qs));
    const QString html = QString::fromUtf8(page);
    // The two counts must agree, which shows that each table is wrapped. A new table changes both
    // numbers.
    EXPECT_EQ(html.count(u"<table"_qs), 3);
    EXPECT_EQ(html.count(u"<div class=\"scroll\"><table"_qs), 3);
}

} // namespace

// ---- Markup: German dates, isolated names, German cache types and containers

struct MarkupCase
{
    const char *name;
    QString shown;
    QString expected;
};

// This type and its functions stand outside the unnamed namespace, so their names must not be used
// for something different in another source file of the same program.
void PrintTo(const MarkupCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkupTest : public ::testing::TestWithParam<MarkupCase>
{
};

TEST_P(MarkupTest, WritesAsThePageShowsIt)
{
    EXPECT_EQ(GetParam().shown, GetParam().expected);
}

// The functions are called while this array is initialised, before the tests start, so they must
// not rely on anything set up later. A month is its year times 12 plus the month counted from 0:
// 2026 * 12 + 11 is December 2026. U+202E turns the direction of the text after it; the bdi
// element ends its effect with the name, and in a title, which can hold no elements, the isolate
// characters U+2068 and U+2069 do so. Digits touching a date on either side keep it from being
// read as one.
const MarkupCase kMarkupCases[] = {
    {"DateInGermanForm", pageDate(QDate(2026, 12, 7)), u"07.12.2026"_qs},
    {"NoDateADash", pageDate(QDate()), u"–"_qs},
    {"MonthByName", pageMonth(2026 * 12 + 11), u"Dezember 2026"_qs},
    {"FiguresDatesAndMonthsGerman", pageDates(u"3 Funde am 2024-04-02, 4 Funde im Monat 2024-04"_qs),
     u"3 Funde am <span class=\"nw\">02.04.2024</span>, 4 Funde im Monat April 2024"_qs},
    {"NoRealDateKeptWhole", pageDates(u"2024-13-01 mit 2000 Funden"_qs),
     u"<span class=\"nw\">2024-13-01</span> mit 2000 Funden"_qs},
    {"NumbersLikeNoDateKept", pageDates(u"12024-04-021 und 2024-13"_qs), u"12024-04-021 und 2024-13"_qs},
    {"OverrideEndsWithTheName", nameText(u"\u202eGC<1>"_qs), u"<bdi>\u202eGC&lt;1&gt;</bdi>"_qs},
    {"OverrideEndsWithTheNameInATitle", isolatedText(u"\u202eTyp"_qs), u"\u2068\u202eTyp\u2069"_qs},
    {"TypeInGerman", cacheTypeInGerman(u"Traditional Cache"_qs), u"Traditioneller Cache"_qs},
    {"TypeOfAnOlderExport", cacheTypeInGerman(u"Groundspeak Lost and Found Celebration"_qs),
     u"Lost-and-Found-Event"_qs},
    {"TypeCaseIgnored", cacheTypeInGerman(u"unknown cache"_qs), u"Mystery-Cache"_qs},
    {"UnknownTypeAsWritten", cacheTypeInGerman(u"Wunder Cache"_qs), u"Wunder Cache"_qs},
    {"ContainerInGerman", containerInGerman(u"Not chosen"_qs), u"Nicht gewählt"_qs},
    {"ContainerNotATypeName", containerInGerman(u"Virtual Cache"_qs), u"Virtual Cache"_qs},
};

INSTANTIATE_TEST_SUITE_P(Markup, MarkupTest, ::testing::ValuesIn(kMarkupCases), CaseName());
