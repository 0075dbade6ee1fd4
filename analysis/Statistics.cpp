#include "Statistics.h"

#include "platform/TStringList.h"

#include <QJsonArray>  // for QJsonArray
#include <QJsonObject> // for QJsonObject
#include <QString>     // for QString

#include <algorithm>

namespace {

int digits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The finds at which a milestone falls: 1, 10, 50, 100, every 100 to 1,000, every 500 to 10,000, then every
// 1,000.
qint64 nextMilestone(qint64 n)
{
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

QJsonValue dateJson(const QDate &date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

QJsonValue runJson(const std::optional<DayRun> &run)
{
    if (!run)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("days"), run->days},
                       {QStringLiteral("from"), dateJson(run->from)},
                       {QStringLiteral("to"), dateJson(run->to)}};
}

} // namespace

QDate findDate(const QString &text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return QDate();
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 1000 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return QDate();
    return QDate(year, month, day);
}

FindStatistics computeStatistics(const TStringList &dates)
{
    FindStatistics s;
    const qsizetype n = dates.Count();
    std::vector<qint64> days; // Julian day of every dated find
    days.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QDate date = findDate(dates.Strings(i));
        if (date.isValid())
            days.push_back(date.toJulianDay());
        else
            ++s.undatedFinds;
    }
    // The run's list holds dates in ascending order already; the sort is for a list that does not.
    if (!std::is_sorted(days.begin(), days.end()))
        std::sort(days.begin(), days.end());

    s.finds = qint64(days.size());
    if (days.empty())
        return s;

    for (size_t i = 0; i < days.size();) {
        size_t j = i;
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

    s.firstYear = s.firstFind.year();
    s.perYear.assign(size_t(s.lastFind.year() - s.firstYear + 1), 0);
    s.firstMonth = s.firstFind.month();
    const int firstMonthIndex = s.firstYear * 12 + s.firstMonth - 1;
    s.perMonth.assign(size_t(s.lastFind.year() * 12 + s.lastFind.month() - 1 - firstMonthIndex + 1), 0);

    qint64 streakStart = days.front();
    qint64 previous = days.front();
    for (const DayFinds &d : s.perDay) {
        const qint64 day = d.date.toJulianDay();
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

        const int year = d.date.year(), month = d.date.month();
        s.perYear[size_t(year - s.firstYear)] += d.finds;
        s.perMonth[size_t(year * 12 + month - 1 - firstMonthIndex)] += d.finds;
        s.perWeekday[size_t(d.date.dayOfWeek() - 1)] += d.finds;
        qint64 &calendarDay = s.perCalendarDay[size_t(month - 1)][size_t(d.date.day() - 1)];
        if (calendarDay == 0)
            ++s.calendarDays;
        calendarDay += d.finds;
    }
    keepLonger(s.longestStreak, streakStart, previous);

    for (qint64 m = nextMilestone(0); m <= s.finds; m = nextMilestone(m))
        s.milestones.push_back({m, QDate::fromJulianDay(days[size_t(m - 1)])});
    return s;
}

QJsonValue statisticsJson(const FindStatistics &s)
{
    QJsonObject perYear;
    for (size_t i = 0; i < s.perYear.size(); ++i)
        perYear.insert(QStringLiteral("%1").arg(s.firstYear + int(i), 4, 10, QLatin1Char('0')), s.perYear[i]);
    QJsonObject perMonth;
    for (size_t i = 0; i < s.perMonth.size(); ++i) {
        const int index = s.firstYear * 12 + s.firstMonth - 1 + int(i);
        perMonth.insert(QStringLiteral("%1-%2").arg(index / 12).arg(index % 12 + 1, 2, 10, QLatin1Char('0')),
                        s.perMonth[i]);
    }
    QJsonArray perWeekday;
    for (qint64 finds : s.perWeekday)
        perWeekday.append(finds);
    QJsonArray milestones;
    for (const Milestone &m : s.milestones)
        milestones.append(
            QJsonObject{{QStringLiteral("find"), m.find}, {QStringLiteral("date"), dateJson(m.date)}});

    QJsonValue bestDay = QJsonValue::Null;
    if (!s.bestDays.isEmpty()) {
        QJsonArray bestDates;
        for (const QDate &d : s.bestDays)
            bestDates.append(dateJson(d));
        bestDay =
            QJsonObject{{QStringLiteral("finds"), s.bestDayFinds}, {QStringLiteral("dates"), bestDates}};
    }

    return QJsonObject{
        {QStringLiteral("finds"), s.finds},
        {QStringLiteral("undatedFinds"), s.undatedFinds},
        {QStringLiteral("findDays"), s.findDays},
        {QStringLiteral("firstFind"), dateJson(s.firstFind)},
        {QStringLiteral("lastFind"), dateJson(s.lastFind)},
        {QStringLiteral("spanDays"), s.spanDays},
        {QStringLiteral("averagePerFindDay"), s.averagePerFindDay},
        {QStringLiteral("bestDay"), bestDay},
        {QStringLiteral("longestStreak"), runJson(s.longestStreak)},
        {QStringLiteral("longestSlump"), runJson(s.longestSlump)},
        {QStringLiteral("perYear"), perYear},
        {QStringLiteral("perMonth"), perMonth},
        {QStringLiteral("perWeekday"), perWeekday},
        {QStringLiteral("calendarDays"), s.calendarDays},
        {QStringLiteral("milestones"), milestones},
    };
}

QString monthName(int month)
{
    static const char16_t *const kNames[] = {u"Januar",    u"Februar", u"März",     u"April",
                                             u"Mai",       u"Juni",    u"Juli",     u"August",
                                             u"September", u"Oktober", u"November", u"Dezember"};
    return QString::fromUtf16(kNames[month]);
}

QString weekdayShortName(int weekday)
{
    static const char16_t *const kNames[] = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
    return QString::fromUtf16(kNames[weekday]);
}

QString findsText(qint64 finds)
{
    return finds == 1 ? QStringLiteral("1 Fund") : QStringLiteral("%1 Funde").arg(finds);
}

QString daysText(qint64 days)
{
    return days == 1 ? QStringLiteral("1 Tag") : QStringLiteral("%1 Tage").arg(days);
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("–");
}

QString dayRunText(const std::optional<DayRun> &run)
{
    if (!run)
        return QStringLiteral("–");
    return daysText(run->days) + QStringLiteral(", %1 bis %2").arg(dateText(run->from), dateText(run->to));
}

QString bestDayText(const FindStatistics &stats)
{
    if (stats.bestDays.isEmpty())
        return QStringLiteral("–");
    QStringList dates;
    for (const QDate &d : stats.bestDays)
        dates.append(dateText(d));
    return findsText(stats.bestDayFinds) + QStringLiteral(" am ") + dates.join(QStringLiteral(", "));
}

QString averageText(double average)
{
    return QString::number(average, 'f', 2).replace(u'.', u',');
}

std::vector<StatisticsFact> statisticsFacts(const FindStatistics &s)
{
    return {
        {QStringLiteral("Funde mit Datum"), QString::number(s.finds)},
        {QStringLiteral("Funde ohne gültiges Datum"), QString::number(s.undatedFinds)},
        {QStringLiteral("Fundtage"), QString::number(s.findDays)},
        {QStringLiteral("Erster Fund"), dateText(s.firstFind)},
        {QStringLiteral("Letzter Fund"), dateText(s.lastFind)},
        {QStringLiteral("Zeitraum"), daysText(s.spanDays)},
        {QStringLiteral("Funde je Fundtag"), averageText(s.averagePerFindDay)},
        {QStringLiteral("Bester Tag"), bestDayText(s)},
        {QStringLiteral("Längste Serie"), dayRunText(s.longestStreak)},
        {QStringLiteral("Längste Pause"), dayRunText(s.longestSlump)},
        {QStringLiteral("Kalendertage"), QStringLiteral("%1 von 366").arg(s.calendarDays)},
    };
}
