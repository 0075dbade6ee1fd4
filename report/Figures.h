#pragma once

#include <QByteArray> // for QByteArray
#include <QDate>      // for QDate
#include <QList>      // for QList
#include <QString>    // for QString

#include "analysis/Wording.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class JsonBytes;
class ReportPieces;
struct DayRun;
struct FindStatistics;

// One row of a figure of many values, as the text block lists it: "label TAB text".
struct FigureRow
{
    QString label;
    QString text;
};

// A figure in every form the reports give it. A single value has a German text; a figure of many values has
// rows instead, and a null text.
struct FigureValue
{
    QByteArray json; // compact, as JsonBytes writes it
    QString text;
    std::vector<FigureRow> rows;
    // A list that may hold a text per cache writes its JSON and gives its rows here instead, one at a time
    // straight from its counts, where they are read: none of them is kept, nor the JSON twice. Empty for
    // the other figures.
    std::function<void(JsonBytes &)> writeJson = {};
    std::function<void(const std::function<void(const QString &label, const QString &text)> &)> eachRow = {};
};

// One entry of the statistics: its key in the JSON's "statistics", its German caption (without a colon) in
// the text block and on the page, or none for a figure only the JSON carries, and its value.
struct Figure
{
    const char *key;
    const char16_t *caption;
    FigureValue value;
};

// The forms a caller reads. A list may hold a text per cache, a million of them: its JSON and its rows are
// given only where they are read (the other figures are small and always whole).
struct FigureForms
{
    bool json = true;
    bool rows = true;
};

// Every figure, in the order the text block and the page's summary list them.
std::vector<Figure> statisticsFigures(const FindStatistics &stats, FigureForms forms = {});

// The figures of one count, in the date and the cache figures alike: "1.234", and "12 von 81".
FigureValue count(qint64 n);
FigureValue ofAll(qint64 n, qint64 all);

// The JSON of a figure without a value.
inline const QByteArray kJsonNull = QByteArrayLiteral("null");

// A date as the JSON carries it: "YYYY-MM-DD", or null for no date.
void writeDateJson(JsonBytes &json, const QDate &date);

// The figures as the CLI's JSON carries them: numbers as JSON numbers, dates as YYYY-MM-DD; one object,
// written by JsonBytes in the bytes QJsonDocument would write for it (compact).
QByteArray statisticsJsonBytes(const FindStatistics &stats);
// The same object as the value `json` is at in `report`, made a piece at a time whenever `report` is
// written: the lists of a million names are never held whole. `stats` is kept as long as the report.
void writeStatisticsJson(JsonBytes &json, ReportPieces &report, std::shared_ptr<const FindStatistics> stats);

// The figures as a German text block, after a run's text report: appended to `report`, made in the same
// way as the JSON's, or in one array.
void appendStatisticsText(ReportPieces &report, std::shared_ptr<const FindStatistics> stats);
QByteArray statisticsText(const FindStatistics &stats);

// German wording shared by the text block and the report page (numbers and lists: analysis/Wording.h): "1
// Fund", "3 Funde"; "1 Tag", "3 Tage"; "2024-01-01", or a dash for no date.
QString findsText(qint64 finds);
QString daysText(qint64 days);
QString dateText(const QDate &date);

// "2024-01-01, 2024-01-02, ... und 3 weitere", by namedList().
QString datesText(const QList<QDate> &dates);

// A year and a month index (year * 12 + month - 1) as keys of the JSON and texts of the reports: "2024",
// "2024-03"; a year before 1000 with four digits, so that the keys of four-digit years ascend as texts.
QString yearKey(int year);
QString monthKey(int index);

// The German month names, "Januar" to "Dezember", and weekday abbreviations, "Mo" to "So"; index 0 is the
// first. Fixed here rather than taken from the locale, so that every report reads the same.
QString monthName(int month);
QString weekdayShortName(int weekday);
