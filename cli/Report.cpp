#include "Report.h"

#include "analysis/Global_Unit.h"
#include "analysis/ReportView.h"
#include "analysis/Statistics.h"
#include "platform/FileName.h"
#include "report/Figures.h"
#include "report/HtmlReport.h"
#include "report/JsonBytes.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList
#include <QStringView> // for QStringView

#include <algorithm>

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

// The report as UTF-8, written as it is made: the texts go through a small buffer of UTF-16, so that a query
// name of 300 MB is held once more only as its bytes in the report, not a second time as a text of the whole
// report. Every text from the file is shown escaped, so that a name or a date can neither forge a line or a
// column of the report nor send the terminal its commands.
class Utf8Report
{
public:
    // Room for `size` bytes, what the report takes without escapes and with ASCII only: a report grown by
    // doubling held the bytes of a long query name up to twice over at the end.
    explicit Utf8Report(qsizetype size) { m_bytes.reserve(size); }
    void fixed(QStringView text) { m_pending += text; }
    void shown(QStringView text)
    {
        for (qsizetype at = 0; at < text.size();) {
            qsizetype n = std::min(kPiece, text.size() - at);
            // A pair of surrogates stays in one piece, for the escaping and for UTF-8.
            if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
                ++n;
            appendShownText(m_pending, text.sliced(at, n));
            if (m_pending.size() >= kPiece)
                flush();
            at += n;
        }
    }
    QByteArray take()
    {
        flush();
        return std::move(m_bytes);
    }

private:
    static constexpr qsizetype kPiece = 1 << 16;
    void flush()
    {
        m_bytes += m_pending.toUtf8();
        m_pending.resize(0);
    }

    QByteArray m_bytes;
    QString m_pending;
};

} // namespace

QByteArray textReport(const QString &file, const ReportView &view, const QString &error,
                      const QStringList &warnings)
{
    qsizetype size = 512 + file.size() + error.size();
    for (const LabelField &field : kLabelFields)
        size += view.label(field.label).size();
    for (const QString &warning : warnings)
        size += 10 + warning.size();
    for (const Pane p : {Pane::RichEdit1, Pane::RichEdit2, Pane::RichEdit3}) {
        for (const QString &l : view.pane(p))
            size += l.size() + 1;
    }
    Utf8Report out(size);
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

FinderParts finderParts(const SharedState &state, const ReportView &view)
{
    if (view.label(Label::lblFinder).isEmpty())
        return {};
    return {state.FinderId, state.FinderName};
}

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

RunSummary summaryOf(const QString &file, const ReportView &view, const FinderParts &finder,
                     const QStringList &warnings)
{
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
