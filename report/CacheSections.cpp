/*
 * Builds the HTML of the report page's sections on the found caches. Each section function reads
 * the finished statistics, puts its body together as one string and wraps it with section() under
 * a fixed id; where a table would have nothing to show, noneNote() takes its place. The bars and
 * the country table are cut at kMostShown, with a note of how many are left out. Names from the
 * export pass through nameText(), isolatedText() or cacheLink() on their way into the tables, and
 * nothing is kept between calls.
 */
#include "CacheSections.h"

#include "CacheFigures.h"
#include "CacheNames.h"
#include "ChallengeSections.h"
#include "Chart.h"
#include "Countries.h"
#include "Figures.h"
#include "Markup.h"
#include "Shades.h"
#include "analysis/CacheStatistics.h"
#include "analysis/Challenges.h"
#include "analysis/Statistics.h"

#include <QStringList> // for QStringList

#include <algorithm>

namespace {

// The bars and tables of texts show this many, those with the most finds, then how many more there are: a
// file may give every cache a text of its own, and a page of a million bars is no overview.
constexpr size_t kMostShown = 25;

// With 40 texts in all the note says 15 more; with 25 or fewer it is a null string, which adds
// nothing. The comparison comes first, so the unsigned subtraction cannot wrap.
QString moreNote(size_t all)
{
    return all > kMostShown ? QStringLiteral("<p class=\"note\">und %1 weitere</p>")
                                  .arg(numberText(qint64(all - kMostShown)))
                            : QString();
}

// The bars of the texts with the most finds.
QString topBars(const TextCounts &counts, const QString &name, QString (*shownAs)(const QString &))
{
    return textBars(counts.first(kMostShown), name, shownAs) + moreNote(counts.size());
}

// A cell of a country or state in German, with the export's name as its title where that differs.
QString placeCell(const char *tag, const QString &exportName, const QString &german)
{
    if (exportName.isEmpty())
        return QStringLiteral("<%1><i>unbekannt</i></%1>").arg(QLatin1String(tag));
    const QString title =
        german == exportName ? QString() : QStringLiteral(" title=\"%1\"").arg(isolatedText(exportName));
    // One arg() call with all three texts fills them in a single pass, so a place name holding
    // "%1" is not replaced again.
    return QStringLiteral("<%1%2>%3</%1>").arg(QLatin1String(tag), title, nameText(german));
}

QString cacheName(const CacheRef &c)
{
    // A missing code gives a plain dash without a link; a missing name leaves the code to stand
    // alone.
    const QString code = c.code.isNull() ? QStringLiteral("–") : cacheLink(c.code);
    return c.name.isNull() ? code : code + QStringLiteral(" ") + nameText(c.name);
}

} // namespace

QString dtSection(const FindStatistics &s, const CacheStatistics &c)
{
    const QString heading =
        QStringLiteral("Schwierigkeit und Gelände: %1 von 81").arg(c.difficultyTerrainFound);
    if (c.difficultyTerrainFound == 0)
        return section("dt", heading, noneNote());
    // May be empty, in which case no cell of the table is marked.
    const std::optional<ChallengeProgress> fizzy = computeChallenge(s, "fizzy");
    qint64 most = 0;
    for (const auto &row : c.difficultyTerrain)
        most = std::max(most, *std::max_element(row.begin(), row.end()));
    const FixedScale scale = linearScale(most);
    QString html = QStringLiteral("<p class=\"note\">Zeilen: Schwierigkeit, Spalten: Gelände. %1 Funde ohne "
                                  "gültige Wertung.</p><div class=\"scroll\"><table class=\"months dt\"><tr>"
                                  "<th>D \\ T</th>")
                       .arg(numberText(c.unknownDifficultyTerrain));
    for (int t = 0; t < CacheStatistics::kRatings; ++t)
        html += QStringLiteral("<th>%1</th>").arg(ratingText(t));
    html += QStringLiteral("</tr>");
    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        html += QStringLiteral("<tr><th>%1</th>").arg(ratingText(d));
        for (int t = 0; t < CacheStatistics::kRatings; ++t) {
            const qint64 n = c.difficultyTerrain[size_t(d)][size_t(t)];
            // A rating with just as many finds as there are full rounds lacks one for the next:
            // after 2 rounds a cell with 2 finds is marked and one with 3 is not. Before the first
            // round is full these are the empty cells.
            const bool missing = fizzy && n == fizzy->rounds;
            // A rating without finds stays blank in the table, but its title still gives the
            // count.
            html += QStringLiteral("<td class=\"l%1%2\" title=\"D%3/T%4: %5%6\">%7</td>")
                        .arg(fixedShade(n, scale))
                        .arg(missing ? missClass() : QString(), ratingText(d), ratingText(t), findsText(n),
                             missing ? missTitle(fizzy->rounds) : QString(), n ? numberText(n) : QString());
        }
        html += QStringLiteral("</tr>");
    }
    return section("dt", heading,
                   html + QStringLiteral("</table></div>") +
                       fixedLegend(QStringLiteral("Funde je Wertung"), scale, most) + missNote());
}

QString cacheTypeSection(const CacheStatistics &c)
{
    return section("cachetypen", QStringLiteral("Cachetypen"),
                   topBars(c.cacheTypes, QStringLiteral("Funde pro Cachetyp"), cacheTypeInGerman));
}

QString containerSection(const CacheStatistics &c)
{
    return section("behaelter", QStringLiteral("Behältergrößen"),
                   topBars(c.containers, QStringLiteral("Funde pro Behältergröße"), containerInGerman));
}

QString countrySection(const CacheStatistics &c)
{
    if (c.states.empty())
        return section("laender", QStringLiteral("Länder und Regionen"), noneNote());
    QString html = QStringLiteral(
        "<table class=\"facts\"><tr><th>Land</th><th>Region</th><th class=\"n\">Funde</th></tr>");
    const size_t rows = c.states.size();
    for (size_t i = 0; i < std::min(rows, kMostShown); ++i) {
        // `at` is the country's number in c.countries, not a place in this table. A country with
        // several states is named again in each of their rows.
        const auto &[at, state, n] = c.states[i];
        const QString country = c.countries.text(size_t(at));
        html += QStringLiteral("<tr>%1%2<td class=\"n\">%3</td></tr>")
                    .arg(placeCell("th", country, countryInGerman(country)),
                         placeCell("td", state, stateInGerman(country, state)), numberText(n));
    }
    return section("laender", QStringLiteral("Länder und Regionen"),
                   html + QStringLiteral("</table>") + moreNote(rows));
}

QString hiddenSection(const CacheStatistics &c)
{
    const QString heading =
        QStringLiteral("Versteckmonate: %1 von %2")
            .arg(numberText(c.hiddenMonthsFound), numberText(qint64(c.hiddenMonths.size())));
    if (c.hiddenMonthsFound == 0)
        return section("versteckmonate", heading, noneNote());
    QString html =
        QStringLiteral("<p class=\"note\">Funde nach dem Monat, in dem der Cache versteckt wurde; %1 "
                       "Funde ohne gültiges Versteckdatum.</p><table class=\"grid\"><tr><th></th>")
            .arg(numberText(c.unknownHidden));
    for (int m = 0; m < 12; ++m)
        html += QStringLiteral("<th>%1</th>").arg(monthName(m).left(3));
    html += QStringLiteral("</tr>");
    // Months are numbered year * 12 + month with January as 0, so May 2000 is 2000 * 12 + 4 =
    // 24004. `end` is one past the last month counted.
    const int first = CacheStatistics::kFirstHiddenMonth, end = first + int(c.hiddenMonths.size());
    // Whole years are drawn: the first row begins in January of the year of `first`, and the last
    // is the year that holds month end - 1.
    for (int year = first / 12; year * 12 < end; ++year) {
        html += QStringLiteral("<tr><th>%1</th>").arg(year);
        for (int m = 0; m < 12; ++m) {
            const int index = year * 12 + m;
            // January to April 2000 and the months after the last counted one get an empty cell,
            // which keeps the columns aligned and the index below within the vector.
            if (index < first || index >= end) {
                html += QStringLiteral("<td class=\"x\"></td>");
                continue;
            }
            const qint64 n = c.hiddenMonths[size_t(index - first)];
            // Two shades only: the cell shows whether the month has a find, and its title how
            // many.
            html += QStringLiteral("<td class=\"l%1\" title=\"%2: %3\"></td>")
                        .arg(n ? 3 : 0)
                        .arg(pageMonth(index), n ? findsText(n) : QStringLiteral("kein Fund"));
        }
        html += QStringLiteral("</tr>");
    }
    return section("versteckmonate", heading, html + QStringLiteral("</table>"));
}

QString ownerSection(const CacheStatistics &c)
{
    QString html = QStringLiteral("<table class=\"facts\">");
    for (const auto &[name, n] : c.owners)
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(nameText(name), findsText(n));
    return section("besitzer", QStringLiteral("Besitzer mit den meisten Funden"),
                   c.owners.empty() ? noneNote() : html + QStringLiteral("</table>"));
}

QString extremeSection(const CacheStatistics &c)
{
    // Of the four directions only the northernmost is asked, which relies on the four being set
    // together.
    if (!c.northernmost && !c.oldestCache && c.archivedFinds == 0)
        return section("extreme", QStringLiteral("Extreme"), noneNote());
    QString html = QStringLiteral("<table class=\"facts\">");
    const std::pair<const char16_t *, const std::optional<CacheExtreme> *> rows[] = {
        {u"Nördlichster Fund", &c.northernmost},
        {u"Südlichster Fund", &c.southernmost},
        {u"Östlichster Fund", &c.easternmost},
        {u"Westlichster Fund", &c.westernmost},
    };
    // A direction without a find keeps its row with a dash, whereas the row of the oldest cache
    // below is left out when there is none.
    for (const auto &[caption, extreme] : rows) {
        const QString value =
            *extreme ? QStringLiteral("%1 (%2, %3)")
                           .arg(cacheName((*extreme)->cache), QString::number((*extreme)->lat, 'g', 10),
                                QString::number((*extreme)->lon, 'g', 10))
                     : QStringLiteral("–");
        html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(QString::fromUtf16(caption), value);
    }
    if (c.oldestCache)
        html += QStringLiteral("<tr><th>Ältester Cache</th><td>%1, versteckt am %2</td></tr>")
                    .arg(cacheName(c.oldestCache->first), pageDate(c.oldestCache->second));
    html += QStringLiteral("<tr><th>Funde archivierter Caches</th><td>%1</td></tr>")
                .arg(numberText(c.archivedFinds));
    return section("extreme", QStringLiteral("Extreme"), html + QStringLiteral("</table>"));
}

QString milestoneCacheText(const FindStatistics &s, size_t milestone)
{
    if (!s.caches || milestone >= s.caches->milestones.size())
        return QString();
    const CacheRef &c = s.caches->milestones[milestone];
    // The leading space is part of the result, so that it can be put right behind the date; with
    // neither code nor name there is no space either.
    return c.code.isNull() && c.name.isNull() ? QString() : QStringLiteral(" ") + cacheName(c);
}
