#include "CacheSections.h"

#include "CacheFigures.h"
#include "Figures.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Statistics.h"

#include <QStringList> // for QStringList

#include <algorithm>

namespace {

using Escape = QString (*)(const QString &);

// The hidden months and the calendar days list this many of what is missing, then how many more.
constexpr int kMostListed = 24;

// Shades 1 to 4 in four equal steps up to the largest value; 0 for none.
int shadeOf(qint64 n, qint64 most)
{
    return n <= 0 || most <= 0 ? 0 : 1 + int(std::min<qint64>(3, (n - 1) * 4 / most));
}

QString unknownOr(const QString &text, Escape esc)
{
    return text.isEmpty() ? QStringLiteral("<i>unbekannt</i>") : esc(text);
}

QString cacheName(const CacheRef &c, Escape esc)
{
    const QString code = c.code.isNull() ? QStringLiteral("–") : esc(c.code);
    return c.name.isNull() ? code : code + QStringLiteral(" ") + esc(c.name);
}

QString section(const char *id, const QString &heading, const QString &body)
{
    return QStringLiteral("<section id=\"%1\"><h2>%2</h2>%3</section>").arg(QLatin1String(id), heading, body);
}

QString dtSection(const CacheStatistics &c)
{
    qint64 most = 0;
    for (const auto &row : c.difficultyTerrain)
        most = std::max(most, *std::max_element(row.begin(), row.end()));
    QString html = QStringLiteral("<p class=\"note\">Zeilen: Schwierigkeit, Spalten: Gelände. %1 Funde ohne "
                                  "gültige Wertung.</p><table class=\"months dt\"><tr><th>D \\ T</th>")
                       .arg(numberText(c.unknownDifficultyTerrain));
    for (int t = 0; t < CacheStatistics::kRatings; ++t)
        html += QStringLiteral("<th>%1</th>").arg(ratingText(t));
    html += QStringLiteral("</tr>");
    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        html += QStringLiteral("<tr><th>%1</th>").arg(ratingText(d));
        for (int t = 0; t < CacheStatistics::kRatings; ++t) {
            const qint64 n = c.difficultyTerrain[size_t(d)][size_t(t)];
            html += QStringLiteral("<td class=\"l%1\">%2</td>")
                        .arg(shadeOf(n, most))
                        .arg(n ? numberText(n) : QString());
        }
        html += QStringLiteral("</tr>");
    }
    return section("dt", QStringLiteral("Schwierigkeit und Gelände: %1 von 81").arg(c.difficultyTerrainFound),
                   html + QStringLiteral("</table>"));
}

// Horizontal bars, one per text, as an SVG of the page's bar colour.
QString textBars(const TextCounts &counts, Escape esc)
{
    if (counts.empty())
        return QStringLiteral("<p class=\"note\">Keine Funde.</p>");
    const qint64 most = counts.front().second;
    constexpr int kRow = 20, kLabel = 220, kWidth = 420;
    QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
                       "height=\"%2\" role=\"img\">")
            .arg(kLabel + kWidth + 80)
            .arg(int(counts.size()) * kRow);
    for (size_t i = 0; i < counts.size(); ++i) {
        const auto &[text, n] = counts[i];
        const int y = int(i) * kRow;
        const int w = std::max(1, int(double(n) / double(most) * kWidth));
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>"
                              "<rect class=\"b\" x=\"%4\" y=\"%5\" width=\"%6\" height=\"14\"/>"
                              "<text x=\"%7\" y=\"%2\">%8</text>")
                   .arg(kLabel - 8)
                   .arg(y + 14)
                   .arg(text.isEmpty() ? QStringLiteral("unbekannt") : esc(text))
                   .arg(kLabel)
                   .arg(y + 3)
                   .arg(w)
                   .arg(kLabel + w + 6)
                   .arg(numberText(n));
    }
    return svg + QStringLiteral("</svg>");
}

QString countrySection(const CacheStatistics &c, Escape esc)
{
    QString html =
        QStringLiteral("<table class=\"facts\"><tr><th>Land</th><th>Region</th><td>Funde</td></tr>");
    for (const auto &[country, perState] : c.states) {
        for (const auto &[state, n] : perState)
            html += QStringLiteral("<tr><th>%1</th><td>%2</td><td>%3</td></tr>")
                        .arg(unknownOr(country, esc), unknownOr(state, esc))
                        .arg(numberText(n));
    }
    return section("laender", QStringLiteral("Länder und Regionen"), html + QStringLiteral("</table>"));
}

QString hiddenSection(const CacheStatistics &c)
{
    QString html =
        QStringLiteral("<p class=\"note\">Funde nach dem Monat, in dem der Cache versteckt wurde; %1 "
                       "Funde ohne gültiges Versteckdatum.</p><table class=\"grid\"><tr><th></th>")
            .arg(numberText(c.unknownHidden));
    for (int m = 0; m < 12; ++m)
        html += QStringLiteral("<th>%1</th>").arg(monthName(m).left(3));
    html += QStringLiteral("</tr>");
    const int first = CacheStatistics::kFirstHiddenMonth, end = first + int(c.hiddenMonths.size());
    for (int year = first / 12; year * 12 < end; ++year) {
        html += QStringLiteral("<tr><th>%1</th>").arg(year);
        for (int m = 0; m < 12; ++m) {
            const int index = year * 12 + m;
            if (index < first || index >= end) {
                html += QStringLiteral("<td class=\"x\"></td>");
                continue;
            }
            const qint64 n = c.hiddenMonths[size_t(index - first)];
            html += QStringLiteral("<td class=\"l%1\" title=\"%2: %3\"></td>")
                        .arg(n ? 3 : 0)
                        .arg(monthKey(index), n ? findsText(n) : QStringLiteral("kein Fund"));
        }
        html += QStringLiteral("</tr>");
    }
    return section("versteckmonate",
                   QStringLiteral("Versteckmonate: %1 von %2")
                       .arg(numberText(c.hiddenMonthsFound), numberText(qint64(c.hiddenMonths.size()))),
                   html + QStringLiteral("</table>"));
}

QString ownerSection(const CacheStatistics &c, Escape esc)
{
    QString html = QStringLiteral("<table class=\"facts\">");
    for (const auto &[name, n] : c.owners)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(esc(name), findsText(n));
    return section("besitzer", QStringLiteral("Besitzer mit den meisten Funden"),
                   c.owners.empty() ? QStringLiteral("<p class=\"note\">Keine Besitzer bekannt.</p>")
                                    : html + QStringLiteral("</table>"));
}

QString extremeSection(const CacheStatistics &c, Escape esc)
{
    QString html = QStringLiteral("<table class=\"facts\">");
    const std::pair<const char16_t *, const std::optional<CacheExtreme> *> rows[] = {
        {u"Nördlichster Fund", &c.northernmost},
        {u"Südlichster Fund", &c.southernmost},
        {u"Östlichster Fund", &c.easternmost},
        {u"Westlichster Fund", &c.westernmost},
    };
    for (const auto &[caption, extreme] : rows) {
        const QString value = *extreme ? QStringLiteral("%1 (%2, %3)")
                                             .arg(cacheName((*extreme)->cache, esc))
                                             .arg((*extreme)->lat, 0, 'g', 10)
                                             .arg((*extreme)->lon, 0, 'g', 10)
                                       : QStringLiteral("–");
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(QString::fromUtf16(caption), value);
    }
    if (c.oldestCache)
        html += QStringLiteral("<tr><th>Ältester Cache</th><td>%1, versteckt am %2</td></tr>")
                    .arg(cacheName(c.oldestCache->first, esc), dateText(c.oldestCache->second));
    html += QStringLiteral("<tr><th>Funde archivierter Caches</th><td>%1</td></tr>")
                .arg(numberText(c.archivedFinds));
    return section("extreme", QStringLiteral("Extreme"), html + QStringLiteral("</table>"));
}

// A challenge's progress as a bar, with what is still missing.
QString challenge(const QString &title, qint64 done, qint64 all, const QStringList &missing,
                  qint64 moreMissing)
{
    const int width = all > 0 ? int(double(std::min(done, all)) / double(all) * 300) : 0;
    QString html =
        QStringLiteral("<h3>%1: %2 von %3</h3><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 "
                       "300 14\" width=\"300\" height=\"14\" role=\"img\"><rect class=\"h0\" width=\"300\" "
                       "height=\"14\"/><rect class=\"b\" width=\"%4\" height=\"14\"/></svg>")
            .arg(title)
            .arg(done)
            .arg(all)
            .arg(width);
    if (!missing.isEmpty()) {
        html += QStringLiteral("<p class=\"note\">Es fehlen: ") + missing.join(QStringLiteral(", "));
        if (moreMissing > 0)
            html += QStringLiteral(" und %1 weitere").arg(moreMissing);
        html += QStringLiteral("</p>");
    }
    return html;
}

qint64 knownCount(const TextCounts &counts)
{
    return std::count_if(counts.begin(), counts.end(), [](const auto &c) { return !c.first.isEmpty(); });
}

QString challengeSection(const FindStatistics &s, const CacheStatistics &c)
{
    QStringList dt;
    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        for (int t = 0; t < CacheStatistics::kRatings; ++t) {
            if (c.difficultyTerrain[size_t(d)][size_t(t)] == 0)
                dt.append(ratingText(d) + u'/' + ratingText(t));
        }
    }
    QStringList months;
    qint64 moreMonths = 0;
    for (size_t i = 0; i < c.hiddenMonths.size(); ++i) {
        if (c.hiddenMonths[i] != 0)
            continue;
        if (months.size() < kMostListed)
            months.append(monthKey(CacheStatistics::kFirstHiddenMonth + int(i)));
        else
            ++moreMonths;
    }
    QStringList days;
    qint64 moreDays = 0;
    for (int m = 0; m < 12; ++m) {
        for (int d = 0; d < QDate(2000, m + 1, 1).daysInMonth(); ++d) {
            if (s.perCalendarDay[size_t(m)][size_t(d)] != 0)
                continue;
            if (days.size() < kMostListed)
                days.append(QStringLiteral("%1. %2").arg(d + 1).arg(monthName(m)));
            else
                ++moreDays;
        }
    }
    QString html = challenge(QStringLiteral("D/T-Raster (Fizzy)"), c.difficultyTerrainFound, 81, dt, 0);
    html += challenge(QStringLiteral("Versteckmonate (Jasmer)"), c.hiddenMonthsFound,
                      qint64(c.hiddenMonths.size()), months, moreMonths);
    html += challenge(QStringLiteral("Kalendertage"), s.calendarDays, 366, days, moreDays);
    html += QStringLiteral("<p>Längste Serie: %1</p>")
                .arg(s.longestStreak ? daysText(s.longestStreak->days) : QStringLiteral("–"));
    html += QStringLiteral("<p>Länder: %1, Cachetypen: %2</p>")
                .arg(knownCount(c.countries))
                .arg(knownCount(c.cacheTypes));
    return section("herausforderungen", QStringLiteral("Herausforderungen"), html);
}

} // namespace

QString cacheSections(const FindStatistics &s, Escape esc)
{
    if (!s.caches)
        return QString();
    const CacheStatistics &c = *s.caches;
    QString html = dtSection(c);
    html += section("cachetypen", QStringLiteral("Cachetypen"), textBars(c.cacheTypes, esc));
    html += section("behaelter", QStringLiteral("Behältergrößen"), textBars(c.containers, esc));
    html += countrySection(c, esc);
    html += hiddenSection(c);
    html += ownerSection(c, esc);
    html += extremeSection(c, esc);
    html += challengeSection(s, c);
    return html;
}

QString milestoneCacheText(const FindStatistics &s, size_t milestone, Escape esc)
{
    if (!s.caches || milestone >= s.caches->milestones.size())
        return QString();
    const CacheRef &c = s.caches->milestones[milestone];
    return c.code.isNull() && c.name.isNull() ? QString() : QStringLiteral(" ") + cacheName(c, esc);
}
