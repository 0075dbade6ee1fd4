#include "Report.h"

#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "report/HtmlReport.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject
#include <QString>       // for QString

using Label = RunView::Label;
using Pane = RunView::Pane;

namespace {

// The five labels in the window's order, with their caption in the text report and their key in the JSON.
struct LabelField
{
    Label label;
    const char16_t *caption;
    const char *key;
};

constexpr LabelField kLabelFields[] = {
    {Label::lblAnzZeilen, u"Anzahl Zeilen:", "lineCount"},
    {Label::lblPQ, u"Pocket Query:", "queryName"},
    {Label::lblFinder, u"Finder:", "finder"},
    {Label::lblAnz, u"Caches:", "findCount"},
    {Label::lblTage, u"Tage:", "distributionRows"},
};

} // namespace

QByteArray textReport(const QString &file, const ReportView &view, const QString &error)
{
    QString out;
    auto line = [&out](const QString &caption, const QString &value) {
        out += caption + u' ' + value + u'\n';
    };
    line(QStringLiteral("Datei:"), file);
    for (const LabelField &field : kLabelFields)
        line(QString::fromUtf16(field.caption), view.label(field.label));
    if (!error.isNull())
        line(QStringLiteral("Fehler:"), QString(error).replace(u'\n', u' '));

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

QByteArray jsonReport(const QString &file, const ReportView &view, const QString &error,
                      const FindStatistics *stats)
{
    auto lines = [&view](Pane p) { return QJsonArray::fromStringList(view.pane(p)); };
    QJsonObject report{
        {QStringLiteral("file"), file},
        {QStringLiteral("dates"), lines(Pane::RichEdit1)},
        {QStringLiteral("perDay"), lines(Pane::RichEdit2)},
        {QStringLiteral("distribution"), lines(Pane::RichEdit3)},
        {QStringLiteral("error"), error.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(error)},
        {QStringLiteral("statistics"), stats ? statisticsJson(*stats) : QJsonValue(QJsonValue::Null)},
    };
    for (const LabelField &field : kLabelFields)
        report.insert(QLatin1StringView(field.key), view.label(field.label));
    return QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray statisticsText(const FindStatistics &s)
{
    QString out;
    auto line = [&out](const QString &caption, const QString &value) {
        out += caption + u' ' + value + u'\n';
    };
    out += QStringLiteral("Statistik:\n");
    for (const StatisticsFact &fact : statisticsFacts(s))
        line(fact.caption + u':', fact.value);

    out += QStringLiteral("Funde pro Jahr:\n");
    for (size_t i = 0; i < s.perYear.size(); ++i)
        out += QStringLiteral("%1\t%2\n").arg(s.firstYear + int(i)).arg(s.perYear[i]);
    out += QStringLiteral("Funde pro Wochentag:\n");
    for (int d = 0; d < 7; ++d)
        out += weekdayShortName(d) + QStringLiteral("\t%1\n").arg(s.perWeekday[size_t(d)]);
    out += QStringLiteral("Meilensteine:\n");
    for (const Milestone &m : s.milestones)
        out += QStringLiteral("%1\t%2\n").arg(m.find).arg(dateText(m.date));
    return out.toUtf8();
}

RunSummary SummaryOf(const QString &file, const ReportView &view)
{
    return RunSummary{file,
                      view.label(Label::lblAnzZeilen),
                      view.label(Label::lblPQ),
                      view.label(Label::lblFinder),
                      view.label(Label::lblAnz),
                      view.label(Label::lblTage),
                      view.pane(Pane::RichEdit3)};
}
