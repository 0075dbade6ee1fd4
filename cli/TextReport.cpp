#include "TextReport.h"

#include "analysis/ReportView.h"
#include "platform/FileName.h"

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
    line(QStringLiteral("Datei:"), shownFileName(file));
    for (const LabelField &field : kLabelFields)
        line(QString::fromUtf16(field.caption), view.label(field.label));
    if (!error.isNull())
        line(QStringLiteral("Fehler:"), QString(error).replace(u'\n', u' '));
    for (const QString &warning : warnings)
        line(QStringLiteral("Hinweis:"), warning);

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
