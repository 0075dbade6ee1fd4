#include "Figures.h"

#include "CacheFigures.h"
#include "analysis/Statistics.h"

#include <QJsonArray>  // for QJsonArray
#include <QJsonObject> // for QJsonObject
#include <QStringList> // for QStringList

#include <algorithm>

namespace {

// The shapes a figure takes. Each gives the JSON and the German text of one kind of value, so that two
// figures of one kind read alike everywhere.

QJsonValue dateJson(const QDate &date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

FigureValue count(qint64 n)
{
    return {n, numberText(n), {}};
}

FigureValue days(qint64 n)
{
    return {n, daysText(n), {}};
}

FigureValue ofAll(qint64 n, qint64 all)
{
    return {n, QStringLiteral("%1 von %2").arg(numberText(n), numberText(all)), {}};
}

FigureValue decimal(double value)
{
    const QString fixed = QString::number(value, 'f', 2);
    const qsizetype point = fixed.indexOf(u'.');
    return {value, numberText(fixed.left(point).toLongLong()) + u',' + fixed.mid(point + 1), {}};
}

FigureValue date(const QDate &d)
{
    return {dateJson(d), dateText(d), {}};
}

FigureValue dayRun(const std::optional<DayRun> &run)
{
    if (!run)
        return {QJsonValue::Null, QStringLiteral("–"), {}};
    return {QJsonObject{{QStringLiteral("days"), run->days},
                        {QStringLiteral("from"), dateJson(run->from)},
                        {QStringLiteral("to"), dateJson(run->to)}},
            daysText(run->days) + QStringLiteral(", %1 bis %2").arg(dateText(run->from), dateText(run->to)),
            {}};
}

FigureValue bestDay(qint64 finds, const QList<QDate> &dates)
{
    if (dates.isEmpty())
        return {QJsonValue::Null, QStringLiteral("–"), {}};
    QJsonArray json;
    for (const QDate &d : dates)
        json.append(dateJson(d));
    return {QJsonObject{{QStringLiteral("finds"), finds}, {QStringLiteral("dates"), json}},
            findsText(finds) + QStringLiteral(" am ") + datesText(dates),
            {}};
}

// Counts under texts, as a JSON object; in the text block, a row each.
FigureValue countsByKey(const std::vector<std::pair<QString, qint64>> &counts)
{
    FigureValue v;
    QJsonObject json;
    for (const auto &[key, n] : counts) {
        json.insert(key, n);
        v.rows.push_back({key, numberText(n)});
    }
    v.json = json;
    return v;
}

FigureValue perYear(const FindStatistics &s)
{
    std::vector<std::pair<QString, qint64>> counts;
    for (size_t i = 0; i < s.perYear.size(); ++i)
        counts.push_back(
            {QStringLiteral("%1").arg(s.firstYear + int(i), 4, 10, QLatin1Char('0')), s.perYear[i]});
    return countsByKey(counts);
}

FigureValue perMonth(const FindStatistics &s)
{
    std::vector<std::pair<QString, qint64>> counts;
    for (size_t i = 0; i < s.perMonth.size(); ++i) {
        const int index = s.firstYear * 12 + s.firstMonth - 1 + int(i);
        counts.push_back(
            {QStringLiteral("%1-%2").arg(index / 12).arg(index % 12 + 1, 2, 10, QLatin1Char('0')),
             s.perMonth[i]});
    }
    return countsByKey(counts);
}

// The seven weekdays as a JSON array from Monday; in the text block under their names.
FigureValue perWeekday(const FindStatistics &s)
{
    FigureValue v;
    QJsonArray json;
    for (int d = 0; d < 7; ++d) {
        json.append(s.perWeekday[size_t(d)]);
        v.rows.push_back({weekdayShortName(d), numberText(s.perWeekday[size_t(d)])});
    }
    v.json = json;
    return v;
}

FigureValue perDay(const FindStatistics &s)
{
    std::vector<std::pair<QString, qint64>> counts;
    counts.reserve(s.perDay.size());
    for (const DayFinds &d : s.perDay)
        counts.push_back({dateText(d.date), d.finds});
    return countsByKey(counts);
}

FigureValue milestones(const FindStatistics &s)
{
    FigureValue v;
    QJsonArray json;
    for (const Milestone &m : s.milestones) {
        json.append(
            QJsonObject{{QStringLiteral("find"), m.find}, {QStringLiteral("date"), dateJson(m.date)}});
        v.rows.push_back({numberText(m.find), dateText(m.date)});
    }
    v.json = json;
    return v;
}

} // namespace

std::vector<Figure> statisticsFigures(const FindStatistics &s)
{
    std::vector<Figure> figures = {
        {"finds", u"Funde mit Datum", count(s.finds)},
        {"undatedFinds", u"Funde ohne gültiges Datum", count(s.undatedFinds)},
        {"findDays", u"Fundtage", count(s.findDays)},
        {"firstFind", u"Erster Fund", date(s.firstFind)},
        {"lastFind", u"Letzter Fund", date(s.lastFind)},
        {"spanDays", u"Zeitraum", days(s.spanDays)},
        {"averagePerFindDay", u"Funde je Fundtag", decimal(s.averagePerFindDay)},
        {"findRate", u"Funde je Tag im Zeitraum", decimal(s.findRate)},
        {"bestDay", u"Bester Tag", bestDay(s.bestDayFinds, s.bestDays)},
        {"longestStreak", u"Längste Serie", dayRun(s.longestStreak)},
        {"longestSlump", u"Längste Pause", dayRun(s.longestSlump)},
        {"calendarDays", u"Kalendertage", ofAll(s.calendarDays, 366)},
        {"perYear", u"Funde pro Jahr", perYear(s)},
        {"perMonth", nullptr, perMonth(s)},
        {"perDay", nullptr, perDay(s)},
        {"perWeekday", u"Funde pro Wochentag", perWeekday(s)},
        {"milestones", u"Meilensteine", milestones(s)},
    };
    appendCacheFigures(figures, s);
    return figures;
}

QJsonValue statisticsJson(const FindStatistics &stats)
{
    QJsonObject json;
    for (const Figure &f : statisticsFigures(stats))
        json.insert(QLatin1String(f.key), f.value.json);
    return json;
}

QByteArray statisticsText(const FindStatistics &stats)
{
    QString out = QStringLiteral("Statistik:\n");
    for (const Figure &f : statisticsFigures(stats)) {
        if (!f.caption)
            continue;
        out += QString::fromUtf16(f.caption) + u':';
        if (!f.value.text.isNull()) {
            out += u' ' + f.value.text + u'\n';
            continue;
        }
        out += u'\n';
        for (const FigureRow &row : f.value.rows)
            out += row.label + u'\t' + row.text + u'\n';
    }
    return out.toUtf8();
}

QString numberText(qint64 n)
{
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

QString findsText(qint64 finds)
{
    return finds == 1 ? QStringLiteral("1 Fund") : numberText(finds) + QStringLiteral(" Funde");
}

QString daysText(qint64 days)
{
    return days == 1 ? QStringLiteral("1 Tag") : numberText(days) + QStringLiteral(" Tage");
}

QString datesText(const QList<QDate> &dates)
{
    QStringList named;
    for (qsizetype i = 0; i < std::min<qsizetype>(dates.size(), kDatesNamed); ++i)
        named.append(dateText(dates[i]));
    QString text = named.join(QStringLiteral(", "));
    if (dates.size() > kDatesNamed)
        text += QStringLiteral(" und %1 weitere").arg(numberText(dates.size() - kDatesNamed));
    return text;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("–");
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
