#pragma once

#include <QDate> // for QDate
#include <QList> // for QList

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TStringList;
struct CacheStatistics;

// A run of consecutive calendar days, both ends counted.
struct DayRun
{
    qint64 days = 0;
    QDate from;
    QDate to;
};

struct DayFinds
{
    QDate date;
    qint64 finds = 0;
};

struct Milestone
{
    qint64 find = 0; // the n-th find
    QDate date;
};

// Figures over a run's find dates. Only texts of the form YYYY-MM-DD that name a real day (years 1000 to
// 9999) take part; every other date text counts in undatedFinds and nowhere else.
struct FindStatistics
{
    qint64 finds = 0;
    qint64 undatedFinds = 0;
    qint64 findDays = 0;
    QDate firstFind; // null when there is no dated find
    QDate lastFind;
    qint64 spanDays = 0;
    double averagePerFindDay = 0;
    double findRate =
        0; // finds per day of the span, as geocaching.com and the statistics generators quote it
    qint64 bestDayFinds = 0;
    QList<QDate> bestDays; // ascending
    std::optional<DayRun> longestStreak;
    std::optional<DayRun> longestSlump;
    // The run of find days that ends on the last one.
    std::optional<DayRun> currentStreak;
    int firstYear = 0;           // perYear[i] holds the finds of firstYear + i
    std::vector<qint64> perYear; // from the first to the last find's year
    int firstMonth = 0;          // perMonth[i] holds the finds of month i counted from this one of firstYear
    std::vector<qint64> perMonth;
    // The months and years with the most finds, every one of a tie; none without a dated find.
    qint64 bestMonthFinds = 0;
    std::vector<int> bestMonths; // as year * 12 + month - 1, ascending
    qint64 bestYearFinds = 0;
    std::vector<int> bestYears;         // ascending
    std::array<qint64, 7> perWeekday{}; // Monday to Sunday
    // Finds per month and day of month, [month - 1][day - 1], 29 February included.
    std::array<std::array<qint64, 31>, 12> perCalendarDay{};
    int calendarDays = 0;
    // In how many years each of those days had a find, [month - 1][day - 1].
    std::array<std::array<int, 31>, 12> calendarDayYears{};
    std::vector<Milestone> milestones;
    std::vector<DayFinds> perDay; // the days with finds, ascending
    // The figures over the finds' caches, when the run's lines are at hand.
    std::shared_ptr<const CacheStatistics> caches;
};

// A find's date text as its date when it is a real one (CalendarDay.h), or a null date.
QDate findDate(const QString &text);

// The figures over every entry of `dates`, in whatever order the list holds them.
FindStatistics computeStatistics(const TStringList &dates);
