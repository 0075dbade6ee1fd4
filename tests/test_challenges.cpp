#include "GpxFixture.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Challenges.h"
#include "analysis/Statistics.h"
#include "report/Figures.h"

#include <QJsonArray>  // for QJsonArray
#include <QJsonObject> // for QJsonObject

#include <gtest/gtest.h>

#include <vector>

namespace {

// A found cache of a case: what it is, and the day it was found.
struct Found
{
    QString name = QStringLiteral("Am Bach");
    QString type = QStringLiteral("Traditional Cache");
    QString difficulty = QStringLiteral("1");
    QString terrain = QStringLiteral("1");
    QString hidden = QStringLiteral("2010-01-01");
    QString date = QStringLiteral("2020-01-01");
};

// An export of one cache element per find, its fields on lines of their own as an export writes them.
QByteArray exportOf(const std::vector<Found> &finds)
{
    QStringList lines = gpx::header();
    int n = 0;
    for (const Found &f : finds) {
        const auto field = [&](const char *tag, const QString &text) {
            lines.append(QStringLiteral("      <%1>%2</%1>").arg(QLatin1String(tag), text));
        };
        lines.append(QStringLiteral("  <wpt lat=\"50.1\" lon=\"8.2\">"));
        field("time", f.hidden + QStringLiteral("T00:00:00"));
        field("name", QStringLiteral("GC%1").arg(++n));
        lines.append(QStringLiteral("    <groundspeak:cache id=\"%1\" archived=\"False\">").arg(n));
        field("groundspeak:name", f.name);
        field("groundspeak:type", f.type);
        field("groundspeak:difficulty", f.difficulty);
        field("groundspeak:terrain", f.terrain);
        lines.append(QStringLiteral("      <groundspeak:logs>"));
        lines += gpx::log(f.date + QStringLiteral("T12:00:00Z"));
        lines += {QStringLiteral("      </groundspeak:logs>"), QStringLiteral("    </groundspeak:cache>"),
                  QStringLiteral("  </wpt>")};
    }
    lines.append(QStringLiteral("</gpx>"));
    return gpx::bytes(lines);
}

// The challenges of a whole run over `content`, by id, as the JSON carries them.
QJsonObject challengesOfRun(const QByteArray &content)
{
    RunFixture run;
    run.run(content);
    EXPECT_TRUE(run.error.isNull()) << run.error.toStdString();
    const QJsonObject stats =
        statisticsJson(withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches))
            .toObject();
    QJsonObject byId;
    for (const QJsonValue &c : stats.value(u"challenges").toArray())
        byId.insert(c[u"id"].toString(), c);
    return byId;
}

std::vector<Found> each(const QStringList &values, QString Found::*field)
{
    std::vector<Found> finds;
    for (const QString &v : values) {
        Found f;
        f.*field = v;
        finds.push_back(f);
    }
    return finds;
}

struct ChallengeCase
{
    const char *name;
    std::vector<Found> finds;
    const char *id;
    qint64 rounds;
    qint64 done;
    qint64 of;
    QStringList missingHas;   // cells the next round still needs
    QStringList missingLacks; // cells it does not
};

void PrintTo(const ChallengeCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChallengeTest : public ::testing::TestWithParam<ChallengeCase>
{
};

TEST_P(ChallengeTest, CountsRoundsAndMissingCells)
{
    const ChallengeCase &c = GetParam();
    const QJsonObject challenge = challengesOfRun(exportOf(c.finds)).value(QLatin1String(c.id)).toObject();
    ASSERT_FALSE(challenge.isEmpty()) << c.id;
    EXPECT_EQ(challenge[u"rounds"].toInteger(), c.rounds);
    EXPECT_EQ(challenge[u"done"].toInteger(), c.done);
    EXPECT_EQ(challenge[u"of"].toInteger(), c.of);
    QStringList missing;
    for (const QJsonValue &cell : challenge[u"missing"].toArray())
        missing.append(cell.toString());
    // Every cell is either done in this round or missing: the JSON never cuts the list.
    EXPECT_EQ(qint64(missing.size()), c.of - c.done);
    for (const QString &cell : c.missingHas)
        EXPECT_TRUE(missing.contains(cell)) << cell.toStdString();
    for (const QString &cell : c.missingLacks)
        EXPECT_FALSE(missing.contains(cell)) << cell.toStdString();
}

const QStringList kAllTypes = {u"Traditional Cache"_qs,
                               u"Multi-cache"_qs,
                               u"Unknown Cache"_qs,
                               u"Letterbox Hybrid"_qs,
                               u"Wherigo Cache"_qs,
                               u"Earthcache"_qs,
                               u"Virtual Cache"_qs,
                               u"Webcam Cache"_qs,
                               u"Event Cache"_qs,
                               u"Mega-Event Cache"_qs,
                               u"Giga-Event Cache"_qs,
                               u"Cache In Trash Out Event"_qs,
                               u"Community Celebration Event"_qs};

const ChallengeCase kChallengeCases[] = {
    {"CellAtExactlyTheRoundsIsMissingOneAboveIsDone",
     each(kAllTypes + QStringList{u"Earthcache"_qs}, &Found::type),
     "types",
     1,
     1,
     13,
     {u"Traditional Cache"_qs, u"Community Celebration Event"_qs},
     {u"Earthcache"_qs}},
    {"TypeOutsideTheThirteenFillsNone",
     each({u"Traditional Cache"_qs, u"Lab Cache"_qs, u"traditional cache"_qs}, &Found::type),
     "types",
     0,
     1,
     13,
     {u"Multi-cache"_qs},
     {u"Traditional Cache"_qs}},
    {"TwentyNinthFebruaryIsADayOfItsOwn",
     each({u"2024-02-29"_qs, u"2023-03-01"_qs}, &Found::date),
     "calendar",
     0,
     2,
     366,
     {u"01-01"_qs, u"02-28"_qs, u"12-31"_qs},
     {u"02-29"_qs, u"03-01"_qs}},
    {"CalendarCountsAnyYear",
     each({u"2021-07-04"_qs, u"2022-07-04"_qs}, &Found::date),
     "calendar",
     0,
     1,
     366,
     {u"07-05"_qs},
     {u"07-04"_qs}},
    {"JasmerBeginsWithMay2000",
     each({u"2000-05-03"_qs}, &Found::hidden),
     "jasmer",
     0,
     1,
     237, // 2000-05 to 2020-01, the month of the find
     {u"2000-06"_qs, u"2020-01"_qs},
     {u"2000-05"_qs}},
    {"HiddenBeforeMay2000FillsNoMonth",
     each({u"2000-04-30"_qs}, &Found::hidden),
     "jasmer",
     0,
     0,
     237,
     {u"2000-05"_qs},
     {u"2000-04"_qs}},
    {"HiddenYearsFrom2000ToTheLastFind",
     each({u"2003-07-01"_qs, u"2000-05-01"_qs}, &Found::hidden),
     "hiddenYears",
     0,
     2,
     21,
     {u"2001"_qs, u"2020"_qs},
     {u"2000"_qs, u"2003"_qs, u"2021"_qs}},
    {"HiddenBeforeMay2000FillsNoYear",
     each({u"2000-04-30"_qs}, &Found::hidden),
     "hiddenYears",
     0,
     0,
     21,
     {u"2000"_qs},
     {}},
    {"FizzyKeysAsTheGrid",
     {Found{.difficulty = u"1.5"_qs, .terrain = u"5"_qs}, Found{.difficulty = u"1.0"_qs}},
     "fizzy",
     0,
     1,
     81,
     {u"1/1"_qs, u"5/5"_qs},
     {u"1.5/5"_qs}},
    {"UmlautCountsAsItsBaseLetter",
     each({u"Ärger am Bach"_qs, u"öde Ecke"_qs, u"Øresund"_qs}, &Found::name),
     "alphabet",
     0,
     2,
     26,
     {u"B"_qs},
     {u"A"_qs, u"O"_qs}},
    {"LeadingBlanksAreSkippedAndCaseIgnored",
     each({u"   berg"_qs, u"zwerg"_qs}, &Found::name),
     "alphabet",
     0,
     2,
     26,
     {u"A"_qs},
     {u"B"_qs, u"Z"_qs}},
    {"DigitOrBlankNameCountsForNone",
     each({u"9 Leben"_qs, u"   "_qs, u"#1"_qs, u"„Zitat“"_qs}, &Found::name),
     "alphabet",
     0,
     0,
     26,
     {u"L"_qs, u"Z"_qs},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Challenges, ChallengeTest, ::testing::ValuesIn(kChallengeCases), CaseName());

TEST(Challenges, EmptyRunHasNoCellsWhereTheyDependOnFinds)
{
    const QJsonObject challenges = challengesOfRun(gpx::bytes(gpx::header() + QStringList{u"</gpx>"_qs}));
    // In the table's order, every one of them.
    QStringList ids;
    for (const Challenge &c : challengeTable())
        ids.append(QLatin1String(c.id));
    EXPECT_EQ(challenges.keys().size(), ids.size());
    EXPECT_EQ(challenges[u"calendar"][u"of"].toInteger(), 366);
    EXPECT_EQ(challenges[u"calendar"][u"missing"].toArray().size(), 366);
    EXPECT_EQ(challenges[u"fizzy"][u"missing"].toArray().size(), 81);
    for (const char16_t *id : {u"jasmer", u"hiddenYears"}) {
        EXPECT_EQ(challenges[id][u"of"].toInteger(), 0);
        EXPECT_EQ(challenges[id][u"rounds"].toInteger(), 0);
        EXPECT_TRUE(challenges[id][u"missing"].toArray().isEmpty());
    }
}

} // namespace
