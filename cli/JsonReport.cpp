#include "JsonReport.h"

#include "analysis/ReportView.h"
#include "report/Figures.h"
#include "report/JsonBytes.h"
#include "report/RunSummary.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

using Label = RunView::Label;
using Pane = RunView::Pane;

QByteArray jsonReport(const QString &file, const ReportView &view, const FinderParts &finder,
                      const QString &error, const FindStatistics *stats, const QStringList &warnings)
{
    // Written directly, in the order and form QJsonDocument gives an object (keys sorted, compact): building
    // a QJsonArray of a pane with a line per find cost more than the rest of the report.
    QByteArray out;
    out.reserve(64 + 16 * (view.pane(Pane::RichEdit1).size() + view.pane(Pane::RichEdit2).size()));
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
    lines("dates", Pane::RichEdit1);
    lines("distribution", Pane::RichEdit3);
    text("distributionRows", view.label(Label::lblTage));
    key("error");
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
    if (stats)
        out += statisticsJsonBytes(*stats);
    else
        out += "null";
    key("warnings");
    appendJsonTexts(out, warnings);
    out += "}\n";
    return out;
}
