#include "GpxFixture.h"
#include "TestSupport.h"
#include "analysis/CacheStatistics.h"
#include "analysis/DistinctByteStore.h"
#include "analysis/ExportLines.h"
#include "analysis/Statistics.h"
#include "platform/ByteSearch.h"
#include "report/CacheSections.h"
#include "report/Figures.h"
#include "report/HtmlReport.h"

#include <QFile>            // for QFile
#include <QJsonArray>       // for QJsonArray
#include <QJsonDocument>    // for QJsonDocument
#include <QJsonObject>      // for QJsonObject
#include <QXmlStreamReader> // for QXmlStreamReader

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

namespace {

QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// The statistics of a whole run over `content`, the cache figures included.
QJsonObject statisticsOfRun(const QByteArray &content)
{
    RunFixture run;
    run.run(content);
    EXPECT_TRUE(run.error.isNull()) << run.error.toStdString();
    return statisticsObject(withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches));
}

// A cache element as an export writes it: the `<wpt ` line, `fields` (each a line), the logs, the end.
QStringList wpt(const QString &attributes, const QStringList &fields, const QList<QStringList> &logs)
{
    QStringList lines{QStringLiteral("  <wpt %1>").arg(attributes)};
    lines += fields;
    lines.append(QStringLiteral("      <groundspeak:logs>"));
    for (const QStringList &log : logs)
        lines += log;
    lines += {QStringLiteral("      </groundspeak:logs>"), QStringLiteral("    </groundspeak:cache>"),
              QStringLiteral("  </wpt>")};
    return lines;
}

QString field(const char *tag, const QString &text)
{
    return QStringLiteral("      <%1>%2</%1>").arg(QLatin1String(tag), text);
}

QStringList logOf(const QString &date, int id, const QString &type = QStringLiteral("Found it"))
{
    QStringList log = gpx::log(date + QStringLiteral("T10:00:00Z"), type);
    log[0] = QStringLiteral("        <groundspeak:log id=\"%1\">").arg(id);
    return log;
}

// A cache with every field: code, name, type, container, D/T, country, state, hidden date, owner.
QStringList fullCache(const QString &code, const QString &dt, const QList<QStringList> &logs,
                      const QString &cacheAttributes = QStringLiteral("archived=\"False\""),
                      const QString &position = QStringLiteral("lat=\"50.1\" lon=\"8.6\""))
{
    const QStringList rating = dt.split(u'/');
    return wpt(position,
               {field("time", QStringLiteral("2003-07-18T00:00:00")), field("name", code),
                QStringLiteral("    <groundspeak:cache id=\"1\" available=\"True\" %1>").arg(cacheAttributes),
                field("groundspeak:name", QStringLiteral("Meteora")),
                QStringLiteral("      <groundspeak:owner id=\"7\">Pick</groundspeak:owner>"),
                field("groundspeak:type", QStringLiteral("Traditional Cache")),
                field("groundspeak:container", QStringLiteral("Small")),
                field("groundspeak:difficulty", rating[0]), field("groundspeak:terrain", rating[1]),
                field("groundspeak:country", QStringLiteral("Germany")),
                field("groundspeak:state", QStringLiteral("Bayern"))},
               logs);
}

QByteArray exportOf(const QList<QStringList> &parts)
{
    QStringList lines = gpx::header();
    for (const QStringList &part : parts)
        lines += part;
    lines.append(QStringLiteral("</gpx>"));
    return gpx::bytes(lines);
}

struct CacheCase
{
    const char *name;
    QByteArray content;
    const char *expected;  // the statistics' keys the case is about
    QStringList page = {}; // texts the report page must hold
};

void PrintTo(const CacheCase &c, std::ostream *os)
{
    *os << c.name;
}

const QString kDay = QStringLiteral("2024-04-02");

// The report page of a whole run over `content`, the cache sections included.
QString pageOfRun(const QByteArray &content)
{
    RunFixture run;
    run.run(content);
    EXPECT_TRUE(run.error.isNull()) << run.error.toStdString();
    const FindStatistics stats =
        withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches);
    return QString::fromUtf8(htmlReport(
        RunSummary{
            u"f.gpx"_qs, u"1"_qs, u"Q"_qs, u"F"_qs, u"1"_qs, u"1"_qs, {u"1\t1"_qs}, u"1"_qs, u"F"_qs, {}, {}},
        stats));
}

// A find outside any cache on every day of `year`.
QList<QStringList> findOnEveryDayOf(int year)
{
    QList<QStringList> logs;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
        logs.append(logOf(d.toString(Qt::ISODate), int(logs.size())));
    return logs;
}

// A cache whose type, container, country, state and owner are all `text`, with one find; the state `state`
// where that is given, and none where it is null.
QStringList cacheOfTexts(const QString &text, int log, const std::optional<QString> &state = std::nullopt)
{
    QStringList fields{field("groundspeak:owner", text), field("groundspeak:type", text),
                       field("groundspeak:container", text), field("groundspeak:country", text)};
    if (!state || !state->isNull())
        fields.append(field("groundspeak:state", state.value_or(text)));
    return wpt(u"lat=\"50\" lon=\"8\""_qs, fields, {logOf(kDay, log)});
}

const CacheCase kCacheCases[] = {
    {"LogOutsideAnyWpt", exportOf({logOf(kDay, 1), fullCache(u"GC1"_qs, u"2/3"_qs, {}), logOf(kDay, 2)}),
     R"({"cacheTypes":{"":2},"unknownDifficultyTerrain":2,"unknownHidden":2,"owners":[],
         "milestones":[{"find":1,"date":"2024-04-02","code":null,"name":null}],"northernmost":null})"},
    {"FieldsMissing",
     exportOf({wpt(u"lat=\"x\" lon=\"8\""_qs, {field("name", u"GC2"_qs)}, {logOf(kDay, 1)})}),
     R"({"cacheTypes":{"":1},"containers":{"":1},"countries":{"":1},"states":{"":{"":1}},
         "unknownDifficultyTerrain":1,"difficultyTerrainFound":0,"unknownHidden":1,"oldestCache":null,
         "northernmost":null,"milestones":[{"find":1,"date":"2024-04-02","code":"GC2","name":null}]})"},
    {"HalfStepAndOutOfRange",
     exportOf({fullCache(u"GC3"_qs, u"1.5/2"_qs, {logOf(kDay, 1)}),
               fullCache(u"GC4"_qs, u"6/2"_qs, {logOf(kDay, 2)}),
               fullCache(u"GC5"_qs, u"1.0/2"_qs, {logOf(kDay, 3)})}),
     R"({"difficultyTerrainFound":1,"unknownDifficultyTerrain":2})"},
    {"StateSplitOverTwoLines",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("groundspeak:country", u"Germany"_qs), u"      <groundspeak:state>Bay"_qs,
                    u"ern</groundspeak:state>"_qs},
                   {logOf(kDay, 1)})}),
     R"({"countries":{"Germany":1},"states":{"Germany":{"":1}}})"},
    {"TwoLogsOfOneCache",
     exportOf({fullCache(u"GC6"_qs, u"2/3"_qs,
                         {logOf(kDay, 1), logOf(u"2024-04-03"_qs, 2, u"Write note"_qs),
                          logOf(u"2024-04-04"_qs, 3, u"Attended"_qs)})}),
     R"({"cacheTypes":{"Traditional Cache":2},"owners":[{"name":"Pick","finds":2}],"unknownHidden":0,
         "oldestCache":{"code":"GC6","name":"Meteora","hidden":"2003-07-18"}})"},
    {"ArchivedCache",
     exportOf({fullCache(u"GC7"_qs, u"2/3"_qs, {logOf(kDay, 1)}, u"archived=\"True\""_qs),
               fullCache(u"GC8"_qs, u"2/3"_qs, {logOf(kDay, 2)})}),
     R"({"archivedFinds":1})"},
    {"CharacterReferencesInNames",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("name", u"GC9"_qs), field("groundspeak:name", u"Bj&#246;rn &amp; &lt;Jule&gt;"_qs),
                    u"      <groundspeak:owner id=\"1\">A &amp; B</groundspeak:owner>"_qs,
                    field("groundspeak:country", u"C&#244;te d&apos;Ivoire"_qs)},
                   {logOf(kDay, 1)})}),
     R"({"owners":[{"name":"A & B","finds":1}],"countries":{"Côte d'Ivoire":1},
         "northernmost":{"code":"GC9","name":"Björn & <Jule>","lat":50,"lon":8}})"},
    {"WithinADayByLogIdThenFilePosition",
     exportOf({fullCache(u"GCA"_qs, u"2/3"_qs, {logOf(kDay, 20)}),
               fullCache(u"GCB"_qs, u"2/3"_qs, {logOf(kDay, 3)}),
               fullCache(u"GCC"_qs, u"2/3"_qs, {logOf(kDay, 3)})}),
     R"({"milestones":[{"find":1,"date":"2024-04-02","code":"GCB","name":"Meteora"}]})"},
    {"HiddenMonthsFromMay2000ToTheLatestFind",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs, {field("time", u"1999-12-31T00:00:00"_qs)},
                   {logOf(u"2000-07-01"_qs, 1)})}),
     R"({"hiddenMonths":{"2000-05":0,"2000-06":0,"2000-07":0},"hiddenMonthsFound":0,"unknownHidden":1,
         "bestMonth":{"finds":1,"months":["2000-07"]},"bestYear":{"finds":1,"years":["2000"]}})"},
    // Lines that end a cache's fields early: its end before any log, a new element inside a field line.
    {"ACacheWithoutLogsEndsAtItsEnd",
     exportOf({{u"  <wpt lat=\"1\" lon=\"1\">"_qs, field("name", u"GCH"_qs), u"  </wpt>"_qs},
               fullCache(u"GCI"_qs, u"2/3"_qs, {logOf(kDay, 1)})}),
     R"({"cacheTypes":{"Traditional Cache":1},
         "milestones":[{"find":1,"date":"2024-04-02","code":"GCI","name":"Meteora"}]})"},
    {"AWptStartInsideAFieldLineOpensTheNextCache",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("name", u"GCJ"_qs),
                    field("groundspeak:type", u"Multi <wpt lat=\"10\" lon=\"20\"> Cache"_qs),
                    field("groundspeak:container", u"Small"_qs)},
                   {logOf(kDay, 1)})}),
     R"({"cacheTypes":{"":1},"containers":{"Small":1},
         "northernmost":{"code":null,"name":null,"lat":10,"lon":20}})"},
    // A reformatted file: fields indented with tabs, with spaces beyond a word's eight and then a tab, or
    // not at all.
    {"FieldsIndentedAnyHow",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {u"\t\t<name>GCK</name>"_qs,
                    u"            \t<groundspeak:type>Multi-cache</groundspeak:type>"_qs,
                    u"<groundspeak:container>Small</groundspeak:container>"_qs,
                    u"\t \t <groundspeak:country>Germany</groundspeak:country>"_qs},
                   {logOf(kDay, 1)})}),
     R"({"cacheTypes":{"Multi-cache":1},"containers":{"Small":1},"countries":{"Germany":1},
         "milestones":[{"find":1,"date":"2024-04-02","code":"GCK","name":null}]})"},
    {"PositionsInAnyOrder",
     exportOf(
         {fullCache(u"GCL"_qs, u"2/3"_qs, {logOf(kDay, 1)}, u""_qs, u"lon=\"20\" lat=\"-10.5\""_qs),
          fullCache(u"GCM"_qs, u"2/3"_qs, {logOf(kDay, 2)}, u""_qs, u"lat=\"40\" id=\"7\" lon=\"30\""_qs)}),
     R"({"southernmost":{"code":"GCL","name":"Meteora","lat":-10.5,"lon":20},
         "northernmost":{"code":"GCM","name":"Meteora","lat":40,"lon":30}})"},
    {"ExtremesOnATieTakeTheFirstInTheFile",
     exportOf({fullCache(u"GCE"_qs, u"2/3"_qs, {logOf(kDay, 1)}, u""_qs, u"lat=\"-10.5\" lon=\"20\""_qs),
               fullCache(u"GCF"_qs, u"2/3"_qs, {logOf(kDay, 2)}, u""_qs, u"lat=\"-10.5\" lon=\"20\""_qs),
               fullCache(u"GCG"_qs, u"2/3"_qs, {logOf(kDay, 3)}, u""_qs, u"lat=\"91\" lon=\"0\""_qs)}),
     R"({"northernmost":{"code":"GCE","name":"Meteora","lat":-10.5,"lon":20},
         "southernmost":{"code":"GCE","name":"Meteora","lat":-10.5,"lon":20}})"},
    {"BestMonthAndYearTiesNameEach",
     exportOf({logOf(u"2022-01-05"_qs, 1), logOf(u"2022-01-06"_qs, 2), logOf(u"2023-03-01"_qs, 3),
               logOf(u"2023-03-02"_qs, 4), logOf(u"2024-07-01"_qs, 5)}),
     R"({"bestMonth":{"finds":2,"months":["2022-01","2023-03"]},"bestYear":{"finds":2,"years":["2022","2023"]}})"},
    {"EastWestAndOldestOnATieTakeTheFirstInTheFile",
     exportOf({fullCache(u"GCN"_qs, u"2/3"_qs, {logOf(kDay, 1)}, u""_qs, u"lat=\"10\" lon=\"20\""_qs),
               fullCache(u"GCO"_qs, u"2/3"_qs, {logOf(kDay, 2)}, u""_qs, u"lat=\"11\" lon=\"20\""_qs)}),
     R"({"easternmost":{"code":"GCN","name":"Meteora","lat":10,"lon":20},
         "westernmost":{"code":"GCN","name":"Meteora","lat":10,"lon":20},
         "oldestCache":{"code":"GCN","name":"Meteora","hidden":"2003-07-18"}})"},
    {"UnknownCountryAndTypeAreNoCountryOrType",
     exportOf({logOf(kDay, 1), fullCache(u"GCQ"_qs, u"2/3"_qs, {logOf(kDay, 2)})}),
     R"({"countries":{"":1,"Germany":1},"cacheTypes":{"":1,"Traditional Cache":1}})",
     {u"Cachetypen: 0 Runden, 1. Runde: 1 von 13</h3>"_qs,
      u"Es fehlen: <span class=\"nw\">Multi-Cache</span>, <span class=\"nw\">Mystery-Cache</span>"_qs}},
    // The page names types, containers, countries and states in German, the export's name in the title;
    // the JSON keeps the export's names. A name no table knows stays as written, without a title.
    {"NamesInGermanOnThePage",
     exportOf(
         {wpt(u"lat=\"34\" lon=\"-118\""_qs,
              {field("groundspeak:type", u"Unknown Cache"_qs), field("groundspeak:container", u"Micro"_qs),
               field("groundspeak:country", u"United States"_qs),
               field("groundspeak:state", u"California"_qs)},
              {logOf(kDay, 1)}),
          wpt(u"lat=\"50\" lon=\"8\""_qs,
              {field("groundspeak:type", u"Wunder Cache"_qs), field("groundspeak:container", u"Dose"_qs),
               field("groundspeak:country", u"Atlantis"_qs), field("groundspeak:state", u"Tief"_qs)},
              {logOf(kDay, 2)})}),
     R"({"cacheTypes":{"Unknown Cache":1,"Wunder Cache":1},"containers":{"Dose":1,"Micro":1},
         "states":{"Atlantis":{"Tief":1},"United States":{"California":1}}})",
     {u"<title>\u2068Unknown Cache\u2069</title>\u2068Mystery-Cache\u2069</text>"_qs,
      u"<title>\u2068Mystery-Cache\u2069: 1 Fund</title>"_qs,
      u"<title>\u2068Micro\u2069</title>\u2068Mikro\u2069</text>"_qs,
      u"\"end\">\u2068Wunder Cache\u2069</text>"_qs,
      u"<th title=\"\u2068United States\u2069\"><bdi>Vereinigte Staaten</bdi></th>"
      "<td title=\"\u2068California\u2069\"><bdi>Kalifornien</bdi></td>"_qs,
      u"<th><bdi>Atlantis</bdi></th><td><bdi>Tief</bdi></td>"_qs}},
    // Texts whose bytes differ but read alike (character references of "&") are one text in every list;
    // an empty state is the unknown one.
    {"TextsThatReadAlikeAreOneText",
     exportOf({cacheOfTexts(u"A&amp;B"_qs, 1), cacheOfTexts(u"A&#38;B"_qs, 2),
               cacheOfTexts(u"A&#x26;B"_qs, 3), cacheOfTexts(u"Z"_qs, 4, u""_qs),
               cacheOfTexts(u"Z"_qs, 5, QString())}),
     R"({"cacheTypes":{"A&B":3,"Z":2},"containers":{"A&B":3,"Z":2},"countries":{"A&B":3,"Z":2},
         "states":{"A&B":{"A&B":3},"Z":{"":2}},
         "owners":[{"finds":3,"name":"A&B"},{"finds":2,"name":"Z"}]})"},
    // Steps of a quarter of the most finds: 9 finds in the third shade beside 10 in the fourth, where
    // quartiles would put 9 with 1 and 10 apart.
    {"RatingShadesOnALinearScale",
     exportOf({fullCache(u"GCU"_qs, u"1/1"_qs, {logOf(kDay, 1)}),
               fullCache(u"GCV"_qs, u"2/3"_qs,
                         {logOf(kDay, 2), logOf(kDay, 3), logOf(kDay, 4), logOf(kDay, 5), logOf(kDay, 6),
                          logOf(kDay, 7), logOf(kDay, 8), logOf(kDay, 9), logOf(kDay, 10), logOf(kDay, 11)}),
               fullCache(u"GCW"_qs, u"1/2"_qs,
                         {logOf(kDay, 12), logOf(kDay, 13), logOf(kDay, 14), logOf(kDay, 15), logOf(kDay, 16),
                          logOf(kDay, 17), logOf(kDay, 18), logOf(kDay, 19), logOf(kDay, 20)})}),
     R"({"difficultyTerrainFound":3})",
     {u"<td class=\"l1\" title=\"D1/T1: 1 Fund\">1</td>"_qs,
      u"<td class=\"l3\" title=\"D1/T2: 9 Funde\">9</td>"_qs,
      u"<td class=\"l4\" title=\"D2/T3: 10 Funde\">10</td>"_qs,
      u"Funde je Wertung:<span class=\"sw l0\"></span>0<span class=\"sw l1\"></span>1–3<span class=\"sw "
      "l2\"></span>4–6<span class=\"sw l3\"></span>7–9<span class=\"sw l4\"></span>10</p>"_qs}},
    {"EmptyOwnerGivesNoOwnerRow",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("name", u"GCR"_qs), u"      <groundspeak:owner id=\"7\"></groundspeak:owner>"_qs},
                   {logOf(kDay, 1)})}),
     R"({"owners":[]})"},
    {"FirstOfAFieldWrittenTwiceHolds",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("name", u"GCS"_qs), field("groundspeak:type", u"Traditional Cache"_qs),
                    field("groundspeak:type", u"Multi-cache"_qs), field("name", u"GCT"_qs)},
                   {logOf(kDay, 1)})}),
     R"({"cacheTypes":{"Traditional Cache":1},
         "milestones":[{"find":1,"date":"2024-04-02","code":"GCS","name":null}]})"},
    {"CalendarDaysOfACommonYearMissOnlyTheLeapDay",
     exportOf(findOnEveryDayOf(2023)),
     R"({"calendarDays":365})",
     {u"Kalender: jeder Tag des Jahres: 0 Runden, 1. Runde: 365 von 366</h3>"_qs,
      u"Es fehlen: <span class=\"nw\">29.02.</span></p>"_qs}},
    // Today is pinned to 2026-12-17 for the tests.
    {"AHiddenDateAfterTodayIsUnknown",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs, {field("time", u"9999-12-31T00:00:00"_qs)},
                   {logOf(u"2000-07-01"_qs, 1)}),
               wpt(u"lat=\"50\" lon=\"8\""_qs, {field("time", u"2026-12-18T00:00:00"_qs)},
                   {logOf(u"2000-07-02"_qs, 2)})}),
     R"({"hiddenMonths":{"2000-05":0,"2000-06":0,"2000-07":0},"hiddenMonthsFound":0,"unknownHidden":2,
         "oldestCache":null})"},
    {"HiddenMonthsEndWithTodaysMonth",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs, {field("time", u"2026-12-17T00:00:00"_qs)},
                   {logOf(u"2030-01-01"_qs, 1)})}),
     R"({"hiddenMonthsFound":1,"unknownHidden":0})",
     {u"Jasmer: jeder Versteckmonat: 0 Runden, 1. Runde: 1 von 320</h3>"_qs,
      u"Es fehlen: <span class=\"nw\">Mai 2000</span>, <span class=\"nw\">Juni 2000</span>"_qs}},
    // QJsonObject's order is by UTF-16 code unit: a surrogate pair before a private-use letter (by code
    // point it comes after), "Z" before "Ä", "A" before "Ab".
    {"DataKeysInQJsonObjectsOrder",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("groundspeak:type", u"\uE000"_qs), field("groundspeak:country", u"Ä"_qs),
                    field("groundspeak:state", u"Ab"_qs)},
                   {logOf(kDay, 1)}),
               wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("groundspeak:type", u"\U0001F600"_qs), field("groundspeak:country", u"Z"_qs),
                    field("groundspeak:state", u"A"_qs)},
                   {logOf(kDay, 2)}),
               wpt(u"lat=\"50\" lon=\"8\""_qs,
                   {field("groundspeak:type", u"Z"_qs), field("groundspeak:country", u"Ä"_qs),
                    field("groundspeak:state", u"A"_qs)},
                   {logOf(kDay, 3)})}),
     R"({"cacheTypes":{"Z":1,"\ud83d\ude00":1,"\ue000":1},"countries":{"Z":1,"\u00c4":2},
         "states":{"Z":{"A":1},"\u00c4":{"A":1,"Ab":1}}})"},
};

class CacheRuleTest : public ::testing::TestWithParam<CacheCase>
{
};

TEST_P(CacheRuleTest, GivesTheFigures)
{
    QJsonParseError parseError;
    const QJsonObject expected = QJsonDocument::fromJson(GetParam().expected, &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    const QJsonObject actual = statisticsOfRun(GetParam().content);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(compact(actual.value(it.key())), compact(it.value())) << "key " << it.key().toStdString();
    if (GetParam().page.isEmpty())
        return;
    const QString page = pageOfRun(GetParam().content);
    for (const QString &text : GetParam().page)
        EXPECT_TRUE(page.contains(text)) << "missing on the page: " << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CacheStatistics, CacheRuleTest, ::testing::ValuesIn(kCacheCases), CaseName());

// ---- Sections without their data

// A section of the page by its id, from its start to its end.
QString sectionOf(const QString &page, const QString &id)
{
    const qsizetype from = page.indexOf(u"<section id=\""_qs + id + u'"');
    return from < 0 ? QString() : page.mid(from, page.indexOf(u"</section>"_qs, from) - from);
}

struct EmptyCase
{
    const char *name;
    QByteArray content;
    QStringList sections; // those that have nothing to show
};
FUNDTAGE_PRINT_CASE_BY_NAME(EmptyCase)

class EmptySectionTest : public ::testing::TestWithParam<EmptyCase>
{
};

// A section with nothing to show says so in words, not with a grid of empty cells or a table of headers.
TEST_P(EmptySectionTest, SaysKeine)
{
    const QString page = pageOfRun(GetParam().content);
    for (const QString &id : GetParam().sections) {
        const QString html = sectionOf(page, id);
        ASSERT_FALSE(html.isEmpty()) << "no section " << id.toStdString();
        EXPECT_TRUE(html.contains(u"keine"_qs, Qt::CaseInsensitive)) << html.toStdString();
        EXPECT_FALSE(html.contains(u"<td"_qs) || html.contains(u"<rect"_qs)) << html.toStdString();
    }
}

const EmptyCase kEmptyCases[] = {
    {"NoFinds",
     exportOf({wpt(u"lat=\"50\" lon=\"8\""_qs, {field("name", u"GC1"_qs)}, {})}),
     {u"jahre"_qs, u"wochentage"_qs, u"monate"_qs, u"kalender"_qs, u"kalendertage"_qs, u"meilensteine"_qs,
      u"dt"_qs, u"cachetypen"_qs, u"behaelter"_qs, u"laender"_qs, u"versteckmonate"_qs, u"besitzer"_qs,
      u"extreme"_qs, u"karten"_qs}},
    {"FindsWithoutCacheFields",
     exportOf({logOf(kDay, 1), logOf(u"2024-04-03"_qs, 2)}),
     {u"dt"_qs, u"versteckmonate"_qs, u"besitzer"_qs, u"extreme"_qs, u"karten"_qs}},
};

INSTANTIATE_TEST_SUITE_P(CacheStatistics, EmptySectionTest, ::testing::ValuesIn(kEmptyCases), CaseName());

// ---- Against an XML reader over the whole file

// The grids as an XML reader sees the export: every wpt element, the fields of its cache, its counted logs.
QJsonObject referenceGrids(const QByteArray &content)
{
    std::map<QString, qint64> dt, types, containers, countries, hidden;
    std::map<QString, std::map<QString, qint64>> states;
    qint64 unknownDt = 0, unknownHidden = 0;
    QString latestMonth;
    QXmlStreamReader xml(content);
    xml.setNamespaceProcessing(false); // the small exports leave the groundspeak prefix undeclared
    std::map<QString, QString> fields;
    bool inWpt = false, inLogs = false, inLog = false;
    QString logDate, logType;
    const QStringList ratings{u"1"_qs,   u"1.5"_qs, u"2"_qs,   u"2.5"_qs, u"3"_qs,
                              u"3.5"_qs, u"4"_qs,   u"4.5"_qs, u"5"_qs};
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.qualifiedName().toString();
        if (xml.isStartElement()) {
            if (name == u"wpt") {
                fields.clear();
                inWpt = true;
            } else if (name == u"groundspeak:logs") {
                inLogs = true;
            } else if (name == u"groundspeak:log") {
                inLog = true;
                logDate.clear();
                logType.clear();
            } else if (inLog && name == u"groundspeak:date") {
                logDate = xml.readElementText().section(u'T', 0, 0);
            } else if (inLog && name == u"groundspeak:type") {
                logType = xml.readElementText();
            } else if (inWpt && !inLogs && !fields.contains(name) && name != u"groundspeak:cache" &&
                       name != u"groundspeak:attributes") {
                fields[name] = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement()) {
            if (name == u"wpt") {
                inWpt = false;
            } else if (name == u"groundspeak:logs") {
                inLogs = false;
            } else if (name == u"groundspeak:log") {
                inLog = false;
                if (logType != u"Found it" && logType != u"Attended" && logType != u"Webcam Photo Taken")
                    continue;
                const QString d = fields[u"groundspeak:difficulty"_qs], t = fields[u"groundspeak:terrain"_qs];
                if (ratings.contains(d) && ratings.contains(t))
                    ++dt[d + u'/' + t];
                else
                    ++unknownDt;
                ++types[fields[u"groundspeak:type"_qs]];
                ++containers[fields[u"groundspeak:container"_qs]];
                ++countries[fields[u"groundspeak:country"_qs]];
                ++states[fields[u"groundspeak:country"_qs]][fields[u"groundspeak:state"_qs]];
                const QDate day = QDate::fromString(fields[u"time"_qs].section(u'T', 0, 0), Qt::ISODate);
                const QString month = day.isValid() ? day.toString(u"yyyy-MM"_qs) : QString();
                if (month.isNull() || month < u"2000-05")
                    ++unknownHidden;
                else
                    ++hidden[month];
                const bool dated = QDate::fromString(logDate, Qt::ISODate).isValid();
                latestMonth = std::max({latestMonth, month, dated ? logDate.left(7) : QString()});
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    const auto object = [](const std::map<QString, qint64> &m) {
        QJsonObject o;
        for (const auto &[k, n] : m)
            o.insert(k, n);
        return o;
    };
    QJsonObject grid;
    for (const QString &d : ratings) {
        for (const QString &t : ratings)
            grid.insert(d + u'/' + t, dt.contains(d + u'/' + t) ? dt[d + u'/' + t] : 0);
    }
    QJsonObject months;
    for (QDate m(2000, 5, 1); m.toString(u"yyyy-MM"_qs) <= latestMonth; m = m.addMonths(1)) {
        const QString key = m.toString(u"yyyy-MM"_qs);
        months.insert(key, hidden.contains(key) ? hidden[key] : 0);
    }
    QJsonObject statesJson;
    for (const auto &[country, perState] : states)
        statesJson.insert(country, object(perState));
    return {{u"difficultyTerrain"_qs, grid},      {u"unknownDifficultyTerrain"_qs, unknownDt},
            {u"cacheTypes"_qs, object(types)},    {u"containers"_qs, object(containers)},
            {u"countries"_qs, object(countries)}, {u"states"_qs, statesJson},
            {u"hiddenMonths"_qs, months},         {u"unknownHidden"_qs, unknownHidden}};
}

// A small export with the line layout of a real one and fields drawn at random, odd ones among them.
QByteArray generatedExport(unsigned seed, int caches)
{
    std::mt19937 rng(seed);
    const auto pick = [&rng](const QStringList &items) { return items[int(rng() % unsigned(items.size()))]; };
    const QStringList ratings{u"1"_qs, u"1.5"_qs, u"2"_qs, u"3.5"_qs, u"5"_qs, u"6"_qs, u"0.5"_qs};
    const QStringList types{u"Traditional Cache"_qs, u"Multi-cache"_qs, u"Unknown Cache"_qs,
                            u"Event Cache"_qs};
    const QStringList countries{u"Germany"_qs, u"Austria"_qs, u"C&#244;te d&apos;Ivoire"_qs};
    const QStringList states{u"Bayern"_qs, u"Tirol"_qs, u"R&amp;B"_qs, u""_qs};
    const QStringList hidden{u"2000-05-03"_qs, u"1999-12-31"_qs, u"2003-07-18"_qs, u"2010-02-30"_qs,
                             u"2012-11-11"_qs};
    const QStringList logTypes{u"Found it"_qs, u"Attended"_qs, u"Didn't find it"_qs, u"Write note"_qs};
    QList<QStringList> parts;
    for (int c = 0; c < caches; ++c) {
        QStringList fields{field("time", pick(hidden) + u"T00:00:00"_qs), field("name", u"GC%1"_qs.arg(c)),
                           u"    <groundspeak:cache id=\"1\" archived=\"False\">"_qs,
                           field("groundspeak:name", u"Cache &amp; %1"_qs.arg(c))};
        if (rng() % 8 != 0)
            fields.append(field("groundspeak:type", pick(types)));
        fields.append(field("groundspeak:container", pick({u"Micro"_qs, u"Small"_qs})));
        fields.append(field("groundspeak:difficulty", pick(ratings)));
        fields.append(field("groundspeak:terrain", pick(ratings)));
        if (rng() % 6 != 0)
            fields.append(field("groundspeak:country", pick(countries)));
        fields.append(field("groundspeak:state", pick(states)));
        fields.append(u"      <groundspeak:long_description html=\"True\">&lt;p&gt;Zeile"_qs);
        fields.append(u"&lt;/p&gt;</groundspeak:long_description>"_qs);
        QList<QStringList> logs;
        for (unsigned l = rng() % 3; l > 0; --l)
            logs.append(logOf(u"20%1-0%2-1%3"_qs.arg(10 + rng() % 15).arg(1 + rng() % 9).arg(rng() % 9),
                              int(rng() % 1000), pick(logTypes)));
        parts.append(wpt(u"lat=\"50\" lon=\"8\""_qs, fields, logs));
    }
    return exportOf(parts);
}

QByteArray realFixture()
{
    QFile file(QStringLiteral(FUNDTAGE_TEST_DATA "/finds.gpx"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(CacheReferenceTest, GridsMatchAnXmlReader)
{
    const QList<std::pair<const char *, QByteArray>> exports = {
        {"generated 1", generatedExport(1, 60)},
        {"generated 2", generatedExport(2, 200)},
        {"finds.gpx", realFixture()},
    };
    for (const auto &[name, content] : exports) {
        SCOPED_TRACE(name);
        const QJsonObject expected = referenceGrids(content);
        const QJsonObject actual = statisticsOfRun(content);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(compact(actual.value(it.key())), compact(it.value()))
                << "key " << it.key().toStdString();
    }
}

// Each found cache as one line of text, and the file's line count, for comparing two reads of one file.
QStringList cacheFields(const ExportLines &lines)
{
    const CacheLines &caches = lines.caches();
    const auto text = [](const CacheLines::TextList &texts, qint32 i) {
        return i < 0 ? u"?"_qs : texts[size_t(i)];
    };
    QStringList out;
    for (qsizetype i = 0; i < caches.findCount(); ++i) {
        const CacheLines::FoundCache find = caches.find(i);
        QStringList parts{QString::number(find.cache), QString::number(find.logId)};
        if (find.cache >= 0) {
            const CacheLines::Cache c = caches.cache(find.cache);
            parts << caches.code(find.cache) << caches.name(find.cache) << text(caches.types(), c.type)
                  << text(caches.containers(), c.container) << text(caches.countries(), c.country)
                  << text(caches.states(), c.state) << text(caches.owners(), c.owner)
                  << QString::number(c.hidden) << QString::number(c.difficulty) << QString::number(c.terrain)
                  << QString::number(c.archived);
        }
        out << parts.join(u'|');
    }
    for (const CacheLines::Position &p : caches.extremes())
        out << u"%1 %2 %3"_qs.arg(p.cache).arg(p.lat).arg(p.lon);
    // A line taken wrongly from the bytes shows in the count even where no field changes.
    out << QString::number(lines.lineCount());
    return out;
}

// The field lines are read 64 bytes at a time where a read holds them whole: a read that ends anywhere in
// them, a line break of any kind and each search path must give what one read gives.
TEST(CacheReadBoundaries, GiveWhatOneReadGives)
{
    const QByteArray lf = generatedExport(3, 6);
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace('\n', '\r');
    const QString text = QString::fromUtf8(crlf);
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QList<std::pair<const char *, QByteArray>> exports = {
        {"lf", lf}, {"crlf", crlf}, {"cr", cr}, {"utf16le", utf16}, {"finds.gpx", realFixture().left(12000)}};
    for (const auto &[name, bytes] : exports) {
        const QStringList expected = cacheFields(ExportLines::fromBytes(bytes));
        ASSERT_FALSE(expected.isEmpty()) << name;
        for (const auto path : {TextSearch::Path::Best, TextSearch::Path::Sse2, TextSearch::Path::Portable}) {
            TextSearch::force(path);
            for (qsizetype readSize = 1; readSize <= bytes.size(); readSize += readSize < 200 ? 1 : 97) {
                ReadOptions options;
                options.readSize = readSize;
                ASSERT_EQ(cacheFields(ExportLines::fromBytes(bytes, options)), expected)
                    << name << ", read size " << readSize << ", search path " << int(path);
            }
        }
        TextSearch::force(TextSearch::Path::Best);
    }
}

// The caches stored on their own thread are the caches stored in the pass, in the same order and with the
// same numbers: in batches of one, each handed over as the pass finds it, and as the CLI stores them, the
// first batch in the pass and the rest on the thread. The generated export of 1,500 caches fills three
// batches and part of a fourth.
TEST(CacheStoring, OnItsOwnThreadGivesWhatThePassGives)
{
    const QList<std::pair<const char *, QByteArray>> exports = {
        {"generated 60", generatedExport(4, 60)},
        {"generated 1500", generatedExport(5, 1500)},
        {"finds.gpx", realFixture()},
    };
    // With the positions, which the thread stores beside the records.
    const auto stored = [](const QByteArray &bytes) {
        const ExportLines lines = ExportLines::fromBytes(bytes);
        QStringList out = cacheFields(lines);
        for (qsizetype i = 0; i < lines.caches().findCount(); ++i) {
            if (const qint32 cache = lines.caches().find(i).cache; cache >= 0)
                out << u"%1 %2"_qs.arg(lines.caches().position(cache)[0])
                           .arg(lines.caches().position(cache)[1]);
        }
        return out;
    };
    for (const auto &[name, bytes] : exports) {
        CacheLines::force(CacheLines::Storing::Never);
        const QStringList expected = stored(bytes);
        for (const auto storing : {CacheLines::Storing::Always, CacheLines::Storing::Auto}) {
            CacheLines::force(storing);
            EXPECT_EQ(stored(bytes), expected) << name << ", storing " << int(storing);
        }
    }
    CacheLines::force(CacheLines::Storing::Auto);
}

// The first NUL ends the text, but while the encoding is open a kept line's non-ASCII bytes make the pass
// read on: a field line taken straight from the bytes counts as kept.
TEST(CacheFieldBytes, KeepTheEncodingOpenPastANul)
{
    const QByteArray text = exportOf({wpt(
        u"lat=\"50\" lon=\"8\""_qs, {field("name", u"GCX"_qs), field("groundspeak:name", u"M\u00fchle"_qs)},
        {logOf(u"2024-04-01"_qs, 1, u"Found it"_qs)})});
    // The byte that decides comes in a read after the NUL.
    ReadOptions options;
    options.readSize = text.size() + 1;
    const ExportLines lines = ExportLines::fromBytes(text + QByteArray("\0\xFF", 2), options);
    EXPECT_EQ(lines.file().encoding(), TextFile::Encoding::Windows1252);
    ASSERT_EQ(lines.caches().findCount(), 1);
    EXPECT_EQ(lines.caches().name(lines.caches().find(0).cache), u"M\u00c3\u00bchle"_qs);
}

// The kept caches and finds give back what the lines hold, where their storage has its limits: codes and
// names about the longest a length byte holds and beyond the longest kept, log ids beyond 32 bits and at the
// marks of a missing one, more combinations and owners than a number byte holds, hidden days around the
// calendar's leap days, records over several groups and blocks.
TEST(CacheStorage, GivesBackEveryField)
{
    // A name's length by the cache's number, 12 for most; -1 leaves it out.
    const auto nameLength = [](int c) {
        static const std::map<int, int> kLengths = {{0, 70000},  {50, 253},   {51, 254}, {52, 255},
                                                    {53, 65534}, {54, 65535}, {55, -1},  {56, 0},
                                                    {57, 1},     {58, 127},   {59, 128}};
        const auto at = kLengths.find(c % 100);
        return at == kLengths.end() ? 12 : at->second;
    };
    const QStringList logIds{u"4294967294"_qs, u"4294967295"_qs, u"4294967296"_qs, u"9223372036854775799"_qs,
                             u"x"_qs,          u"0"_qs,          u"77"_qs};
    const QStringList ratings{u"1"_qs, u"1.5"_qs, u"2"_qs, u"2.5"_qs, u"3"_qs, u"3.5"_qs,
                              u"4"_qs, u"4.5"_qs, u"5"_qs, u"5.5"_qs, u"0"_qs, u"1.0"_qs};
    const QStringList hidden{u"2000-02-29"_qs, u"1900-02-29"_qs, u"2100-02-29"_qs, u"2024-02-29"_qs,
                             u"2023-02-29"_qs, u"2024-04-31"_qs, u"2024-12-31"_qs, u"1000-01-01"_qs,
                             u"0999-12-31"_qs, u"9999-12-31"_qs, u"2024-13-01"_qs, u"2024-00-10"_qs};
    constexpr int kCaches = 2100;
    // Codes about the longest whose "GC" a length byte stands for.
    const auto code = [](int c) {
        static const std::map<int, QString> kCodes = {{60, u"GC"_qs + QString(300, u'C')},
                                                      {61, u"GC"_qs + QString(125, u'D')},
                                                      {62, u"GC"_qs + QString(126, u'D')},
                                                      {63, u"GC"_qs},
                                                      {64, u"G"_qs},
                                                      {65, u""_qs},
                                                      {66, QString()},
                                                      {67, u"gc1"_qs},
                                                      {68, QString(127, u'E')},
                                                      {69, QString(128, u'E')}};
        const auto at = kCodes.find(c % 100);
        return at == kCodes.end() ? u"GC%1"_qs.arg(c) : at->second;
    };
    const auto name = [&](int c) {
        const QString number = QString::number(c) + u' ';
        return (number + QString(std::max(nameLength(c), 0), u'n')).left(std::max(nameLength(c), 0));
    };
    QList<QStringList> parts;
    for (int c = 0; c < kCaches; ++c) {
        QStringList fields{field("time", hidden[c % hidden.size()] + u"T00:00:00"_qs)};
        if (!code(c).isNull())
            fields.append(field("name", code(c)));
        fields.append(u"    <groundspeak:cache id=\"1\" archived=\"%1\">"_qs.arg(c % 3 == 0 ? u"True"_qs
                                                                                            : u"False"_qs));
        if (nameLength(c) >= 0)
            fields.append(field("groundspeak:name", name(c)));
        fields.append(u"      <groundspeak:owner id=\"1\">Owner %1</groundspeak:owner>"_qs.arg(c % 300));
        fields.append(field("groundspeak:type", u"Type %1"_qs.arg(c % 150)));
        fields.append(field("groundspeak:container", u"Container %1"_qs.arg(c % 3)));
        fields.append(field("groundspeak:difficulty", ratings[c % ratings.size()]));
        fields.append(field("groundspeak:terrain", ratings[c / ratings.size() % ratings.size()]));
        fields.append(field("groundspeak:country", u"Country %1"_qs.arg(c % 5)));
        fields.append(field("groundspeak:state", u"State %1"_qs.arg(c % 7)));
        QStringList log = logOf(kDay, 1);
        log[0] = u"        <groundspeak:log id=\"%1\">"_qs.arg(logIds[c % logIds.size()]);
        parts.append(wpt(u"lat=\"50\" lon=\"8\""_qs, fields, {log}));
    }
    const ExportLines lines = ExportLines::fromBytes(exportOf(parts));
    const CacheLines &caches = lines.caches();
    ASSERT_EQ(caches.findCount(), kCaches);
    const auto text = [](const CacheLines::TextList &texts, qint32 i) {
        return i >= 0 && size_t(i) < texts.size() ? texts[size_t(i)] : u"?"_qs;
    };
    const auto rating = [](int i) { return i < 9 ? i : -1; };
    for (int c = 0; c < kCaches; ++c) {
        SCOPED_TRACE(c);
        const CacheLines::FoundCache find = caches.find(c);
        ASSERT_EQ(find.cache, c);
        const QString id = logIds[c % logIds.size()];
        EXPECT_EQ(find.logId, id == u"x" ? -1 : id.toLongLong());
        EXPECT_EQ(caches.code(c), code(c));
        EXPECT_EQ(caches.code(c).isNull(), code(c).isNull());
        const QString expectedName = name(c).left(65534);
        EXPECT_EQ(caches.name(c), nameLength(c) < 0 ? QString() : expectedName);
        EXPECT_EQ(caches.name(c).isNull(), nameLength(c) < 0);
        const CacheLines::Cache cache = caches.cache(c);
        EXPECT_EQ(text(caches.types(), cache.type), u"Type %1"_qs.arg(c % 150));
        EXPECT_EQ(text(caches.containers(), cache.container), u"Container %1"_qs.arg(c % 3));
        EXPECT_EQ(text(caches.countries(), cache.country), u"Country %1"_qs.arg(c % 5));
        EXPECT_EQ(text(caches.states(), cache.state), u"State %1"_qs.arg(c % 7));
        EXPECT_EQ(text(caches.owners(), cache.owner), u"Owner %1"_qs.arg(c % 300));
        EXPECT_EQ(cache.difficulty, rating(c % ratings.size()));
        EXPECT_EQ(cache.terrain, rating(c / ratings.size() % ratings.size()));
        EXPECT_EQ(cache.archived, c % 3 == 0);
        const QDate day = QDate::fromString(hidden[c % hidden.size()], u"yyyy-MM-dd"_qs);
        EXPECT_EQ(cache.hidden, day.isValid() && day.year() >= 1000 ? day.toJulianDay() : 0);
    }
}

// The distinct texts of the caches, each kept once however often it comes: what the store writes is no more
// than every distinct text with a length of up to three bytes before it, and each text is given back whole,
// under the number its first coming got.
namespace {

struct DistinctCase
{
    const char *name;
    std::vector<QByteArray> texts; // in the order they are interned
    qsizetype releaseAt = -1;      // the spare memory given back before this text
};
FUNDTAGE_PRINT_CASE_BY_NAME(DistinctCase)

std::vector<QByteArray> manyTwice(int n)
{
    std::vector<QByteArray> texts;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < n; ++i)
            texts.push_back("Besitzer " + QByteArray::number(i));
    }
    return texts;
}

// Texts beyond the first block, into a block of huge pages; then, where the spare memory is given back, some
// of them again and as many new ones.
std::vector<QByteArray> acrossBlocks()
{
    std::vector<QByteArray> texts;
    for (int i = 0; i < 300000; ++i)
        texts.push_back("Besitzer " + QByteArray::number(i < 150000 ? i : i - 50000));
    return texts;
}

constexpr qsizetype kLongerThanABlock = MemoryBlocks::kHugePage + 1;

const DistinctCase kDistinctCases[] = {
    {"same_text_in_a_row", {"Germany", "Germany", "Germany"}},
    {"texts_that_come_back_apart", {"Bayern", "Hessen", "Bayern", "Hessen", "Bayern"}},
    {"empty_text_and_one_longer_than_a_block",
     {"", QByteArray(kLongerThanABlock, 'x'), "kurz", QByteArray(kLongerThanABlock, 'x'), "", "kurz"}},
    {"texts_that_differ_in_the_last_byte_only", {"Small1", "Small2", "Small1", "Small", "Small2"}},
    {"more_texts_than_the_table_first_holds", manyTwice(5000)},
    {"texts_after_the_spare_memory_is_given_back", acrossBlocks(), 150000},
    {"spare_memory_given_back_after_a_text_longer_than_a_block",
     {"kurz", QByteArray(kLongerThanABlock, 'y'), "lang", "kurz", QByteArray(kLongerThanABlock, 'y')},
     2},
};

} // namespace

class DistinctStoreTest : public ::testing::TestWithParam<DistinctCase>
{
};

TEST_P(DistinctStoreTest, KeepsEachTextOnce)
{
    DistinctByteStore store;
    std::map<QByteArray, qint32> first;
    qsizetype distinctBytes = 0;
    const std::vector<QByteArray> &texts = GetParam().texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (qsizetype(i) == GetParam().releaseAt)
            store.releaseSpare();
        const QByteArray &text = texts[i];
        const qint32 number = store.intern(text);
        const auto [at, isNew] = first.try_emplace(text, number);
        if (isNew)
            distinctBytes += text.size();
        EXPECT_EQ(number, at->second) << text.left(20).toStdString();
    }
    ASSERT_EQ(store.size(), qint32(first.size()));
    for (const auto &[text, number] : first)
        EXPECT_EQ(store.text(number), text);
    EXPECT_LE(store.storedBytes(), distinctBytes + 3 * qsizetype(first.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, DistinctStoreTest, ::testing::ValuesIn(kDistinctCases), CaseName());

// The decoded texts stand in one buffer of their list, as their UTF-8 bytes: a QString of its own per text
// took some 70 bytes more of each of a million distinct owners, and their UTF-16 code units twice the bytes
// of nearly every text.
TEST(CacheStorage, DecodedTextsTakeTheirBytesAndAnEndEach)
{
    QList<QStringList> parts;
    for (const QString &owner : {u"Nachteule"_qs, u"M&amp;M"_qs, u"Jörg"_qs, u"Nachteule"_qs}) {
        parts.append(
            wpt(u"lat=\"50\" lon=\"8\""_qs,
                {field("groundspeak:owner", owner), field("groundspeak:type", u"Traditional Cache"_qs)},
                {logOf(kDay, 1)}));
    }
    const ExportLines lines = ExportLines::fromBytes(exportOf(parts));
    const CacheLines::TextList &owners = lines.caches().owners();
    std::vector<QString> texts;
    qsizetype bytes = 0;
    for (size_t i = 0; i < owners.size(); ++i) {
        texts.push_back(owners[i]);
        bytes += owners[i].toUtf8().size();
    }
    ASSERT_EQ(texts, (std::vector<QString>{u"Nachteule"_qs, u"M&M"_qs, u"Jörg"_qs}));
    // Their bytes and an end of 4 bytes per text, no more.
    EXPECT_EQ(owners.storedBytes(), bytes + 4 * qsizetype(owners.size()));
}

// A list's texts come back as they went in, whatever code units they hold, and their bytes are ordered as
// QStrings are, by UTF-16 code unit: beyond U+FFFF that is not the order of UTF-8's bytes.
TEST(CacheStorage, ListTextsComeBackWholeAndInQStringOrder)
{
    const std::vector<QString> texts = {
        u"Germany"_qs,
        u"Jörg"_qs,
        u"\U0001F600"_qs,                           // a surrogate pair
        u"\uE000"_qs,                               // after the pair as code units, before it as bytes
        QString(QChar(char16_t(0xD83D))) + u"x"_qs, // a lone high surrogate
        QString(QChar(char16_t(0xDE00))),           // a lone low surrogate
        QString(QChar(char16_t(0xD83D))) + u"\uE000"_qs,
        u"\u00FF\u0800"_qs,
        u"Germ"_qs, // a beginning of another
    };
    CacheLines::TextList list;
    for (const QString &text : texts)
        list.append(text);
    ASSERT_EQ(list.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(list[i], texts[i]) << i;
        EXPECT_EQ(list.bytes(i).size(), CacheLines::TextList::bytesOf(texts[i])) << i;
        for (size_t j = 0; j < texts.size(); ++j)
            EXPECT_EQ(CacheLines::TextList::before(list.bytes(i), list.bytes(j)), texts[i] < texts[j])
                << i << ' ' << j;
    }
}

// More distinct dates than the index of a date text a find keeps in 16 bits: each find still has its own
// day, and its log id.
TEST(CacheStorage, FindsKeepTheirDayBeyondManyDates)
{
    constexpr int kFinds = 70000;
    const QDate first(1900, 1, 1);
    QByteArray bytes = gpx::bytes(gpx::header());
    for (int i = 0; i < kFinds; ++i) {
        const QStringList log = logOf(first.addDays(i).toString(Qt::ISODate), i);
        bytes += '\n' + gpx::bytes(log);
    }
    bytes += "\n</gpx>";
    const ExportLines lines = ExportLines::fromBytes(bytes);
    const CacheLines &caches = lines.caches();
    ASSERT_EQ(caches.findCount(), kFinds);
    for (int i = 0; i < kFinds; ++i) {
        const CacheLines::FoundCache find = caches.find(i);
        ASSERT_EQ(find.day, first.addDays(i).toJulianDay()) << i;
        ASSERT_EQ(find.logId, i) << i;
        ASSERT_EQ(find.cache, -1) << i;
    }
}

TEST(CacheSectionsTest, ThePageShowsTheCacheSectionsWithTextsEscaped)
{
    const QByteArray content = exportOf(
        {wpt(u"lat=\"50\" lon=\"8\""_qs,
             {field("name", u"GC&lt;b&gt;"_qs), field("groundspeak:name", u"&lt;script&gt;x&amp;y %2"_qs),
              u"      <groundspeak:owner id=\"1\">&lt;i&gt;Owner</groundspeak:owner>"_qs,
              field("groundspeak:type", u"Type&lt;1&gt; %8"_qs),
              field("groundspeak:country", u"&lt;Land&gt; %3"_qs)},
             {logOf(kDay, 1)})});
    const QString page = pageOfRun(content);
    for (const char *id : {"dt", "cachetypen", "behaelter", "laender", "versteckmonate", "besitzer",
                           "extreme", "herausforderungen"})
        EXPECT_TRUE(page.contains(QStringLiteral("<section id=\"%1\">").arg(QLatin1String(id)))) << id;
    // A "%N" from the file stays as written, not replaced by a later figure of its line.
    for (const char *text :
         {"&lt;script&gt;x&amp;y %2</bdi> (50, 8)", "GC&lt;b&gt;", "&lt;i&gt;Owner", "Type&lt;1&gt; %8",
          "&lt;Land&gt; %3<", "Es fehlen: <span class=\"nw\">1/1</span>, <span class=\"nw\">1/1.5</span>"})
        EXPECT_TRUE(page.contains(QLatin1String(text))) << text;
    for (const char *raw : {"<script>", "GC<b>", "<i>Owner", "<Land>", "Type<1>"})
        EXPECT_FALSE(page.contains(QLatin1String(raw))) << raw;
    QXmlStreamReader xml(page);
    xml.setNamespaceProcessing(false);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// A list of texts on the page shows the 25 with the most finds and how many more there are; the JSON and
// the text report keep them all.
struct CutCase
{
    const char *name;
    int texts;
    const char *more; // the note after the list, or null for none
};
FUNDTAGE_PRINT_CASE_BY_NAME(CutCase)

class ThePageCutsLongLists : public ::testing::TestWithParam<CutCase>
{
};

TEST_P(ThePageCutsLongLists, AfterTheTopTwentyFive)
{
    CacheStatistics c;
    qint64 all = 0;
    for (int i = 0; i < GetParam().texts; ++i) {
        // More finds for the earlier ones, as the lists are ordered: the first 25 are the ones shown.
        const qint64 finds = GetParam().texts - i;
        c.cacheTypes.emplace_back(u"Typ %1"_qs.arg(i), finds);
        c.containers.emplace_back(u"Größe %1"_qs.arg(i), finds);
        c.states.push_back({0, u"Region %1"_qs.arg(i), finds});
        all += finds;
    }
    c.countries.emplace_back(u"Land"_qs, all);
    FindStatistics stats;
    stats.caches = std::make_shared<const CacheStatistics>(c);
    const QString page = cacheTypeSection(c) + containerSection(c) + countrySection(c);
    const auto between = [&](const char *id) {
        const qsizetype from = page.indexOf(QStringLiteral("<section id=\"%1\">").arg(QLatin1String(id)));
        return page.mid(from, page.indexOf(u"</section>"_qs, from) - from);
    };
    const int shown = std::min(GetParam().texts, 25);
    const QString more = GetParam().more ? QString::fromUtf8(GetParam().more) : QString();
    struct List
    {
        const char *id;
        QString row; // what each row shown begins with
        QString text;
        QString end; // what follows a text, the end of its isolation
    };
    for (const List &list :
         {List{"cachetypen", u"<rect class=\"b\""_qs, u"Typ"_qs, u"\u2069<"_qs},
          List{"behaelter", u"<rect class=\"b\""_qs, u"Größe"_qs, u"\u2069<"_qs},
          List{"laender", u"<tr><th><bdi>Land</bdi></th><td>"_qs, u"Region"_qs, u"</bdi><"_qs}}) {
        const QString part = between(list.id);
        EXPECT_EQ(part.count(list.row), shown) << list.id;
        EXPECT_TRUE(part.contains(u"%1 %2%3"_qs.arg(list.text).arg(shown - 1).arg(list.end))) << list.id;
        EXPECT_FALSE(part.contains(u"%1 %2%3"_qs.arg(list.text).arg(shown).arg(list.end))) << list.id;
        EXPECT_EQ(part.contains(u"weitere"_qs), !more.isNull()) << list.id;
        if (!more.isNull()) {
            EXPECT_TRUE(part.contains(u"<p class=\"note\">"_qs + more + u"</p>"_qs)) << list.id;
        }
    }
    EXPECT_EQ(statisticsText(stats).count("\nTyp "), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(Table, ThePageCutsLongLists,
                         ::testing::Values(CutCase{"twenty_five_whole", 25, nullptr},
                                           CutCase{"one_more", 26, "und 1 weitere"},
                                           CutCase{"thousands_more", 2025, "und 2.000 weitere"}),
                         CaseName());

} // namespace

// Without a single type, size, country or owner the lists say "keine" instead of a table of headers only.
TEST(CacheSectionsTest, EmptyListsSayKeine)
{
    const CacheStatistics none;
    for (const QString &part :
         {cacheTypeSection(none), containerSection(none), countrySection(none), ownerSection(none)}) {
        EXPECT_TRUE(part.contains(u"<p class=\"note\">keine</p>"_qs)) << part.toStdString();
        EXPECT_FALSE(part.contains(u"<table"_qs) || part.contains(u"<svg"_qs)) << part.toStdString();
    }
}
