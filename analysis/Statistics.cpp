/*
 * Computes the figures of a run from its list of date texts. computeStatistics turns the texts
 * into Julian day numbers, sorts them if needed and groups them into one entry per day. A single
 * walk over those days then fills the counts per year, month, weekday and calendar day and finds
 * the streaks and gaps. The later steps rely on the ascending order and on at least one dated
 * find.
 */
#include "Statistics.h"

#include "CalendarDay.h"
#include "platform/TStringList.h"

#include <QString> // for QString

#include <algorithm>

namespace {

// The finds at which a milestone falls: 1, 10, 50, 100, every 100 to 1,000, every 500 to 10,000, then every
// 1,000.
qint64 nextMilestone(qint64 n)
{
    // The result is always greater than n, which the milestone loop needs to end. Integer division
    // drops to the step below before one step is added: 100 gives 200, 1000 gives 1500 and 10000
    // gives 11000.
    if (n < 1)
        return 1;
    if (n < 10)
        return 10;
    if (n < 50)
        return 50;
    if (n < 1000)
        return (n / 100 + 1) * 100;
    if (n < 10000)
        return (n / 500 + 1) * 500;
    return (n / 1000 + 1) * 1000;
}

// The longest run wins; on a tie the one found first stays.
void keepLonger(std::optional<DayRun> &best, qint64 fromDay, qint64 toDay)
{
    const qint64 days = toDay - fromDay + 1;
    if (!best || days > best->days)
        best = DayRun{days, QDate::fromJulianDay(fromDay), QDate::fromJulianDay(toDay)};
}

// The indices of the largest entries, counted from `first`, and that largest value.
std::vector<int> bestOf(const std::vector<qint64> &counts, int first, qint64 &best)
{
    std::vector<int> at;
    best = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        // A new maximum empties the list and is then added by the next test, as are later ties.
        // Counts 2, 5, 5 with first 2020 give 2021 and 2022; if all counts are zero the list stays
        // empty.
        if (counts[i] > best) {
            best = counts[i];
            at.clear();
        }
        if (counts[i] == best && best > 0)
            at.push_back(first + int(i));
    }
    return at;
}

} // namespace

QDate findDate(const QString &text)
{
    // Day 0 is the answer for a text that is no real date.
    const qint32 day = CalendarDay::julianDay(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    return day == 0 ? QDate() : QDate::fromJulianDay(day);
}

FindStatistics computeStatistics(const TStringList &dates)
{
    FindStatistics s;
    const qsizetype n = dates.Count();
    std::vector<qint64> days; // Julian day of every dated find
    days.reserve(size_t(n));
    // The finds of a day stand together in a sorted list: an entry equal to the one before is that day again.
    QString previousText;
    QDate date;
    for (qsizetype i = 0; i < n; ++i) {
        const QString &text = dates.Strings(i);
        // Equal neighbours reuse the parsed date, so a sorted list is parsed once per distinct
        // text.
        if (i == 0 || text != previousText) {
            date = findDate(text);
            previousText = text;
        }
        if (date.isValid())
            days.push_back(date.toJulianDay());
        else
            ++s.undatedFinds;
    }
    // The run's list holds dates in ascending order already; the sort is for a list that does not.
    if (!std::is_sorted(days.begin(), days.end()))
        std::sort(days.begin(), days.end());

    s.finds = qint64(days.size());
    // Everything below takes the first and last day and divides by counts of at least one.
    if (days.empty())
        return s;

    for (size_t i = 0; i < days.size();) {
        size_t j = i;
        // Moves j to the first entry of another day, so j - i is the day's finds: 10, 10, 12 gives
        // two finds on 10 and one on 12.
        while (j < days.size() && days[j] == days[i])
            ++j;
        s.perDay.push_back({QDate::fromJulianDay(days[i]), qint64(j - i)});
        i = j;
    }
    s.findDays = qint64(s.perDay.size());
    s.firstFind = s.perDay.front().date;
    s.lastFind = s.perDay.back().date;
    s.spanDays = days.back() - days.front() + 1;
    s.averagePerFindDay = double(s.finds) / double(s.findDays);
    s.findRate = double(s.finds) / double(s.spanDays);

    s.firstYear = s.firstFind.year();
    s.perYear.assign(size_t(s.lastFind.year() - s.firstYear + 1), 0);
    s.firstMonth = s.firstFind.month();
    // Months are numbered through the years, so a span is a plain difference: November 2023 is
    // 24286 and February 2024 is 24289, which makes four entries.
    const int firstMonthIndex = s.firstYear * 12 + s.firstMonth - 1;
    s.perMonth.assign(size_t(s.lastFind.year() * 12 + s.lastFind.month() - 1 - firstMonthIndex + 1), 0);

    qint64 streakStart = days.front();
    qint64 previous = days.front();
    for (const DayFinds &d : s.perDay) {
        const qint64 day = d.date.toJulianDay();
        // Finds on days 10, 11 and 15 close the streak 10 to 11, give a slump from 12 to 14 and
        // start a new streak at 15.
        if (day - previous > 1) {
            keepLonger(s.longestStreak, streakStart, previous);
            keepLonger(s.longestSlump, previous + 1, day - 1);
            streakStart = day;
        }
        previous = day;

        if (d.finds > s.bestDayFinds) {
            s.bestDayFinds = d.finds;
            s.bestDays.clear();
        }
        if (d.finds == s.bestDayFinds)
            s.bestDays.append(d.date);

        int year = 0, month = 0, dayOfMonth = 0;
        d.date.getDate(&year, &month, &dayOfMonth);
        s.perYear[size_t(year - s.firstYear)] += d.finds;
        s.perMonth[size_t(year * 12 + month - 1 - firstMonthIndex)] += d.finds;
        s.perWeekday[size_t(d.date.dayOfWeek() - 1)] += d.finds;
        qint64 &calendarDay = s.perCalendarDay[size_t(month - 1)][size_t(dayOfMonth - 1)];
        // Still zero means no earlier year had a find on this calendar day, since every entry of
        // perDay has at least one.
        if (calendarDay == 0)
            ++s.calendarDays;
        calendarDay += d.finds;
        ++s.calendarDayYears[size_t(month - 1)][size_t(dayOfMonth - 1)];
    }
    // No gap follows the last streak, so the loop has not closed it. currentStreak is still unset
    // and takes it whatever its length.
    keepLonger(s.longestStreak, streakStart, previous);
    keepLonger(s.currentStreak, streakStart, previous);
    s.bestMonths = bestOf(s.perMonth, firstMonthIndex, s.bestMonthFinds);
    s.bestYears = bestOf(s.perYear, s.firstYear, s.bestYearFinds);

    // The days are sorted, so the m-th dated find is at m - 1. With 120 finds the milestones are
    // 1, 10, 50 and 100.
    for (qint64 m = nextMilestone(0); m <= s.finds; m = nextMilestone(m))
        s.milestones.push_back({m, QDate::fromJulianDay(days[size_t(m - 1)])});
    return s;
}
