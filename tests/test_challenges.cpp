/*
 * Turns small lists of caches into GPX exports, analyses them and checks the challenges and
 * suggestions that come out. exportOf writes a list of Found as the bytes of an export, and
 * challengesOfRun analyses these and reads the challenges back from the JSON. suggestionsFor first
 * analyses a single find, since the missing cells follow from it, and then matches a second
 * export, the listing, against them. The last tests take the same steps one by one to see the
 * warnings and the HTML page.
 */
#include "GpxFixture.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Challenges.h"
#include "analysis/Statistics.h"
#include "analysis/Suggestions.h"
#include "report/Figures.h"
#include "report/HtmlReport.h"
#include "report/RunSummary.h"
#include "report/SuggestionFigures.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// A found cache of a case: what it is, and the day it was found.
struct Found
{
    // A case sets only the fields it is about, by designated initializers; C++ wants those in the
    // order of declaration, so moving a member here breaks the tables below.
    QString name = QStringLiteral("Am Bach");
    QString type = QStringLiteral("Traditional Cache");
    QString difficulty = QStringLiteral("1");
    QString terrain = QStringLiteral("1");
    QString hidden = QStringLiteral("2010-01-01");
    // The ranges of jasmer and hiddenYears end with this date in the cases that leave it alone, so
    // another default changes their expected 237 months and 21 years.
    QString date = QStringLiteral("2020-01-01");
    QString code = {}; // GC and its number in the file, when empty
    QString position = QStringLiteral("lat=\"50.1\" lon=\"8.2\"");
    bool archived = false;
    bool logged = true; // a listing's cache may have no log at all
};

// An export of one cache element per find, its fields on lines of their own as an export writes them.
QByteArray exportOf(const std::vector<Found> &finds)
{
    QStringList lines = gpx::header();
    int n = 0;
    for (const Found &f : finds) {
        // Writes one element on its own line; %1 serves the opening and the closing tag. The text
        // goes in as it is, so a case has to write markup characters as entities.
        const auto field = [&](const char *tag, const QString &text) {
            lines.append(QStringLiteral("      <%1>%2</%1>").arg(QLatin1String(tag), text));
        };
        lines.append(QStringLiteral("  <wpt %1>").arg(f.position));
        field("time", f.hidden + QStringLiteral("T00:00:00"));
        ++n;
        field("name", f.code.isEmpty() ? QStringLiteral("GC%1").arg(n) : f.code);
        lines.append(QStringLiteral("    <groundspeak:cache id=\"%1\" archived=\"%2\">")
                         .arg(n)
                         .arg(f.archived ? u"True"_qs : u"False"_qs));
        field("groundspeak:name", f.name);
        field("groundspeak:type", f.type);
        field("groundspeak:difficulty", f.difficulty);
        field("groundspeak:terrain", f.terrain);
        lines.append(QStringLiteral("      <groundspeak:logs>"));
        if (f.logged)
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
        statisticsObject(withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches));
    QJsonObject byId;
    for (const QJsonValue &c : stats.value(u"challenges").toArray())
        byId.insert(c[u"id"].toString(), c);
    return byId;
}

// Makes one find per value, with the value in the member that field points to and the defaults
// elsewhere: two dates with &Found::date give two finds of "Am Bach", D1/T1, on those days.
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

// What one challenge must show after the finds. A round is complete when every cell has been
// filled once more; done counts the cells already filled more often than rounds. Thirteen types
// found once and Earthcache a second time give rounds 1, done 1 of 13 and twelve missing.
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
    // An id that is not there gives an empty object whose numbers all read as 0, which would agree
    // with cases that expect 0 rounds and 0 done, so the test stops here.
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

// Has to stand before kChallengeCases, whose first case is built from it: both are filled at run
// time, in the order in which they are defined here.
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

// The numbers follow from the default find. Jasmer runs from 2000-05 to 2020-01: 8 months of 2000,
// 19 years of 12 months and January 2020 make 237; the hidden years 2000 to 2020 make 21. Fizzy
// has 9 by 9 cells, and of its two finds only 1.5/5 counts: difficulty 1.0 is not the key 1, so
// 1/1 stays missing. Two finds on 4 July of different years fill the same calendar day, so done is
// 1.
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

// calendar and fizzy have a fixed set of cells, so without finds all of them are missing. jasmer
// and hiddenYears end with the last find and thus have no cells at all.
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
        // With no cells, every cell counts as filled any number of times; rounds has to be 0 all
        // the same.
        EXPECT_EQ(challenges[id][u"rounds"].toInteger(), 0);
        EXPECT_TRUE(challenges[id][u"missing"].toArray().isEmpty());
    }
}

// ---- Suggestions: which caches of a listing fill which missing cells, in which order

// The finds of every suggestion case: one cache, GC1, D1/T1 Traditional Cache "Am Bach" hidden 2010-01.
struct SuggestionCase
{
    const char *name;
    std::vector<Found> listing;
    std::optional<Home> home;
    const char *challenge;
    const char *cell;
    QStringList codes; // the suggestions for the cell, in their order
};

void PrintTo(const SuggestionCase &c, std::ostream *os)
{
    *os << c.name;
}

class SuggestionTest : public ::testing::TestWithParam<SuggestionCase>
{
};

// The suggestions of a run over the one find for `listing`, as the JSON gives them.
QJsonObject suggestionsFor(const std::vector<Found> &listing, const std::optional<Home> &home,
                           QJsonArray *best = nullptr)
{
    RunFixture run;
    run.run(exportOf({Found{}}));
    EXPECT_TRUE(run.error.isNull()) << run.error.toStdString();
    const FindStatistics stats =
        withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches);
    const TempFile file(exportOf(listing));
    const SuggestionSources sources = readSuggestionSources({file.path()}, home);
    // Takes the path of the run as well, by which it can tell that a listing is the analysed
    // export itself and warn of it.
    const RunSuggestions s = suggestFor(run.path, sources, stats, *run.state.caches);
    if (best)
        *best = QJsonDocument::fromJson(bestJson(s.challenges, s.suggestions)).array();
    return QJsonDocument::fromJson(suggestionsJson(s.challenges, s.suggestions)).object();
}

// Works for the list of a cell and for the best list. A cell that is not in the JSON reads as an
// empty array and gives no codes, which is what the case of a done cell compares with.
QStringList codesOf(const QJsonValue &caches)
{
    QStringList codes;
    for (const QJsonValue &c : caches.toArray())
        codes.append(c[u"code"].toString());
    return codes;
}

// Makes a cache of difficulty 2 with the other defaults, so it fills fizzy 2/1, which the find at
// 1/1 leaves missing. An empty position leaves out the coordinates.
Found at(const char *code, const char *position)
{
    Found f;
    f.code = QLatin1String(code);
    f.position = QLatin1String(position);
    f.difficulty = u"2"_qs;
    return f;
}

TEST_P(SuggestionTest, FillsTheCellInOrder)
{
    const SuggestionCase &c = GetParam();
    const QJsonObject suggestions = suggestionsFor(c.listing, c.home);
    EXPECT_EQ(codesOf(suggestions[QLatin1String(c.challenge)][QLatin1String(c.cell)]), c.codes);
}

// All cases count against the one find at 1/1. In the case with a home at 50, 8, GCE lies about 1
// km away, GCC and GCD both about 22 km, so their codes decide, and GCA about 4450 km; GCB has no
// position and comes last. Of seven equal caches the first five codes stay. Difficulty 6 lies
// outside the grid, yet the cache still fills the letter Z. The last case offers a cache for 1/1,
// which is already filled, and so expects no code.
const SuggestionCase kSuggestionCases[] = {
    {"ArchivedAndFoundAreLeftOut",
     {Found{.difficulty = u"2"_qs, .code = u"GC1"_qs},
      Found{.difficulty = u"2"_qs, .code = u"GCB"_qs, .archived = true},
      Found{.difficulty = u"2"_qs, .code = u"GCC"_qs}},
     std::nullopt,
     "fizzy",
     "2/1",
     {u"GCC"_qs}},
    {"ACacheWithoutLogsCounts",
     {Found{.difficulty = u"2"_qs, .code = u"GCA"_qs, .logged = false}},
     std::nullopt,
     "fizzy",
     "2/1",
     {u"GCA"_qs}},
    {"ByCodeWithoutHome",
     {at("GCC", "lat=\"50\" lon=\"8\""), at("GCA", "lat=\"10\" lon=\"8\""),
      at("GCB", "lat=\"50.1\" lon=\"8\"")},
     std::nullopt,
     "fizzy",
     "2/1",
     {u"GCA"_qs, u"GCB"_qs, u"GCC"_qs}},
    {"NearestFirstWithHomeTiesByCodeWithoutPositionLast",
     {at("GCA", "lat=\"10\" lon=\"8\""), at("GCD", "lat=\"50.2\" lon=\"8\""), at("GCB", ""),
      at("GCC", "lat=\"50.2\" lon=\"8\""), at("GCE", "lat=\"50.01\" lon=\"8\"")},
     Home{50, 8},
     "fizzy",
     "2/1",
     {u"GCE"_qs, u"GCC"_qs, u"GCD"_qs, u"GCA"_qs, u"GCB"_qs}},
    {"AtMostFiveACell",
     {at("GCA", ""), at("GCB", ""), at("GCC", ""), at("GCD", ""), at("GCE", ""), at("GCF", ""),
      at("GCG", "")},
     std::nullopt,
     "fizzy",
     "2/1",
     {u"GCA"_qs, u"GCB"_qs, u"GCC"_qs, u"GCD"_qs, u"GCE"_qs}},
    {"OneCodeOnceFromTwoElements", {at("GCA", ""), at("GCA", "")}, std::nullopt, "fizzy", "2/1", {u"GCA"_qs}},
    {"MissingFieldFillsNoCellThatNeedsIt",
     {Found{.name = u"Zeche"_qs, .difficulty = u"6"_qs, .code = u"GCZ"_qs}},
     std::nullopt,
     "alphabet",
     "Z",
     {u"GCZ"_qs}},
    {"ACellDoneIsNotSuggested", {Found{.code = u"GCA"_qs}}, std::nullopt, "fizzy", "1/1", {}},
};

INSTANTIATE_TEST_SUITE_P(Suggestions, SuggestionTest, ::testing::ValuesIn(kSuggestionCases), CaseName());

TEST(Suggestions, BestFillMostCellsTiesByDistance)
{
    // GCA fills the fizzy cell 2/1 and the letter B; GCB and GCC the letter B alone, GCC nearer.
    Found a = at("GCA", "lat=\"51\" lon=\"8\"");
    // GCA is the farthest at about 111 km and still comes first: the number of filled cells counts
    // before the distance.
    a.name = u"Bach"_qs;
    Found b = at("GCB", "lat=\"50.5\" lon=\"8\"");
    b.name = u"Berg"_qs;
    b.difficulty = u"1"_qs;
    Found c = at("GCC", "lat=\"50.2\" lon=\"8\"");
    c.name = u"Brücke"_qs;
    c.difficulty = u"1"_qs;
    QJsonArray best;
    // The listing starts with GCB, and GCB also precedes GCC by code, so only the distance can put
    // GCC ahead of it.
    suggestionsFor({b, a, c}, Home{50, 8}, &best);
    EXPECT_EQ(codesOf(best), (QStringList{u"GCA"_qs, u"GCC"_qs, u"GCB"_qs}));
    // GCA's fills, every challenge where it fills a missing cell.
    QStringList fills;
    for (const QJsonValue &f : best[0][u"fills"].toArray())
        fills.append(f[u"challenge"].toString() + u':' + f[u"cell"].toString());
    EXPECT_TRUE(fills.contains(u"fizzy:2/1"_qs)) << fills.join(u' ').toStdString();
    EXPECT_TRUE(fills.contains(u"alphabet:B"_qs)) << fills.join(u' ').toStdString();
    // From 50 to 50.2 degrees on one meridian is 0.2 times 111.195 km, about 22.239 km on a sphere
    // of radius 6371 km. The exact comparison holds because the JSON carries the distance rounded
    // to three decimals.
    EXPECT_EQ(best[1][u"distanceKm"].toDouble(), 22.239);
}

// Bad listings give a warning each, and the rest of the report: the finds' own figures stay as they are.
TEST(Suggestions, WarnOfBadListings)
{
    RunFixture run;
    // Kept in a variable to the end of the test, because run.path is read again below as one of
    // the listings.
    const TempFile finds(exportOf({Found{}}));
    run.runPath(finds.path());
    const FindStatistics stats =
        withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches);
    const QByteArray before = statisticsJsonBytes(stats);
    const TempFile empty(gpx::bytes(gpx::header() + QStringList{u"</gpx>"_qs}));
    Found noDifficulty = at("GCA", "lat=\"50\" lon=\"8\"");
    // Written 1.0 and not 1, this counts as a missing difficulty. With GCB, which has no position,
    // that makes the two incomplete caches of the warning; GCC is complete.
    noDifficulty.difficulty = u"1.0"_qs;
    const TempFile incomplete(exportOf({noDifficulty, at("GCB", ""), at("GCC", "lat=\"50\" lon=\"8\"")}));
    const SuggestionSources sources =
        readSuggestionSources({empty.path(), incomplete.path(), u"/nicht/da.gpx"_qs, run.path}, std::nullopt);
    const RunSuggestions s = suggestFor(run.path, sources, stats, *run.state.caches);
    const QString warnings = s.warnings.join(u'\n');
    for (const QString &text :
         {u"enthält keine Caches"_qs, u"fehlen bei 2 Caches Angaben"_qs,
          u"„/nicht/da.gpx“ lässt sich nicht lesen"_qs, u"der ausgewertete Fund-Export selbst"_qs})
        EXPECT_TRUE(warnings.contains(text)) << text.toStdString() << "\n" << warnings.toStdString();
    // One warning for each of the four paths and none beyond: the empty listing, the incomplete
    // one, the one that is not there and the finds' own export.
    EXPECT_EQ(s.warnings.size(), 4);
    // GCC fills 2/1, GCB too: a missing position fills every cell but costs the distance.
    EXPECT_EQ(s.suggestions.candidates.size(), 3u);
    EXPECT_EQ(statisticsJsonBytes(stats), before);
}

// The page: the challenges right after the summary, every missing cell behind a <details>, the best
// candidates, each code a link to its listing in a new tab, its type and the cells it fills in German, and
// the next round's cells marked in the grids.
TEST(Suggestions, PageShowsThemWithLinks)
{
    RunFixture run;
    const TempFile finds(exportOf({Found{}}));
    run.runPath(finds.path());
    const FindStatistics stats =
        withCacheStatistics(computeStatistics(*run.state.DateList), run.state.caches);
    Found hiddenLater = at("GCB", "lat=\"50\" lon=\"8\"");
    // The find was hidden in January 2010, so March 2011 is a missing month in a missing year;
    // with difficulty 2 the cache fills three cells.
    hiddenLater.hidden = u"2011-03-05"_qs;
    const TempFile listing(exportOf({hiddenLater}));
    RunSummary summary{u"f.gpx"_qs,  u"1"_qs, u"Q"_qs, u"F"_qs, u"1"_qs, u"1"_qs,
                       {u"1\t1"_qs}, u"1"_qs, u"F"_qs, {},      {}};
    summary.suggestions = std::make_shared<const RunSuggestions>(suggestFor(
        run.path, readSuggestionSources({listing.path()}, std::nullopt), stats, *run.state.caches));
    const QString page = QString::fromUtf8(htmlReport(summary, stats));
    // The find fills 01-01, so 365 of 366 calendar days are missing; 24 are named at once, which
    // leaves the 341 others.
    for (const char *text :
         {"<h3 class=\"best\">Die besten Kandidaten</h3>",
          "<a href=\"https://coord.info/GCB\" target=\"_blank\" rel=\"noopener noreferrer\">GCB</a>",
          "<a href=\"https://coord.info/GC1\" target=\"_blank\" rel=\"noopener noreferrer\">GC1</a>",
          "<details><summary>alle 365 zeigen</summary>", "und 341 weitere",
          "<span class=\"nw\">2/1</span>: <a href=\"https://coord.info/GCB\"",
          "title=\"D1/T1.5: 0 Funde – fehlt für die 1. Runde\"", "<td class=\"l0 miss\"",
          "GCB</a> Am Bach (Traditioneller Cache, D2/T1) – füllt <span class=\"nw\">Fizzy 2/1</span>, <span "
          "class=\"nw\">Jasmer März 2011</span>, <span class=\"nw\">Versteckjahre 2011</span>",
          "<span class=\"nw\">März 2011</span>: <a href=\"https://coord.info/GCB\""})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(page.contains(u"title=\"D1/T1: 1 Fund – fehlt"_qs));
    EXPECT_LT(page.indexOf(u"<section id=\"ueberblick\">"_qs),
              page.indexOf(u"<section id=\"herausforderungen\">"_qs));
    EXPECT_LT(page.indexOf(u"<section id=\"herausforderungen\">"_qs),
              page.indexOf(u"<section id=\"verteilung\">"_qs));
}

} // namespace
