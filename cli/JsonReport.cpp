/*
 * Turns a run's view, finder, error, statistics and suggestions into one JSON object ending in a
 * newline. A JsonBytes writer takes the keys in sequence, while the query name and the statistics
 * are also handed the ReportPieces under construction. What the writer holds at the end is
 * appended last.
 */
#include "JsonReport.h"

#include "analysis/ReportView.h"
#include "analysis/Suggestions.h"
#include "report/Figures.h"
#include "report/JsonBytes.h"
#include "report/ReportPieces.h"
#include "report/RunSummary.h"
#include "report/SuggestionFigures.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

using Label = RunView::Label;
using Pane = RunView::Pane;

ReportPieces jsonReport(const QString &file, const ReportView &view, const FinderParts &finder,
                        const QString &error, std::shared_ptr<const FindStatistics> stats,
                        const QStringList &warnings, const RunSuggestions *suggestions)
{
    ReportPieces report;
    // Written by JsonBytes, the keys by hand in the order jsonKeyBefore() gives: building a QJsonArray of a
    // pane with a line per find cost more than the rest of the report.
    JsonBytes json;
    // A starting size, not a limit: 1000 lines in the first pane and 300 in the second reserve 64
    // + 16 * 1300 = 20864 bytes.
    json.bytes().reserve(64 + 16 * (view.pane(Pane::RichEdit1).size() + view.pane(Pane::RichEdit2).size()));
    const auto text = [&json](const char *name, const QString &value) {
        json.key(name);
        json.text(value);
    };
    const auto lines = [&](const char *name, Pane pane) {
        json.key(name);
        json.texts(view.pane(pane));
    };
    json.openObject();
    // "best" sorts before "dates" and "suggestions" after "statistics", so the same test stands
    // twice; both keys appear or neither does.
    if (suggestions) {
        json.key("best");
        json.raw(bestJson(suggestions->challenges, suggestions->suggestions));
    }
    lines("dates", Pane::RichEdit1);
    lines("distribution", Pane::RichEdit3);
    text("distributionRows", view.label(Label::lblTage));
    json.key("error");
    json.textOrNull(error);
    text("file", file);
    text("findCount", view.label(Label::lblAnz));
    text("finder", view.label(Label::lblFinder));
    text("finderId", finder.id);
    text("finderName", finder.name);
    json.key("formatVersion");
    json.number(kJsonFormatVersion);
    text("lineCount", view.label(Label::lblAnzZeilen));
    lines("perDay", Pane::RichEdit2);
    json.key("queryName");
    json.textInto(report, view.label(Label::lblPQ));
    json.key("statistics");
    // The pointer is moved into the writer here, so nothing further down may read stats.
    if (stats)
        writeStatisticsJson(json, report, std::move(stats));
    else
        json.null();
    if (suggestions) {
        json.key("suggestions");
        json.raw(suggestionsJson(suggestions->challenges, suggestions->suggestions));
    }
    json.key("warnings");
    json.texts(warnings);
    json.closeObject();
    // The newline has to be added before take() hands the bytes over.
    json.bytes() += '\n';
    report += json.take();
    return report;
}
