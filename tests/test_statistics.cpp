/*
 * Checks the figures computed from a sorted list of find dates, in two ways. A table of short date
 * lists states the expected JSON by hand, naming just the keys a case is about. A second test
 * generates an export from a fixed seed, sends it through a run and compares the result with a
 * slow computation that walks the calendar day by day. Both ways end in expectKeys, which compares
 * values as compact JSON text. The reference has to stay independent of the tested module, since a
 * shortcut used on both sides would hide an error common to both.
 */
#include "GpxFixture.h"
#include "analysis/Statistics.h"
#include "report/Figures.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <set>

namespace {

// QJsonDocument takes an object or an array at its top, so a bare number, string or null is
// wrapped in a one-element array first. The number 1 gives "[1]" whether it was stored as an
// integer or a double, so the two sides may use different number types.
QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

// Every key of `expected` as `actual` has it; keys left out of a case are not its point.
void expectKeys(const QJsonObject &actual, const QJsonObject &expected)
{
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(compact(actual.value(it.key())), compact(it.value())) << "key " << it.key().toStdString();
}

// Feeds the dates straight into DateList, without any GPX text. The lists must exist before they
// are configured, and duplicates must be accepted before the first Add: otherwise a second find on
// the same day would be dropped and every count per day would stop at 1.
QJsonObject statisticsOf(const QStringList &arrivals)
{
    SharedState state;
    state.createLists();
    state.DateList->SetDuplicates(TStringList::Duplicates::Accept);
    state.DateList->SetSorted(true);
    for (const QString &date : arrivals)
        state.DateList->Add(date);
    return statisticsObject(computeStatistics(*state.DateList));
}

struct StatisticsCase
{
    const char *name;
    QStringList arrivals;
    const char *expected; // a JSON object with the keys the case is about
};

// GoogleTest picks this up by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const StatisticsCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatisticsTest : public ::testing::TestWithParam<StatisticsCase>
{
};

TEST_P(StatisticsTest, GivesTheFigures)
{
    QJsonParseError parseError;
    const QJsonDocument expected = QJsonDocument::fromJson(GetParam().expected, &parseError);
    // A typing error in the raw JSON would give an empty object; expectKeys would then have no key
    // to visit and the case would pass without checking anything.
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    expectKeys(statisticsOf(GetParam().arrivals), expected.object());
}

// Spans count both end days while slumps count the empty days between finds. In GapOfYears,
// 2010-06-15 to 2013-02-01 spans 963 days, and without the two find days 961 remain for the slump.
// In LeapDays, 2100 and 2023 have no February 29, so two of the five texts are undated. perWeekday
// starts with Monday: 2024-01-01 counts at index 0, the Sunday 2023-12-31 at index 6.
const StatisticsCase kStatisticsCases[] = {
    {"Empty",
     {},
     R"({"finds":0,"undatedFinds":0,"findDays":0,"firstFind":null,"lastFind":null,"spanDays":0,
         "averagePerFindDay":0,"bestDay":null,"longestStreak":null,"currentStreak":null,"longestSlump":null,"perYear":{},
         "perMonth":{},"perWeekday":[0,0,0,0,0,0,0],"calendarDays":0,"milestones":[],"findRate":0,"perDay":{}})"},
    {"OneFind",
     {u"2024-04-02"_qs},
     R"({"finds":1,"undatedFinds":0,"findDays":1,"firstFind":"2024-04-02","lastFind":"2024-04-02","spanDays":1,
         "averagePerFindDay":1,"bestDay":{"finds":1,"dates":["2024-04-02"]},
         "longestStreak":{"days":1,"from":"2024-04-02","to":"2024-04-02"},"longestSlump":null,
         "perYear":{"2024":1},"perMonth":{"2024-04":1},"perWeekday":[0,1,0,0,0,0,0],"calendarDays":1,
         "milestones":[{"find":1,"date":"2024-04-02"}],"findRate":1,"perDay":{"2024-04-02":1}})"},
    {"UndatedTextsCountApart",
     {u""_qs, u"2009-13-01"_qs, u" 2009-08-23"_qs, u"2009-8-23"_qs, u"2009-08-23 "_qs, u"2009-02-29"_qs,
      u"0999-12-31"_qs, u"2009/08/23"_qs, u"2009-08-3x"_qs, u"2009-08-00"_qs, u"2009-08-23"_qs},
     R"({"finds":1,"undatedFinds":10,"findDays":1,"firstFind":"2009-08-23","spanDays":1,
         "milestones":[{"find":1,"date":"2009-08-23"}]})"},
    {"BestDayTiesListEveryDate",
     {u"2024-01-05"_qs, u"2024-01-01"_qs, u"2024-01-03"_qs, u"2024-01-05"_qs, u"2024-01-01"_qs},
     R"({"finds":5,"findDays":3,"averagePerFindDay":1.6666666666666667,"findRate":1,
         "perDay":{"2024-01-01":2,"2024-01-03":1,"2024-01-05":2},
         "bestDay":{"finds":2,"dates":["2024-01-01","2024-01-05"]}})"},
    {"StreakAndSlumpTiesTakeTheEarliest",
     {u"2024-01-09"_qs, u"2024-01-06"_qs, u"2024-01-05"_qs, u"2024-01-02"_qs, u"2024-01-01"_qs},
     R"({"longestStreak":{"days":2,"from":"2024-01-01","to":"2024-01-02"},
         "longestSlump":{"days":2,"from":"2024-01-03","to":"2024-01-04"}})"},
    {"LongerLaterRunsWin",
     {u"2024-01-01"_qs, u"2024-01-03"_qs, u"2024-01-04"_qs, u"2024-01-05"_qs, u"2024-01-09"_qs},
     R"({"longestStreak":{"days":3,"from":"2024-01-03","to":"2024-01-05"},
         "longestSlump":{"days":3,"from":"2024-01-06","to":"2024-01-08"},
         "currentStreak":{"days":1,"from":"2024-01-09","to":"2024-01-09"}})"},
    {"LeapDays",
     {u"2000-02-29"_qs, u"2100-02-29"_qs, u"2024-02-29"_qs, u"2023-02-29"_qs, u"2024-03-01"_qs},
     R"({"finds":3,"undatedFinds":2,"calendarDays":2,"firstFind":"2000-02-29","lastFind":"2024-03-01",
         "spanDays":8768})"},
    {"YearAndMonthBoundaries",
     {u"2024-01-01"_qs, u"2023-12-31"_qs, u"2024-01-31"_qs, u"2024-02-01"_qs},
     R"({"spanDays":33,"perYear":{"2023":1,"2024":3},"perMonth":{"2023-12":1,"2024-01":2,"2024-02":1},
         "perWeekday":[1,0,1,1,0,0,1],"longestStreak":{"days":2,"from":"2023-12-31","to":"2024-01-01"},
         "currentStreak":{"days":2,"from":"2024-01-31","to":"2024-02-01"},
         "longestSlump":{"days":29,"from":"2024-01-02","to":"2024-01-30"}})"},
    {"GapOfYears",
     {u"2010-06-15"_qs, u"2013-02-01"_qs},
     R"({"perYear":{"2010":1,"2011":0,"2012":0,"2013":1},"spanDays":963,
         "longestSlump":{"days":961,"from":"2010-06-16","to":"2013-01-31"}})"},
    {"MilestonesOfOneDay", QStringList(60, u"2020-05-05"_qs),
     R"({"milestones":[{"find":1,"date":"2020-05-05"},{"find":10,"date":"2020-05-05"},
                       {"find":50,"date":"2020-05-05"}],"bestDay":{"finds":60,"dates":["2020-05-05"]}})"},
};

INSTANTIATE_TEST_SUITE_P(Statistics, StatisticsTest, ::testing::ValuesIn(kStatisticsCases), CaseName());

// ---- Against a plain computation on generated exports

struct ExportShape
{
    const char *name;
    // std::mt19937 yields the same sequence for a seed on every platform, so a failing shape can
    // be repeated exactly.
    unsigned seed;
    int finds;
    int undated;
    QDate from; // the finds fall on days of [from, from + days) ...
    int days;
    QDate alsoFrom; // ... and of a second stretch, years later
    // Zero switches the second stretch off; alsoFrom is then a null date and is never read.
    int alsoDays;
};

void PrintTo(const ExportShape &c, std::ostream *os)
{
    *os << c.name;
}

// What the figures must be, worked out day by day without the module's shortcuts.
QJsonObject referenceStatistics(const std::vector<QDate> &dated, int undated)
{
    // Ordered by date, so the first and last entries are the first and last find day, and the
    // loops below meet the days in ascending order.
    std::map<QDate, qint64> perDay;
    for (const QDate &d : dated)
        ++perDay[d];
    QJsonObject ref{{u"finds"_qs, qint64(dated.size())}, {u"undatedFinds"_qs, undated}};
    ref[u"findDays"_qs] = qint64(perDay.size());
    // Needs at least one dated find: on an empty map there is no entry to dereference. Each shape
    // in kShapes has some.
    const QDate first = perDay.begin()->first, last = perDay.rbegin()->first;
    ref[u"firstFind"_qs] = first.toString(u"yyyy-MM-dd"_qs);
    ref[u"lastFind"_qs] = last.toString(u"yyyy-MM-dd"_qs);
    // daysTo counts the steps between two dates, so one is added to include both ends: a single
    // find day spans 1, not 0.
    ref[u"spanDays"_qs] = first.daysTo(last) + 1;
    ref[u"averagePerFindDay"_qs] = double(dated.size()) / double(perDay.size());
    ref[u"findRate"_qs] = double(dated.size()) / double(first.daysTo(last) + 1);
    QJsonObject findsOnDay;
    for (const auto &[day, n] : perDay)
        findsOnDay[day.toString(u"yyyy-MM-dd"_qs)] = n;
    ref[u"perDay"_qs] = findsOnDay;

    qint64 best = 0;
    for (const auto &[day, n] : perDay)
        best = std::max(best, n);
    QJsonArray bestDates;
    for (const auto &[day, n] : perDay) {
        if (n == best)
            bestDates.append(day.toString(u"yyyy-MM-dd"_qs));
    }
    ref[u"bestDay"_qs] = QJsonObject{{u"finds"_qs, best}, {u"dates"_qs, bestDates}};

    // Walk every calendar day; a run of found days or of empty ones ends where the other kind starts.
    qint64 streak = 0, slump = 0, bestStreak = 0, bestSlump = 0;
    QDate streakFrom, bestStreakFrom, slumpFrom, bestSlumpFrom;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (perDay.count(d)) {
            // The old value is tested before the increment, so the start is noted on the first day
            // of a run alone.
            if (streak++ == 0)
                streakFrom = d;
            // Strictly greater, so that of equally long runs the earliest stays. With finds on
            // January 1, 2, 5 and 6 the second run reaches 2, which does not exceed the best 2,
            // and January 1 is kept. Slumps follow the same rule.
            if (streak > bestStreak)
                bestStreak = streak, bestStreakFrom = streakFrom;
            slump = 0;
        } else {
            if (slump++ == 0)
                slumpFrom = d;
            if (slump > bestSlump)
                bestSlump = slump, bestSlumpFrom = slumpFrom;
            streak = 0;
        }
    }
    // A run of no days is null. Otherwise its last day is days - 1 after the first: 3 days from
    // 2024-01-03 end on 2024-01-05.
    auto run = [](qint64 days, QDate from) -> QJsonValue {
        if (days == 0)
            return QJsonValue::Null;
        return QJsonObject{{u"days"_qs, days},
                           {u"from"_qs, from.toString(u"yyyy-MM-dd"_qs)},
                           {u"to"_qs, from.addDays(days - 1).toString(u"yyyy-MM-dd"_qs)}};
    };
    ref[u"longestStreak"_qs] = run(bestStreak, bestStreakFrom);
    // The walk ends on the last find day, inside the run that ends there.
    ref[u"currentStreak"_qs] = run(streak, streakFrom);
    // The walk starts and ends on a find day, so a slump always lies between two finds; finds on
    // consecutive days leave this null.
    ref[u"longestSlump"_qs] = run(bestSlump, bestSlumpFrom);

    QJsonObject perYear, perMonth;
    // Years without a find inside the span keep their key with the value 0, as GapOfYears expects
    // for 2011 and 2012.
    for (int y = first.year(); y <= last.year(); ++y) {
        qint64 yearFinds = 0;
        for (int m = 1; m <= 12; ++m) {
            qint64 monthFinds = 0;
            for (const auto &[day, n] : perDay)
                monthFinds += day.year() == y && day.month() == m ? n : 0;
            const QDate month(y, m, 1);
            // Months outside the span get no key. With the first find in November 1999, perMonth
            // begins at 1999-11, while the year's sum still runs over twelve months, the ones
            // before adding 0.
            if (month >= QDate(first.year(), first.month(), 1) &&
                month <= QDate(last.year(), last.month(), 1))
                perMonth[month.toString(u"yyyy-MM"_qs)] = monthFinds;
            yearFinds += monthFinds;
        }
        perYear[QString::number(y)] = yearFinds;
    }
    ref[u"perYear"_qs] = perYear;
    ref[u"perMonth"_qs] = perMonth;

    QJsonArray perWeekday;
    std::set<std::pair<int, int>> calendarDays;
    // Qt numbers the weekdays from 1 for Monday to 7 for Sunday, which fixes the order of the
    // array.
    for (int w = 1; w <= 7; ++w) {
        qint64 n = 0;
        for (const QDate &d : dated)
            n += d.dayOfWeek() == w ? 1 : 0;
        perWeekday.append(n);
    }
    // Month and day without the year: finds on 2023-05-01 and 2024-05-01 fill one calendar day.
    for (const QDate &d : dated)
        calendarDays.insert({d.month(), d.day()});
    ref[u"perWeekday"_qs] = perWeekday;
    ref[u"calendarDays"_qs] = int(calendarDays.size());

    // Without the caches the calendar is the one challenge: every month-day of a leap year, by finds.
    std::map<std::pair<int, int>, qint64> perMonthDay;
    for (const QDate &d : dated)
        ++perMonthDay[{d.month(), d.day()}];
    qint64 rounds = std::numeric_limits<qint64>::max();
    // 2024 is a leap year, so the loop visits 366 days including February 29. The lookup creates a
    // count of 0 for a day without finds, which pulls the minimum, and with it the completed
    // rounds, down to 0.
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1))
        rounds = std::min(rounds, perMonthDay[{d.month(), d.day()}]);
    QJsonArray missing;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        // Days still at the minimum are the ones holding up the next round. If all days have at
        // least 2 finds and 5 of them exactly 2, then rounds is 2, those 5 are missing and done is
        // 361.
        if (perMonthDay[{d.month(), d.day()}] == rounds)
            missing.append(d.toString(u"MM-dd"_qs));
    }
    ref[u"challenges"_qs] = QJsonArray{QJsonObject{{u"caption"_qs, u"Kalender: jeder Tag des Jahres"_qs},
                                                   {u"done"_qs, 366 - missing.size()},
                                                   {u"id"_qs, u"calendar"_qs},
                                                   {u"missing"_qs, missing},
                                                   {u"of"_qs, 366},
                                                   {u"rounds"_qs, rounds}}};

    // The finds arrive in random order, but the n-th find is the n-th by date, so a sorted copy is
    // needed.
    std::vector<QDate> ascending = dated;
    std::sort(ascending.begin(), ascending.end());
    QJsonArray milestones;
    for (qint64 n = 1; n <= qint64(ascending.size()); ++n) {
        // After 1, 10 and 50 the steps widen: every 100 up to 1000, every 500 up to 10000, every
        // 1000 beyond. So 9500 is a milestone, but 12500, the last find of ManyMilestones, is not.
        const bool milestone = n == 1 || n == 10 || n == 50 || (n <= 1000 && n % 100 == 0) ||
                               (n <= 10000 && n % 500 == 0) || n % 1000 == 0;
        if (milestone)
            milestones.append(QJsonObject{{u"find"_qs, n},
                                          {u"date"_qs, ascending[size_t(n - 1)].toString(u"yyyy-MM-dd"_qs)}});
    }
    ref[u"milestones"_qs] = milestones;
    return ref;
}

class StatisticsReferenceTest : public ::testing::TestWithParam<ExportShape>
{
};

TEST_P(StatisticsReferenceTest, MatchesAPlainComputation)
{
    const ExportShape &shape = GetParam();
    std::mt19937 rng(shape.seed);
    std::vector<QDate> dated;
    QStringList lines = gpx::header();
    for (int i = 0; i < shape.finds; ++i) {
        // About one find in three goes to the second stretch. When there is none, the check on
        // alsoDays comes first and no random number is used up.
        const bool second = shape.alsoDays > 0 && rng() % 3 == 0;
        const QDate day = second ? shape.alsoFrom.addDays(rng() % unsigned(shape.alsoDays))
                                 : shape.from.addDays(rng() % unsigned(shape.days));
        dated.push_back(day);
        lines += gpx::log(day.toString(u"yyyy-MM-dd"_qs) + u"T10:00:00Z"_qs);
    }
    // Used in turn: no text, a day that does not exist, a month of one digit, and words. They must
    // raise undatedFinds and leave the other figures alone.
    static const char16_t *const kUndated[] = {u"", u"2019-02-30", u"2019-7-01", u"kein Datum"};
    for (int i = 0; i < shape.undated; ++i)
        lines += gpx::log(QString::fromUtf16(kUndated[i % 4]) + u"T10:00:00Z"_qs);
    lines.append(u"</gpx>"_qs);

    RunFixture fx;
    fx.run(gpx::bytes(lines));
    // A run that ended with an error would leave the figures below without meaning, so the test
    // stops here.
    ASSERT_TRUE(fx.error.isNull()) << fx.error.toStdString();
    const QJsonObject actual = statisticsObject(computeStatistics(*fx.state.DateList));
    const QJsonObject expected = referenceStatistics(dated, shape.undated);
    // expectKeys visits just the keys of the reference, and a key missing from the result reads
    // like null. Comparing the key lists catches a key too many or too few.
    EXPECT_EQ(actual.keys(), expected.keys());
    expectKeys(actual, expected);
}

// The 5479 days from 2010-01-01 are exactly 15 years, up to 2024-12-31. The first stretch of
// SparseWithAGapOfYears ends by 2002-05-07 and the second starts in 2008, which leaves whole years
// empty.
const ExportShape kShapes[] = {
    {"DenseOverALeapYear", 1, 3000, 7, QDate(2023, 6, 1), 500, QDate(), 0},
    {"SparseWithAGapOfYears", 2, 400, 3, QDate(1999, 11, 20), 900, QDate(2008, 2, 10), 200},
    {"ManyMilestones", 3, 12500, 0, QDate(2010, 1, 1), 5479, QDate(), 0},
};

INSTANTIATE_TEST_SUITE_P(Statistics, StatisticsReferenceTest, ::testing::ValuesIn(kShapes), CaseName());

} // namespace
