#include "TextReport.h"

#include "analysis/ReportView.h"
#include "platform/FileName.h"
#include "report/ReportPieces.h"

#include <QByteArray>  // for QByteArray
#include <QString>     // for QString
#include <QStringList> // for QStringList
#include <QStringView> // for QStringView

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

namespace {

// A text from the file as the report shows it, in UTF-8.
void appendShownUtf8(QByteArray &out, QStringView text)
{
    QString shown;
    appendShownText(shown, text);
    out += shown.toUtf8();
}

// The report as UTF-8, written as it is made: the texts go through a small buffer of UTF-16, and a text
// longer than that buffer (a query name of 100 MB) is written from the view's own text when the report is
// written, so that it is held once more neither as the report's bytes nor as a text of the whole report.
// Every text from the file is shown escaped, so that a name or a date can neither forge a line or a column
// of the report nor send the terminal its commands.
class Utf8Report
{
public:
    void fixed(QStringView text) { m_pending += text; }
    void shown(QStringView text)
    {
        ReportPieces::eachPiece(text, [this](QStringView piece) {
            appendShownText(m_pending, piece);
            if (m_pending.size() >= ReportPieces::kPiece)
                flush();
            return true;
        });
    }
    void shown(const QString &text)
    {
        if (text.size() <= ReportPieces::kPiece)
            return shown(QStringView(text));
        flush();
        m_report.appendText(text, appendShownUtf8);
    }
    ReportPieces take()
    {
        flush();
        return std::move(m_report);
    }

private:
    void flush()
    {
        m_report += m_pending.toUtf8();
        m_pending.resize(0);
    }

    ReportPieces m_report;
    QString m_pending;
};

} // namespace

ReportPieces textReport(const QString &file, const ReportView &view, const QString &error,
                        const QStringList &warnings)
{
    Utf8Report out;
    auto line = [&out](const char16_t *caption, const QString &value) {
        out.fixed(caption);
        out.fixed(u" ");
        out.shown(value);
        out.fixed(u"\n");
    };
    line(u"Datei:", shownFileName(file));
    for (const LabelField &field : kLabelFields)
        line(field.caption, view.label(field.label));
    if (!error.isNull())
        line(u"Fehler:", QString(error).replace(u'\n', u' '));
    for (const QString &warning : warnings)
        line(u"Hinweis:", warning);

    // A line of the two panes after the first is a text from the file (the day's date), a TAB and a number.
    auto pane = [&](const char16_t *heading, Pane p) {
        out.fixed(u"\n");
        out.fixed(heading);
        out.fixed(u"\n");
        for (const QString &l : view.pane(p)) {
            const qsizetype tab = p == Pane::RichEdit1 ? -1 : l.lastIndexOf(u'\t');
            const qsizetype text = tab < 0 ? l.size() : tab;
            out.shown(QStringView(l).first(text));
            out.fixed(QStringView(l).sliced(text));
            out.fixed(u"\n");
        }
    };
    pane(u"Funddaten:", Pane::RichEdit1);
    pane(u"Funde pro Tag:", Pane::RichEdit2);
    pane(u"Verteilung (Funde an einem Tag, Anzahl Tage):", Pane::RichEdit3);
    return out.take();
}
