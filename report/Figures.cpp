#include "Figures.h"

#include "CacheFigures.h"
#include "ChallengeFigures.h"
#include "analysis/Statistics.h"
#include "platform/FileName.h"

#include "JsonBytes.h"
#include "ReportPieces.h"

#include <QStringBuilder> // for operator%
#include <QStringList>    // for QStringList

#include <algorithm>

namespace {

// "YYYY-MM-DD" of a date of years 1000 to 9999 into `to`, which has room for 11 bytes, what
// QDate::toString(Qt::ISODate) gives for them; false for any other date, which is left to Qt.
bool writeIsoDate(const QDate &date, char *to)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1000 || year > 9999)
        return false;
    const auto two = [](char *at, int n) {
        at[0] = char('0' + n / 10);
        at[1] = char('0' + n % 10);
    };
    two(to, year / 100);
    two(to + 2, year % 100);
    to[4] = '-';
    two(to + 5, month);
    to[7] = '-';
    two(to + 8, day);
    to[10] = '\0';
    return true;
}

// The shapes a figure takes. Each gives the JSON and the German text of one kind of value, so that two
// figures of one kind read alike everywhere.

QByteArray dateJson(const QDate &date)
{
    JsonBytes json;
    writeDateJson(json, date);
    return json.take();
}

FigureValue days(qint64 n)
{
    return {QByteArray::number(n), daysText(n), {}};
}

FigureValue decimal(double value)
{
    const QString fixed = QString::number(value, 'f', 2);
    const qsizetype point = fixed.indexOf(u'.');
    JsonBytes json;
    json.decimal(value);
    return {json.take(), numberText(fixed.left(point).toLongLong()) + u',' + fixed.mid(point + 1), {}};
}

FigureValue date(const QDate &d)
{
    return {dateJson(d), dateText(d), {}};
}

FigureValue dayRun(const std::optional<DayRun> &run)
{
    if (!run)
        return {kJsonNull, QStringLiteral("–"), {}};
    JsonBytes json;
    json.openObject();
    json.key("days");
    json.number(run->days);
    json.key("from");
    writeDateJson(json, run->from);
    json.key("to");
    writeDateJson(json, run->to);
    json.closeObject();
    return {json.take(),
            daysText(run->days) + QStringLiteral(", %1 bis %2").arg(dateText(run->from), dateText(run->to)),
            {}};
}

FigureValue bestDay(qint64 finds, const QList<QDate> &dates)
{
    if (dates.isEmpty())
        return {kJsonNull, QStringLiteral("–"), {}};
    JsonBytes json;
    json.openObject();
    json.key("dates");
    json.openArray();
    for (const QDate &d : dates)
        writeDateJson(json, d);
    json.closeArray();
    json.key("finds");
    json.number(finds);
    json.closeObject();
    return {json.take(), findsText(finds) + QStringLiteral(" am ") + datesText(dates), {}};
}

// Counts under texts, as a JSON object; in the text block, a row each. The keys come distinct and in the
// order jsonKeyBefore() gives.
FigureValue countsByKey(const std::vector<std::pair<QString, qint64>> &counts)
{
    FigureValue v;
    JsonBytes json;
    json.openObject();
    for (const auto &[key, n] : counts) {
        json.key(key);
        json.number(n);
        v.rows.push_back({key, numberText(n)});
    }
    json.closeObject();
    v.json = json.take();
    return v;
}

// The years, months and days below are those of dates from 1000 to 9999: four digits of year each, so that
// ascending numbers give ascending texts.
FigureValue perYear(const FindStatistics &s)
{
    std::vector<std::pair<QString, qint64>> counts;
    for (size_t i = 0; i < s.perYear.size(); ++i)
        counts.push_back({yearKey(s.firstYear + int(i)), s.perYear[i]});
    return countsByKey(counts);
}

FigureValue perMonth(const FindStatistics &s)
{
    std::vector<std::pair<QString, qint64>> counts;
    counts.reserve(s.perMonth.size());
    for (size_t i = 0; i < s.perMonth.size(); ++i) {
        counts.push_back({monthKey(s.firstYear * 12 + s.firstMonth - 1 + int(i)), s.perMonth[i]});
    }
    return countsByKey(counts);
}

// The seven weekdays as a JSON array from Monday; in the text block under their names.
FigureValue perWeekday(const FindStatistics &s)
{
    FigureValue v;
    JsonBytes json;
    json.openArray();
    for (int d = 0; d < 7; ++d) {
        json.number(s.perWeekday[size_t(d)]);
        v.rows.push_back({weekdayShortName(d), numberText(s.perWeekday[size_t(d)])});
    }
    json.closeArray();
    v.json = json.take();
    return v;
}

// Only the JSON carries it, as an object of a count under each date: no rows.
FigureValue perDay(const FindStatistics &s)
{
    JsonBytes json;
    json.openObject();
    for (const DayFinds &d : s.perDay) {
        char key[13] = {};
        if (!writeIsoDate(d.date, key))
            json.key(dateText(d.date));
        else
            json.key(key);
        json.number(d.finds);
    }
    json.closeObject();
    return {json.take(), QString(), {}};
}

FigureValue milestones(const FindStatistics &s)
{
    FigureValue v;
    JsonBytes json;
    json.openArray();
    for (const Milestone &m : s.milestones) {
        json.openObject();
        json.key("date");
        writeDateJson(json, m.date);
        json.key("find");
        json.number(m.find);
        json.closeObject();
        v.rows.push_back({numberText(m.find), dateText(m.date)});
    }
    json.closeArray();
    v.json = json.take();
    return v;
}

} // namespace

std::vector<Figure> statisticsFigures(const FindStatistics &s, FigureForms forms)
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
        {"currentStreak", u"Aktuelle Serie", dayRun(s.currentStreak)},
        {"longestSlump", u"Längste Pause", dayRun(s.longestSlump)},
        {"calendarDays", u"Kalendertage", ofAll(s.calendarDays, 366)},
        {"perYear", u"Funde pro Jahr", perYear(s)},
        {"perMonth", nullptr, perMonth(s)},
        {"perDay", nullptr, perDay(s)},
        {"perWeekday", u"Funde pro Wochentag", perWeekday(s)},
        {"milestones", u"Meilensteine", milestones(s)},
    };
    appendCacheFigures(figures, s, forms);
    figures.push_back({"challenges", u"Herausforderungen", challengesFigure(s)});
    return figures;
}

void writeDateJson(JsonBytes &json, const QDate &date)
{
    char quoted[13];
    quoted[0] = '"';
    if (writeIsoDate(date, quoted + 1)) {
        quoted[11] = '"';
        json.raw(QByteArrayView(quoted, 12));
    } else if (date.isValid())
        json.text(date.toString(Qt::ISODate));
    else
        json.null();
}

namespace {

// The figures of the JSON in the order of their keys.
std::vector<Figure> jsonFigures(const FindStatistics &stats)
{
    std::vector<Figure> figures = statisticsFigures(stats, {true, false});
    std::sort(figures.begin(), figures.end(), [](const Figure &a, const Figure &b) {
        return jsonKeyBefore(QLatin1StringView(a.key), QLatin1StringView(b.key));
    });
    return figures;
}

void writeFigures(JsonBytes &json, const std::vector<Figure> &figures)
{
    json.openObject();
    for (const Figure &f : figures) {
        json.key(f.key);
        if (f.value.writeJson)
            f.value.writeJson(json);
        else
            json.raw(f.value.json);
    }
    json.closeObject();
}

// The figures of the text block, a row at a time, into `sink`.
void writeStatisticsText(PieceSink &sink, const std::vector<Figure> &figures)
{
    // Names of caches, owners, types and countries come from the file: escaped, they can forge no line, no
    // column (the TAB) and send the terminal no command.
    QByteArray out;
    out.reserve(2 * ReportPieces::kPiece);
    out += "Statistik:\n";
    QString line;
    const auto row = [&](const QString &label, const QString &text) {
        line.clear();
        appendShownText(line, label);
        line += u'\t';
        appendShownText(line, text);
        line += u'\n';
        out += line.toUtf8();
        sink.spill(out);
    };
    for (const Figure &f : figures) {
        if (!f.caption)
            continue;
        line = QString::fromUtf16(f.caption) + u':';
        if (!f.value.text.isNull()) {
            line += u' ';
            appendShownText(line, f.value.text);
            out += (line + u'\n').toUtf8();
            sink.spill(out);
            continue;
        }
        out += (line + u'\n').toUtf8();
        sink.spill(out);
        for (const FigureRow &r : f.value.rows)
            row(r.label, r.text);
        if (f.value.eachRow)
            f.value.eachRow(row);
    }
    sink.give(out);
}

// `stats` as the owner of nothing: for a report written at once, while the caller holds the statistics.
std::shared_ptr<const FindStatistics> borrowed(const FindStatistics &stats)
{
    return std::shared_ptr<const FindStatistics>(std::shared_ptr<const FindStatistics>(), &stats);
}

} // namespace

QByteArray statisticsJsonBytes(const FindStatistics &stats)
{
    JsonBytes json;
    writeFigures(json, jsonFigures(stats));
    return json.take();
}

void writeStatisticsJson(JsonBytes &json, ReportPieces &report, std::shared_ptr<const FindStatistics> stats)
{
    // The small figures are made now, the lists of names each time the report is written, from `stats`.
    auto figures = std::make_shared<const std::vector<Figure>>(jsonFigures(*stats));
    json.generatedInto(report, [stats = std::move(stats), figures = std::move(figures)](JsonBytes &into) {
        writeFigures(into, *figures);
    });
}

void appendStatisticsText(ReportPieces &report, std::shared_ptr<const FindStatistics> stats)
{
    auto figures = std::make_shared<const std::vector<Figure>>(statisticsFigures(*stats, {false, true}));
    report.appendGenerated([stats = std::move(stats), figures = std::move(figures)](PieceSink &sink) {
        writeStatisticsText(sink, *figures);
    });
}

QByteArray statisticsText(const FindStatistics &stats)
{
    ReportPieces report;
    appendStatisticsText(report, borrowed(stats));
    return report.whole();
}

FigureValue count(qint64 n)
{
    return {QByteArray::number(n), numberText(n), {}};
}

FigureValue ofAll(qint64 n, qint64 all)
{
    return {QByteArray::number(n), QStringLiteral("%1 von %2").arg(numberText(n), numberText(all)), {}};
}

QString yearKey(int year)
{
    if (year < 1000)
        return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    return QString::number(year);
}

QString monthKey(int index)
{
    if (index < 0)
        return QStringLiteral("%1-%2").arg(yearKey(index / 12)).arg(index % 12 + 1, 2, 10, QLatin1Char('0'));
    const int month = index % 12 + 1;
    return yearKey(index / 12) % u'-' % QChar(u'0' + month / 10) % QChar(u'0' + month % 10);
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
    for (qsizetype i = 0; i < std::min(dates.size(), kItemsNamed); ++i)
        named.append(dateText(dates[i]));
    return namedList(named, dates.size());
}

QString dateText(const QDate &date)
{
    char iso[11];
    if (writeIsoDate(date, iso))
        return QString::fromLatin1(iso, 10);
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
