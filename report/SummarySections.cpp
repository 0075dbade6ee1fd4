#include "SummarySections.h"

#include "Figures.h"
#include "Markup.h"
#include "RunSummary.h"

#include <algorithm>

namespace {

// The file's name without its folders, whichever separator the path was given with.
QString fileName(const QString &path)
{
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

// A label's decimal text with the page's thousands separators; any other text as it stands.
QString labelNumber(const QString &label)
{
    bool ok = false;
    const qint64 n = label.toLongLong(&ok);
    return ok && label == QString::number(n) ? numberText(n) : label;
}

} // namespace

// The finder's name, with the id beside it: the id alone tells a reader nothing.
QString heading(const RunSummary &run)
{
    const QString &shown = run.finderName.isEmpty() ? run.finderId : run.finderName;
    QString html = QStringLiteral("<h1>Funde von %1").arg(esc(shown));
    if (!run.finderName.isEmpty() && !run.finderId.isEmpty())
        html += QStringLiteral(" <span class=\"id\">(%1)</span>").arg(esc(run.finderId));
    return html + QStringLiteral("</h1>");
}

QString warningsSection(const RunSummary &run)
{
    const QStringList &warnings = run.warnings;
    if (warnings.isEmpty())
        return QString();
    QString html = QStringLiteral("<section id=\"hinweise\" class=\"hinweise\"><h2>Hinweise</h2><ul>");
    for (const QString &w : warnings)
        html += QStringLiteral("<li>%1</li>").arg(esc(w));
    return html + QStringLiteral("</ul></section>");
}

QString factsSection(const RunSummary &run, const FindStatistics &s)
{
    QString html =
        QStringLiteral("<section id=\"zusammenfassung\"><h2>Zusammenfassung</h2><div class=\"scroll\"><table "
                       "class=\"facts\">");
    auto row = [&html](const QString &caption, const QString &value) {
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(caption, noBreakDates(esc(value)));
    };
    row(QStringLiteral("Datei"), fileName(run.file));
    row(QStringLiteral("Anzahl Zeilen"), labelNumber(run.lineCount));
    row(QStringLiteral("Gezählte Funde"), labelNumber(run.findCount));
    for (const Figure &f : statisticsFigures(s, {false, false})) {
        if (f.caption && !f.value.text.isNull())
            row(QString::fromUtf16(f.caption), f.value.text);
    }
    row(QStringLiteral("Verschiedene Fundzahlen an einem Tag"), labelNumber(run.distributionRows));
    return html + QStringLiteral("</table></div></section>");
}
