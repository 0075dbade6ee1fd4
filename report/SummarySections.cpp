#include "SummarySections.h"

#include "ChallengeFigures.h"
#include "Figures.h"
#include "Markup.h"
#include "ReportPieces.h"
#include "RunSummary.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Challenges.h"
#include "analysis/Statistics.h"

#include <QLatin1String> // for QLatin1String

#include <algorithm>
#include <iterator>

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

// A figure whose text names a cache: the section "Extreme" shows it with the name isolated, which the
// figure's one text cannot.
bool namesCaches(const char *key)
{
    static const char *const kKeys[] = {"oldestCache", "northernmost", "southernmost", "easternmost",
                                        "westernmost"};
    return std::any_of(std::begin(kKeys), std::end(kKeys),
                       [key](const char *k) { return QLatin1String(k) == QLatin1String(key); });
}

// A text as the page writes it, in UTF-8.
void appendEscUtf8(QByteArray &out, QStringView text)
{
    QString escaped;
    appendEsc(escaped, text);
    out += escaped.toUtf8();
}

} // namespace

// The finder's name, with the id beside it: the id alone tells a reader nothing.
void appendHeading(QString &html, ReportPieces &page, const RunSummary &run)
{
    const QString &shown = run.finderName.isEmpty() ? run.finderId : run.finderName;
    html += QStringLiteral("<h1>Funde von %1").arg(nameText(shown));
    if (!run.finderName.isEmpty() && !run.finderId.isEmpty())
        html += QStringLiteral(" <span class=\"id\">(%1)</span>").arg(nameText(run.finderId));
    html += QStringLiteral("</h1>");
    if (!run.queryName.isEmpty()) {
        // Isolated as nameText() isolates a name; its characters go from the run's own text into the page
        // when it is written.
        html += QStringLiteral("<p class=\"sub\"><bdi>");
        page += html.toUtf8();
        html.resize(0);
        page.appendText(run.queryName, appendEscUtf8);
        html += QStringLiteral("</bdi></p>");
    }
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

QString glanceSection(const FindStatistics &s)
{
    QString html = QStringLiteral("<section id=\"ueberblick\"><h2>Auf einen Blick</h2><dl class=\"glance\">");
    auto item = [&html](const QString &caption, const QString &escapedValue) {
        html += QStringLiteral("<div><dt>%1</dt><dd>%2</dd></div>").arg(caption, escapedValue);
    };
    item(QStringLiteral("Funde"), numberText(s.finds));
    item(QStringLiteral("Fundtage"), numberText(s.findDays));
    for (const Figure &f : statisticsFigures(s, {false, false})) {
        const QLatin1String key(f.key);
        if (key == QLatin1String("bestDay") || key == QLatin1String("longestStreak") ||
            key == QLatin1String("currentStreak"))
            item(QString::fromUtf16(f.caption), pageDates(esc(f.value.text)));
    }
    // Where each challenge stands; the section of its own lists what is missing.
    for (const ChallengeProgress &p : computeChallenges(s))
        item(esc(QString::fromUtf16(p.challenge->caption)), esc(roundsText(p)));
    return html + QStringLiteral("</dl></section>");
}

QString factsSection(const RunSummary &run, const FindStatistics &s)
{
    QString html =
        QStringLiteral("<section id=\"zusammenfassung\"><h2>Zusammenfassung</h2><div class=\"scroll\"><table "
                       "class=\"facts\">");
    auto row = [&html](const QString &caption, const QString &value) {
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(caption, pageDates(esc(value)));
    };
    row(QStringLiteral("Gezählte Funde"), labelNumber(run.findCount));
    for (const Figure &f : statisticsFigures(s, {false, false})) {
        if (f.caption && !f.value.text.isNull() && !namesCaches(f.key))
            row(QString::fromUtf16(f.caption), f.value.text);
    }
    row(QStringLiteral("Verschiedene Fundzahlen an einem Tag"), labelNumber(run.distributionRows));
    row(QStringLiteral("Anzahl Zeilen"), labelNumber(run.lineCount));
    html += QStringLiteral("<tr><th>Datei</th><td>%1</td></tr>").arg(nameText(fileName(run.file)));
    return html + QStringLiteral("</table></div></section>");
}
