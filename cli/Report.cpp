#include "Report.h"

#include "ReportView.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject
#include <QString>       // for QString

using Label = RunView::Label;
using Pane = RunView::Pane;

QByteArray TextReport(const QString &file, const ReportView &view, const QString &error)
{
    QString out;
    auto line = [&out](const QString &caption, const QString &value) {
        out += caption + u' ' + value + u'\n';
    };
    line(QStringLiteral("Datei:"), file);
    line(QStringLiteral("Anzahl Zeilen:"), view.label(Label::lblAnzZeilen));
    line(QStringLiteral("Pocket Query:"), view.label(Label::lblPQ));
    line(QStringLiteral("Finder:"), view.label(Label::lblFinder));
    line(QStringLiteral("Caches:"), view.label(Label::lblAnz));
    line(QStringLiteral("Tage:"), view.label(Label::lblTage));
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

QByteArray JsonReport(const QString &file, const ReportView &view, const QString &error)
{
    auto lines = [&view](Pane p) { return QJsonArray::fromStringList(view.pane(p)); };
    const QJsonObject report{
        {QStringLiteral("file"), file},
        {QStringLiteral("lineCount"), view.label(Label::lblAnzZeilen)},
        {QStringLiteral("queryName"), view.label(Label::lblPQ)},
        {QStringLiteral("finder"), view.label(Label::lblFinder)},
        {QStringLiteral("findCount"), view.label(Label::lblAnz)},
        {QStringLiteral("distributionRows"), view.label(Label::lblTage)},
        {QStringLiteral("dates"), lines(Pane::RichEdit1)},
        {QStringLiteral("perDay"), lines(Pane::RichEdit2)},
        {QStringLiteral("distribution"), lines(Pane::RichEdit3)},
        {QStringLiteral("error"), error.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(error)},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Compact) + '\n';
}
