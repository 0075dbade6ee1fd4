/*
 * Turns what a run left in its ReportView into readable text, a line of JSON or the RunSummary for
 * the HTML page. All three read the same labels and panes, so they also work for a run that ended
 * early. finderParts is called first where the finder's id and name are needed apart, and its
 * result is passed to jsonReport or summaryOf.
 */
#include "Report.h"

#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "analysis/Suggestions.h"
#include "platform/FileName.h"
#include "report/Figures.h"
#include "report/HtmlReport.h"
#include "report/JsonBytes.h"
#include "report/SuggestionFigures.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

using Label = RunView::Label;
using Pane = RunView::Pane;

namespace {

// The five labels in the window's order, with their caption in the text report.
struct LabelField
{
    Label label;
    const char16_t *caption;
};

// The order of the rows is the order of the lines in the text report.
constexpr LabelField kLabelFields[] = {
    {Label::lblAnzZeilen, u"Anzahl Zeilen:"},
    {Label::lblPQ, u"Pocket Query:"},
    {Label::lblFinder, u"Finder:"},
    {Label::lblAnz, u"Caches:"},
    {Label::lblTage, u"Tage:"},
};

} // namespace

QByteArray textReport(const QString &file, const ReportView &view, const QString &error,
                      const QStringList &warnings)
{
    QString out;
    auto line = [&out](const QString &caption, const QString &value) {
        out += caption + u' ' + value + u'\n';
    };
    // Only the text report passes the name through shownFileName; jsonReport and summaryOf take it
    // unchanged.
    line(QStringLiteral("Datei:"), shownFileName(file));
    for (const LabelField &field : kLabelFields)
        line(QString::fromUtf16(field.caption), view.label(field.label));
    // Tests for null, not for empty, because only a null text means that the run completed. Line
    // breaks in the message become blanks, so the error keeps to one line.
    if (!error.isNull())
        line(QStringLiteral("Fehler:"), QString(error).replace(u'\n', u' '));
    for (const QString &warning : warnings)
        line(QStringLiteral("Hinweis:"), warning);

    // The heading is written for an empty pane too, so the three sections are there even after an
    // early error.
    auto pane = [&](const QString &heading, Pane p) {
        out += u'\n' + heading + u'\n';
        for (const QString &l : view.pane(p))
            out += l + u'\n';
    };
    pane(QStringLiteral("Funddaten:"), Pane::RichEdit1);
    pane(QStringLiteral("Funde pro Tag:"), Pane::RichEdit2);
    pane(QStringLiteral("Verteilung (Funde an einem Tag, Anzahl Tage):"), Pane::RichEdit3);
    return out.toUtf8();
}

FinderParts finderParts(const SharedState &state, const ReportView &view)
{
    // The state can be shared by several files and still hold the finder of the one before.
    // Without this test, a run that ended before setting its label would be reported with that
    // earlier finder.
    if (view.label(Label::lblFinder).isEmpty())
        return {};
    return {state.FinderId, state.FinderName};
}

QByteArray jsonReport(const QString &file, const ReportView &view, const FinderParts &finder,
                      const QString &error, const FindStatistics *stats, const QStringList &warnings,
                      const RunSuggestions *suggestions)
{
    // Written directly, in the order and form QJsonDocument gives an object (keys sorted, compact): building
    // a QJsonArray of a pane with a line per find cost more than the rest of the report.
    QByteArray out;
    out.reserve(64 + 16 * (view.pane(Pane::RichEdit1).size() + view.pane(Pane::RichEdit2).size()));
    // The first key also opens the object, so nothing may be appended to out before it: the first
    // call gives {"dates": and the next ,"distribution":. Names are written unescaped and must
    // need no escaping.
    const auto key = [&out](const char *name) {
        out += out.isEmpty() ? "{\"" : ",\"";
        out += name;
        out += "\":";
    };
    const auto text = [&](const char *name, const QString &value) {
        key(name);
        appendJsonText(out, value);
    };
    const auto lines = [&](const char *name, Pane pane) {
        key(name);
        appendJsonTexts(out, view.pane(pane));
    };
    // Being optional, this block may or may not supply the first key; key() opens the object
    // correctly in both cases.
    if (suggestions) {
        key("best");
        out += bestJson(suggestions->challenges, suggestions->suggestions);
    }
    lines("dates", Pane::RichEdit1);
    lines("distribution", Pane::RichEdit3);
    text("distributionRows", view.label(Label::lblTage));
    key("error");
    // A completed run gets the literal null, which a reader can tell from an empty message.
    if (error.isNull())
        out += "null";
    else
        appendJsonText(out, error);
    text("file", file);
    text("findCount", view.label(Label::lblAnz));
    text("finder", view.label(Label::lblFinder));
    text("finderId", finder.id);
    text("finderName", finder.name);
    key("formatVersion");
    out += QByteArray::number(kJsonFormatVersion);
    text("lineCount", view.label(Label::lblAnzZeilen));
    lines("perDay", Pane::RichEdit2);
    text("queryName", view.label(Label::lblPQ));
    key("statistics");
    // The figures are only read during this call, so the caller keeps ownership; a null pointer
    // still writes the key, with null as its value.
    if (stats)
        out += statisticsJsonBytes(*stats);
    else
        out += "null";
    if (suggestions) {
        key("suggestions");
        out += suggestionsJson(suggestions->challenges, suggestions->suggestions);
    }
    key("warnings");
    appendJsonTexts(out, warnings);
    // Closes the brace that the first key() opened; the newline lets the reports of several files
    // follow each other one per line.
    out += "}\n";
    return out;
}

RunSummary summaryOf(const QString &file, const ReportView &view, const FinderParts &finder,
                     const QStringList &warnings)
{
    // The values are matched to the members by position, and many neighbours are texts, so a
    // swapped pair would still compile. The summary's suggestions are not set here; main.cpp adds
    // them afterwards, together with their warnings.
    return RunSummary{file,
                      view.label(Label::lblAnzZeilen),
                      view.label(Label::lblPQ),
                      view.label(Label::lblFinder),
                      view.label(Label::lblAnz),
                      view.label(Label::lblTage),
                      view.pane(Pane::RichEdit3),
                      finder.id,
                      finder.name,
                      warnings};
}
